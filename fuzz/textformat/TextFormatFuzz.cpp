// The host text format reader: any bytes are parsed; what parses is then
// imported (schema creation on) into a map, which must either take all of
// it or stay exactly as it was: the whole schema (types, subtypes, fields)
// and every live object with its outline and values, not only the counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo/io/IoError.h"
#include "xgo/io/TextFormat.h"

namespace {

// Everything an import may change, as text.
std::string snapshot(const xgo::Map& map) {
    std::string out;
    const xgo::Schema& schema = map.schema();
    for (int t = schema.firstType(); t; t = schema.nextType(t)) {
        out += "type " + std::to_string(t) + " " + schema.type(t)->name + "\n";
        for (int s = schema.firstSubtype(t); s; s = schema.nextSubtype(t, s)) {
            const xgo::Subtype* sub = schema.subtype(t, s);
            out += " subtype " + std::to_string(s) + " " + sub->name + " " + std::to_string(sub->kind) + "\n";
            for (const xgo::Field& f : sub->fields)
                out += "  field " + std::to_string(f.number) + " " + f.name + " " + std::to_string(f.type) + "\n";
        }
    }
    for (std::uint32_t i = 0; i < map.objectSlots(); ++i) {
        if (!map.isLive(i)) continue;
        const xgo::Object& o = map.object(i);
        out += "object " + std::to_string(map.identifier(i)) + " " + std::to_string(o.typeNo) + "/" +
               std::to_string(o.subtypeNo) + " " + std::to_string(int(o.kind)) + " " + std::to_string(int(o.flags));
        for (const auto& p : map.storedPoints(o))
            out += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        for (const xgo::Field& f : map.subtypeOf(o).fields) {
            out += " [";
            out += map.value(o, f.number);
            out += "]";
        }
        out += "\n";
    }
    return out;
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
    // Kept across inputs, the map holds what earlier imports created, so an
    // import may add fields to subtypes already there.
    if (!map || ++imports % 200 == 0) {
        if (map) session.closeMap(*map);
        map = &session.newMap("fuzz");
    }
    const std::string before = snapshot(*map);
    try {
        auto created = xgo::io::importObjectsText(*map, content, xgo::io::kTextCreateSchema);
        if (created.size() != content.objects.size()) std::abort();
    } catch (const xgo::io::IoError&) {
        if (snapshot(*map) != before) std::abort();
    }
    return 0;
}
