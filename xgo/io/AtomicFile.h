// Replacing a file atomically: the new content is written to a temporary
// file beside the target, flushed to disk, then renamed over the target, so
// a crash or an error at any point leaves either the old or the new file.
#pragma once

#include <string>

namespace xgo::io {

class AtomicReplace {
public:
    // Picks a temporary path in the target's directory (nothing created yet).
    explicit AtomicReplace(std::string target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicReplace();
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }

    // fsyncs the temporary file, renames it over the target, fsyncs the
    // directory. Throws IoError (the target is then untouched).
    void commit();

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace xgo::io
