// The map document reader on any bytes: a document opens or is refused with
// a reason, the session is then as it was, and opening never costs more
// than the objects present (no identifier gap is ever filled). The bytes go
// through a real file, as SQLite reads the feature tables itself.
#include <gdal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/io/IoError.h"
#include "xgo/io/MapDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static xgo::Session& session = []() -> xgo::Session& {
        GDALAllRegister();
        return xgo::Session::create();
    }();
    static xgo::Map& home = session.newMap("fuzz");
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/fuzz-document-" + std::to_string(::getpid()) + ".gpkg";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) std::abort();
    const std::size_t maps = session.maps().size();
    try {
        xgo::Map& map = xgo::io::openMapDocument(path);
        if (map.objectSlots() != map.liveObjectCount()) std::abort();
        session.closeMap(map);
        session.setCurrentMap(&home);
    } catch (const xgo::io::IoError& e) {
        if (!*e.what()) std::abort();
    }
    if (session.maps().size() != maps || session.currentMap() != &home) std::abort();
    std::remove(path.c_str());
    return 0;
}
