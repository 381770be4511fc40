#include "xgo/io/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "xgo/io/IoError.h"

namespace xgo::io {

namespace {

std::atomic<unsigned> g_counter{0};

void syncPath(const std::string& path, bool directory) {
    int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        if (directory) return;  // best effort: some file systems refuse opening directories
        throw IoError(path + " : " + std::strerror(errno));
    }
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && !directory) throw IoError(path + " : " + std::strerror(err));
}

}  // namespace

AtomicReplace::AtomicReplace(std::string target) : target_(std::move(target)) {
    std::filesystem::path p(target_);
    std::string name = p.filename().string();
    std::string tmpName = "." + name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(g_counter++);
    temporary_ = (p.parent_path() / tmpName).string();
    // Keep the target's extension so that format drivers recognise the file.
    temporary_ += p.extension().string();
}

AtomicReplace::~AtomicReplace() {
    if (!committed_) std::remove(temporary_.c_str());
}

void AtomicReplace::commit() {
    syncPath(temporary_, false);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw IoError(target_ + " : " + std::strerror(errno));
    committed_ = true;
    std::filesystem::path dir = std::filesystem::path(target_).parent_path();
    syncPath(dir.empty() ? std::string(".") : dir.string(), true);
}

}  // namespace xgo::io
