/*
 * Wraps the platform's atomic file so its write errors reach callers as IoError, and exposes the
 * temporary path for an outside writer to fill before commit() replaces the target.
 */
#include "xgo/io/AtomicFile.h"

#include "xgo/io/IoError.h"

namespace xgo::io {

AtomicReplace::AtomicReplace(std::string target) : target_(std::move(target)) {
    try {
        file_ = std::make_unique<plat::AtomicFile>(target_);
    } catch (const plat::FileWriteError& e) {
        throw IoError(e.what());
    }
    file_->releaseForWriter();
    temporary_ = file_->temporaryPath().string();
}

void AtomicReplace::commit() {
    try {
        file_->commit();
    } catch (const plat::FileWriteError& e) {
        throw IoError(e.what());
    }
}

}  // namespace xgo::io
