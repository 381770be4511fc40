// The host text format reader: any bytes are parsed; what parses is then
// imported (schema creation on) into a map, which must either take all of
// it or stay exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/io/IoError.h"
#include "xgo/io/TextFormat.h"

namespace {

int liveTypes(const xgo::Map& map) {
    int n = 0;
    for (int t = map.schema().firstType(); t; t = map.schema().nextType(t))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static xgo::Session& session = xgo::Session::create();
    static xgo::Map* map = nullptr;
    static int imports = 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    xgo::io::TextContent content;
    try {
        content = xgo::io::parseObjectsText(bytes);
    } catch (const xgo::io::IoError&) {
        return 0;
    }
    // A fresh map now and then keeps memory bounded (map numbers are finite).
    if (!map || ++imports % 1000 == 0) {
        if (map) session.closeMap(*map);
        map = &session.newMap("fuzz");
    }
    const std::size_t objects = map->liveObjectCount();
    const int types = liveTypes(*map);
    try {
        auto created = xgo::io::importObjectsText(*map, content, xgo::io::kTextCreateSchema);
        if (created.size() != content.objects.size()) std::abort();
    } catch (const xgo::io::IoError&) {
        if (map->liveObjectCount() != objects || liveTypes(*map) != types) std::abort();
    }
    return 0;
}
