// Extra parts of a map that other subsystems keep in the map document
// (print layouts, ...). A section is a list of named documents (UTF-8 text);
// the map document stores every registered section in its table
// `xgo_documents` and hands it back when the map is opened.
//
// Register once per process, when the subsystem starts (not from a static
// initialiser: the engine is linked statically, which drops it). Loading
// happens after the schema, objects and display state are restored; a
// loader that throws makes the whole open fail.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace xgo {
class Map;
}

namespace xgo::io {

using NamedDocuments = std::vector<std::pair<std::string, std::string>>;

struct DocumentSection {
    std::string name;  // e.g. "layouts"
    std::function<NamedDocuments(Map&)> save;
    std::function<void(Map&, const NamedDocuments&)> load;
};

// Adds or replaces the section of that name.
void registerDocumentSection(DocumentSection section);
std::vector<DocumentSection> documentSections();

}  // namespace xgo::io
