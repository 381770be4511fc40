// The map document reader on any bytes, through GDAL's in-memory files: a
// document opens or is refused with a reason, the session is then as it was,
// and opening never costs more than the objects present (no identifier gap
// is ever filled).
#include <cpl_vsi.h>
#include <gdal.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    const char* path = "/vsimem/fuzz-document.gpkg";
    VSILFILE* f = VSIFileFromMemBuffer(path, const_cast<GByte*>(data), vsi_l_offset(size), FALSE);
    if (!f) return 0;
    VSIFCloseL(f);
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
    VSIUnlink(path);
    return 0;
}
