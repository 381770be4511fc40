/*
 * Writes a file through a temporary created exclusively beside the target, then flushes it and
 * renames it over the target, so readers see either the old content or the new. The constructor
 * first sweeps temporaries left by dead processes, then retries O_EXCL creation with fresh counter
 * values until a name is free. write appends through that descriptor, and commit flushes, closes,
 * renames and flushes the folder. releaseForWriter swaps the reserved file for a name inside a
 * private 0700 folder, which commit then reopens by name; the destructor removes whatever was not
 * committed.
 */
#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace fs = std::filesystem;

namespace plat {
namespace {

// Shared by every AtomicFile of the process, whose temporaries all carry the same pid, so each
// constructor or releaseForWriter call draws a distinct value; atomic so concurrent callers never
// draw the same one.
std::atomic<unsigned> g_counter{0};

std::string systemError(const std::string& what, const fs::path& path, int err) {
    return what + " " + path.string() + " : " + std::strerror(err);
}

// The part of the name shared by every temporary of `target`, matched by removeStaleTemporaries:
// target report.pdf gives ".report.pdf.tmp.".
std::string temporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp.";
}

// A bare file name has no parent path, so "." keeps directory listing and the folder fsync on the
// current folder.
fs::path folderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Signal 0 only probes: success, or EPERM (the process exists but belongs to someone else), both
// mean it still runs. A pid of 0 or less is refused because kill would then address a process
// group.
bool processRuns(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Removal errors are ignored, since companions that were never created are the usual case.
void removeWithCompanions(const fs::path& temporary) {
    std::error_code ec;
    fs::remove(temporary, ec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::path companion = temporary;
        companion += suffix;
        fs::remove(companion, ec);
    }
}

// A temporary's name in the target's folder; `n` makes it unique.
fs::path temporaryName(const fs::path& target, unsigned n, const std::string& ending) {
    // Target /data/a.db, pid 4321 and n 7 give /data/.a.db.tmp.4321.7.db; removeStaleTemporaries
    // parses the pid back from this position.
    return folderOf(target) / (temporaryPrefix(target) + std::to_string(::getpid()) + "." + std::to_string(n) + ending);
}

// A private folder of ours (not a link), which only we can write into.
bool isOwnFolder(const fs::path& path) {
    struct stat st;
    // lstat does not follow a link, so a link to a folder, or a folder of another user, is not
    // ours and never gets remove_all.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

int removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = temporaryPrefix(target);
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be listed sets ec, which ends the loop at once and returns 0.
    for (auto it = fs::directory_iterator(folderOf(target), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const char* digits = name.data() + prefix.size();
        pid_t pid = 0;
        auto [end, rc] = std::from_chars(digits, name.data() + name.size(), pid);
        // At least one digit is needed and it must be followed by the dot before the counter, so
        // ".a.tmp.x.1" and ".a.tmp.12" are skipped.
        if (rc != std::errc() || end == digits || *end != '.') continue;
        // Temporaries of running processes, this one's included, are kept because they may still
        // be in use.
        if (processRuns(pid)) continue;
        std::error_code removeError;
        // Only our own private folder is removed with its content; anything else gets a plain
        // remove, which fails on a non-empty folder.
        if (isOwnFolder(it->path()) ? fs::remove_all(it->path(), removeError) > 0 : fs::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

AtomicFile::AtomicFile(fs::path target, unsigned mode) : target_(std::move(target)) {
    removeStaleTemporaries(target_);
    // Created, never opened through what another user may have put there
    // (O_EXCL fails on any existing name, links included).
    for (int attempt = 0; fd_ < 0; ++attempt) {
        // A fresh counter value is used on each attempt. EEXIST retries; any other error, or more
        // than a hundred collisions, throws.
        temporary_ = temporaryName(target_, g_counter++, target_.extension().string());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd_ < 0 && (errno != EEXIST || attempt > 100))
            throw FileWriteError(systemError("impossible de créer le fichier", target_, errno));
    }
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (committed_) return;
    // A committed temporary has become the target, so the return above keeps this from removing
    // it.
    removeWithCompanions(temporary_);
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(privateFolder_, ignored);
    }
}

void AtomicFile::write(std::string_view bytes) {
    // Once releaseForWriter or commit has closed the descriptor, write refuses rather than
    // creating anything by name.
    if (fd_ < 0) throw FileWriteError("écriture impossible dans " + temporary_.string());
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A write interrupted by a signal is retried, and a short write continues from `done`.
            if (errno == EINTR) continue;
            throw FileWriteError(systemError("écriture impossible dans le fichier", target_, errno));
        }
        done += std::size_t(n);
    }
}

void AtomicFile::releaseForWriter() {
    if (!privateFolder_.empty()) return;
    // The name handed over lies in a folder made here for it, which no one
    // else can write into: a writer creating its file by name cannot be
    // led through a link planted in a shared folder.
    for (int attempt = 0; privateFolder_.empty(); ++attempt) {
        // The folder follows the temporary naming scheme with a ".d" ending, so a leftover one is
        // found and removed as an own folder by removeStaleTemporaries.
        const fs::path folder = temporaryName(target_, g_counter++, ".d");
        if (::mkdir(folder.c_str(), 0700) == 0) {
            privateFolder_ = folder;
        } else if (errno != EEXIST || attempt > 100) {
            throw FileWriteError(systemError("impossible de créer le fichier", target_, errno));
        }
    }
    // The reserved file is dropped only once the folder exists, so a throw above leaves the object
    // unchanged.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    temporary_ = privateFolder_ / target_.filename();
}

void AtomicFile::commit() {
    // Without a descriptor (after releaseForWriter), the writer's file is opened by name, and
    // O_NOFOLLOW refuses a link there.
    int fd = fd_ >= 0 ? fd_ : ::open(temporary_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw FileWriteError(systemError("fichier temporaire introuvable", temporary_, errno));
    int rc = ::fsync(fd);
    // errno is saved before close can overwrite it.
    int err = errno;
    ::close(fd);
    // Cleared even when fsync fails, because the descriptor is closed either way and must not be
    // closed again by the destructor.
    fd_ = -1;
    if (rc != 0) throw FileWriteError(systemError("écriture impossible dans le fichier", target_, err));
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw FileWriteError(systemError("impossible de remplacer le fichier", target_, errno));
    // Set right after the rename so the destructor leaves the renamed file alone.
    committed_ = true;
    if (!privateFolder_.empty()) {
        std::error_code ignored;
        fs::remove_all(privateFolder_, ignored);
    }
    // Best effort: some file systems refuse opening folders.
    int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Any FileWriteError from the constructor, write or commit becomes false; the temporary is already
// removed by the destructor when the catch runs.
bool writeFileAtomically(const fs::path& target, std::string_view bytes, std::string* why, unsigned mode) {
    try {
        AtomicFile file(target, mode);
        file.write(bytes);
        file.commit();
        return true;
    } catch (const FileWriteError& e) {
        if (why) *why = e.what();
        return false;
    }
}

}  // namespace plat
