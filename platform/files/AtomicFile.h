#pragma once
// The one way the system writes a file: documents, XML saves, the registry,
// and the exports, appearance files, index files and PDFs to come.
//
// The new content goes to a temporary file created exclusively (O_EXCL) in
// the target's own folder, named ".<name>.tmp.<pid>.<n><extension>" (the
// extension kept so that format drivers recognise it), never through a link
// (see releaseForWriter for writers that create the file by name). commit() flushes it
// to disk, renames it over the target and flushes the folder, so a crash or
// an error at any point leaves either the old file or the new one, never a
// mix. A writer that is killed leaves its temporary (and, for SQLite files,
// its journal) behind: the next write of the same target removes those of
// processes that no longer run.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/PlatformApi.h"

namespace plat {

class PLAT_API FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PLAT_API AtomicFile {
public:
    // Removes stale temporaries of `target`, then creates the temporary file
    // with permissions `mode` (less the umask). Throws FileWriteError (folder
    // missing, not writable...).
    explicit AtomicFile(std::filesystem::path target, unsigned mode = 0644);
    // Removes the temporary file (and its SQLite companions) unless committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

    // Appends to the temporary file. Throws FileWriteError.
    void write(std::string_view bytes);
    // For writers that must create the file themselves by name (SQLite,
    // GDAL): the empty reserved file is removed and temporaryPath() becomes
    // a name in a private folder (mode 0700) made beside the target, which
    // no other user can plant a link in. Only that path may then be written;
    // the folder goes with the commit or the destructor.
    void releaseForWriter();

    // fsync, rename over the target, fsync of the folder. Throws
    // FileWriteError; the target is then untouched.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::filesystem::path privateFolder_;  // after releaseForWriter
    int fd_ = -1;
    bool committed_ = false;
};

// Writes a whole file atomically; false with a reason on failure.
PLAT_API bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                  std::string* why = nullptr, unsigned mode = 0644);

// Removes the temporaries of `target` (see AtomicFile) whose writing process
// no longer runs. Answers how many files were removed.
PLAT_API int removeStaleTemporaries(const std::filesystem::path& target);

}  // namespace plat
