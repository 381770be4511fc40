// Replacing a document atomically through the platform's one file writer
// (plat::AtomicFile): SQLite or GDAL writes the temporary file beside the
// target by name, commit() flushes it and renames it over the target, so a crash or an
// error at any point leaves either the old or the new file. Temporaries left
// by a save that was killed are removed by the next save of that document.
#pragma once

#include <memory>
#include <string>

#include "platform/files/AtomicFile.h"

namespace xgo::io {

class AtomicReplace {
public:
    // Reserves a temporary path in the target's directory (nothing left
    // there yet for the writer to create). Throws IoError.
    explicit AtomicReplace(std::string target);
    AtomicReplace(const AtomicReplace&) = delete;
    AtomicReplace& operator=(const AtomicReplace&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }

    // fsyncs the temporary file, renames it over the target, fsyncs the
    // directory. Throws IoError (the target is then untouched).
    void commit();

private:
    std::string target_;
    std::unique_ptr<plat::AtomicFile> file_;
    std::string temporary_;
};

}  // namespace xgo::io
