// The vector import on any bytes, given as a GeoPackage when they start as
// a SQLite database and as a GeoJSON file otherwise: the import succeeds or
// is refused with a reason, a refused import leaves the map as it was, and
// what it keeps is what a map can hold (names and values in UTF-8 without
// control characters, no more fields than a document saves).
#include <gdal.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/io/IoError.h"
#include "xgo/io/MapDocument.h"
#include "xgo/io/VectorImport.h"

namespace {

bool heldText(std::string_view text) {
    if (plat::toUtf8(plat::fromUtf8(text)) != text) return false;
    for (wchar_t c : plat::fromUtf8(text))
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static xgo::Session& session = []() -> xgo::Session& {
        GDALAllRegister();
        return xgo::Session::create();
    }();
    static const std::string folder = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/fuzz-vectorimport-" + std::to_string(::getpid());
    }();
    const bool sqlite = size >= 16 && std::memcmp(data, "SQLite format 3", 16) == 0;
    const std::string path = folder + (sqlite ? ".gpkg" : ".geojson");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) std::abort();

    xgo::Map& map = session.newMap("fuzz");
    xgo::io::VectorImportOptions options;
    options.typeName = "Fuzz";
    try {
        xgo::io::importVector(map, path, options);
        const xgo::Schema& schema = map.schema();
        for (int t = schema.firstType(); t; t = schema.nextType(t)) {
            if (!heldText(schema.type(t)->name)) std::abort();
            for (int s = schema.firstSubtype(t); s; s = schema.nextSubtype(t, s)) {
                const xgo::Subtype& subtype = *schema.subtype(t, s);
                if (!heldText(subtype.name) || subtype.fields.size() > xgo::io::kMaxDocumentFields) std::abort();
                for (const xgo::Field& field : subtype.fields)
                    if (!heldText(field.name)) std::abort();
            }
        }
        for (std::uint32_t i = 0; i < map.objectSlots(); ++i) {
            if (!map.isLive(i)) continue;
            const xgo::Object& o = map.object(i);
            for (const xgo::Field& field : map.subtypeOf(o).fields)
                if (!heldText(map.value(o, field.number))) std::abort();
        }
    } catch (const xgo::io::IoError& e) {
        if (!*e.what()) std::abort();
        if (map.liveObjectCount() != 0 || map.schema().firstType() != 0) std::abort();
    }
    session.closeMap(map);
    std::remove(path.c_str());
    return 0;
}
