// Style rules of a map for host programs (xgo_host.h), and their place in
// the map document: the section "style-rules" keeps their text.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/registry/Registry.h"
#include "xgo/engine/Api.h"
#include "xgo/engine/Map.h"
#include "xgo/io/DocumentSections.h"
#include "xgo/io/OsmImportConfig.h"
#include "xgo/session/Services.h"
#include "xgo/session/StyleRules.h"
#include "xgo_host.h"

namespace xgo {

// Registers the "style-rules" document section: its writer saves the display's rules as one
// document named "rules", and its reader restores them.
void registerStyleRulesDocumentSection() {
    io::registerDocumentSection({
        "style-rules",
        [](Map& map) {
            io::NamedDocuments out;
            MapDisplay* display = Services::current().display(map.handle());
            // A map with no display or no rules writes no document, so none is restored for it.
            if (display && display->styleRules()) out.emplace_back("rules", writeStyleRules(*display->styleRules()));
            return out;
        },
        [](Map& map, const io::NamedDocuments& documents) {
            MapDisplay* display = Services::current().display(map.handle());
            for (const auto& [name, text] : documents) {
                // Other names are ignored; if several "rules" documents are present, the last one
                // parsed stays.
                if (name != "rules" || !display) continue;
                try {
                    // No type name is given: written rules carry full section names, and without a
                    // type only full names resolve.
                    display->setStyleRules(std::make_shared<StyleRules>(parseStyleRules(text, map, "")));
                } catch (const StyleFileError& e) {
                    // Rethrown as a plain runtime_error with a context phrase in front of the line
                    // message.
                    throw std::runtime_error(std::string("règles de style du document : ") + e.what());
                }
            }
        },
    });
}

}  // namespace xgo

namespace {

// Message of the last failure of XgoHostApplyStyleFile, one for the whole process, cleared at the
// start of each apply.
std::string& lastError() {
    static std::string error;
    return error;
}

// Copies at most size - 1 bytes and always terminates; it returns the full length, so a null
// buffer or size 0 asks for the length, and a result of size or more means the copy was cut.
long copyUtf8(const std::string& text, char* buffer, long size) {
    if (buffer && size > 0) {
        const std::size_t n = std::min(text.size(), std::size_t(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return long(text.size());
}

}  // namespace

extern "C" {

// Returns the number of subtype sections the file defines before merging, 0 when rules are
// cleared, and -1 with lastError set on failure.
long XgoHostApplyStyleFile(XGOMAP map, const char* path, const char* typeName) {
    return xgo::api::guarded(-1L, [&] {
        lastError().clear();
        xgo::Map* m = xgo::api::mapOf(map);
        xgo::MapDisplay* display = m ? xgo::Services::current().display(map) : nullptr;
        if (!display) {
            lastError() = "carte invalide";
            return -1L;
        }
        // A null or empty path removes every rule from the map's display.
        if (!path || !*path) {
            display->setStyleRules(nullptr);
            return 0L;
        }
        std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
        std::ostringstream text;
        if (!in || !(text << in.rdbuf())) {
            lastError() = std::string(path) + " : fichier de styles illisible";
            return -1L;
        }
        try {
            xgo::StyleRules rules = xgo::parseStyleRules(text.str(), *m, typeName ? typeName : "");
            const long count = long(rules.subtypes.size());
            // The file's subtypes replace the same subtypes of the rules already applied and the
            // others stay, so several files can be applied in turn.
            if (const auto& old = display->styleRules()) rules = xgo::mergeStyleRules(*old, rules);
            display->setStyleRules(std::make_shared<xgo::StyleRules>(std::move(rules)));
            return count;
        } catch (const xgo::StyleFileError& e) {
            lastError() = std::string(path) + ", " + e.what();
            return -1L;
        }
    });
}

long XgoHostGetStyleError(char* buffer, long size) {
    return xgo::api::guarded(-1L, [&] { return copyUtf8(lastError(), buffer, size); });
}

// Returns the path length of osm.style for OSM data or generic.style otherwise, under the config
// styles directory, or 0 with an empty string when that file is absent.
long XgoHostDefaultStyleFile(const char* dataPath, char* buffer, long size) {
    return xgo::api::guarded(0L, [&] {
        const bool osm = dataPath && xgo::io::isOsmFile(dataPath);
        const std::filesystem::path file = plat::configDirectory() / "styles" / (osm ? "osm.style" : "generic.style");
        std::error_code ec;
        // The error_code overload reports a missing file or directory as false instead of
        // throwing.
        if (!std::filesystem::is_regular_file(file, ec)) return copyUtf8("", buffer, size), 0L;
        return copyUtf8(file.string(), buffer, size);
    });
}

}  // extern "C"
