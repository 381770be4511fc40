// C entry points of map documents for host programs (xgo_host.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "xgo/engine/Api.h"
#include "xgo/io/IoError.h"
#include "xgo/io/MapDocument.h"
#include "xgo_host.h"

using namespace xgo;
using namespace xgo::api;

namespace {

// Why the last open or save failed; empty after a success.
std::string& documentError() {
    static std::string text;
    return text;
}

// Runs an open or save, keeping its failure's reason.
template <class R, class Body>
R withDocumentError(R failure, Body&& body) noexcept {
    try {
        documentError().clear();
        return body();
    } catch (const std::exception& e) {
        try {
            documentError() = e.what();
        } catch (...) {}
    } catch (...) {}
    return failure;
}

}  // namespace

extern "C" {

XGOMAP XgoHostOpenDocument(const char* path) {
    return withDocumentError<XGOMAP>(nullptr, [&]() -> XGOMAP {
        if (!Session::get()) throw io::IoError("no host session");
        return io::openMapDocument(path ? path : "").handle();
    });
}

int XgoHostSaveDocument(XGOMAP map, const char* path) {
    return withDocumentError(0, [&] {
        Map* m = mapOf(map);
        if (!m) throw io::IoError("no such map");
        io::saveMapDocument(*m, path ? path : "");
        return 1;
    });
}

long XgoHostGetDocumentError(char* buffer, long size) {
    return xgo::api::copyUtf8(documentError(), buffer, size);
}

}  // extern "C"
