/*
 * Keeps one process-wide, mutex-guarded list of document sections with one entry per name;
 * re-registering a name replaces it in its existing position.
 */
#include "xgo/io/DocumentSections.h"

#include <mutex>

namespace xgo::io {

namespace {
std::mutex g_mutex;
std::vector<DocumentSection>& sections() {
    static std::vector<DocumentSection> s;
    return s;
}
}  // namespace

void registerDocumentSection(DocumentSection section) {
    std::lock_guard lock(g_mutex);
    for (auto& s : sections()) {
        if (s.name == section.name) {
            s = std::move(section);
            return;
        }
    }
    sections().push_back(std::move(section));
}

std::vector<DocumentSection> documentSections() {
    std::lock_guard lock(g_mutex);
    // A copy is returned, so callers run the save and load callbacks without holding the lock.
    return sections();
}

}  // namespace xgo::io
