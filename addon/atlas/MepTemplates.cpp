/*
 * Walks the map's layouts in host order and keeps each one whose name contains the prefix. Each
 * kept name is paired with a shown text that drops as many leading characters as the prefix has.
 */
#include "addon/atlas/MepTemplates.h"

#include "platform/codepage/CodePage.h"

#include <algorithm>

std::vector<MepTemplate> FindMepTemplates(XGOMAP map, const std::wstring& prefix) {
    std::vector<MepTemplate> out;
    if (!map) return out;
    for (long layout = XgoGetFirstLayout(map); layout != 0; layout = XgoGetNextLayout(map, layout)) {
        char buffer[1024] = {};
        // Layouts whose name cannot be read, or is empty, are skipped.
        if (XgoGetLayoutName(map, layout, buffer, sizeof buffer) <= 0) continue;
        std::wstring name = plat::fromAnsi(buffer);
        if (name.find(prefix) == std::wstring::npos) continue;
        std::wstring shown = name.substr(std::min(prefix.size(), name.size()));
        // A layout named exactly as the prefix would show as an empty entry.
        if (shown.empty()) shown = name;
        out.push_back({std::move(shown), std::move(name)});
    }
    return out;
}
