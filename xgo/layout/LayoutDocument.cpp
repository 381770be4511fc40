// Print layouts travel with their map document: each layout is kept as its
// description text (the same format as the description files), with its
// number, in the document's section "layouts".
#include "xgo/layout/LayoutDocument.h"

#include "xgo/engine/Map.h"
#include "xgo/io/DocumentSections.h"
#include "xgo/layout/LayoutStore.h"
#include "xgo/layout/LayoutXml.h"

namespace xgo::layout {

void registerLayoutDocumentSection() {
    io::registerDocumentSection({
        "layouts",
        [](Map& map) {
            io::NamedDocuments out;
            for (const StoredLayout& s : LayoutStore::current().layoutsOf(map.serial()))
                out.emplace_back(s.layout.name, writeLayoutXml(s.layout, s.number));
            return out;
        },
        [](Map& map, const io::NamedDocuments& documents) {
            LayoutStore& store = LayoutStore::current();
            for (const auto& [name, text] : documents) {
                ParsedLayout parsed = readLayoutXml(text);
                if (parsed.layout.name.empty() || store.findByName(map.serial(), parsed.layout.name))
                    throw LayoutError("Mise en page sans nom ou en double dans le document : \"" + name + "\"");
                store.put(map.serial(), std::move(parsed.layout), parsed.number);
            }
        },
    });
}

}  // namespace xgo::layout
