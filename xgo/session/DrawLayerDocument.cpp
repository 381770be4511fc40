// The draw layers of a map's subtypes travel in its document as one text,
// a line "type subtype layer" per subtype off layer 0. Documents written
// before draw layers existed have no such section: everything stays on 0.
#include "xgo/session/DrawLayerDocument.h"

#include <sstream>
#include <stdexcept>

#include "xgo.h"
#include "xgo/engine/Map.h"
#include "xgo/io/DocumentSections.h"

namespace xgo {

void registerDrawLayerDocumentSection() {
    io::registerDocumentSection({
        "draw-layers",
        [](Map& map) {
            std::ostringstream text;
            const Schema& schema = map.schema();
            for (int t = schema.firstType(); t; t = schema.nextType(t))
                for (int s = schema.firstSubtype(t); s; s = schema.nextSubtype(t, s))
                    if (const Subtype* st = schema.subtype(t, s); st && st->drawLayer != 0)
                        text << t << ' ' << s << ' ' << st->drawLayer << '\n';
            io::NamedDocuments out;
            if (!text.str().empty()) out.emplace_back("subtypes", text.str());
            return out;
        },
        [](Map& map, const io::NamedDocuments& documents) {
            for (const auto& [name, text] : documents) {
                std::istringstream lines(text);
                int type = 0, subtype = 0, layer = 0;
                while (lines >> type >> subtype >> layer) {
                    Subtype* st = map.schema().subtype(type, subtype);
                    if (!st || layer < 0 || layer > XGO_MAX_DRAW_LAYER)
                        throw std::runtime_error("Couche de dessin incorrecte dans le document : \"" + name + "\"");
                    st->drawLayer = layer;
                }
                if (!lines.eof()) throw std::runtime_error("Couches de dessin illisibles dans le document");
            }
        },
    });
}

}  // namespace xgo
