/*
 * Keeps a process-wide list that pairs each map with the name of its active atlas. SetCurrentMap
 * adds a map's entry or renames it, and GetCurrentAtlas reads it back. RemoveCurrentAtlas drops an
 * entry only when the name matches as well, and ClearActiveAtlasRecord empties the list.
 */
#include "addon/host/ActiveAtlas.h"

#include "addon/base/KvExcept.h"

#include <algorithm>
#include <vector>

namespace {

struct ActiveAtlasEntry {
    std::wstring atlasName;
    XGOMAP map;
};

// Insertion order matters: removal takes the first matching entry.
std::vector<ActiveAtlasEntry>& Record() {
    static std::vector<ActiveAtlasEntry> entries;
    return entries;
}

}  // namespace

void SetCurrentMap(XGOMAP map, const std::wstring& atlasName) {
    try {
        auto& entries = Record();
        // Updating in place instead of appending keeps one entry per map, as far as this function
        // is concerned.
        auto it = std::find_if(entries.begin(), entries.end(), [&](const ActiveAtlasEntry& e) { return e.map == map; });
        if (it != entries.end())
            it->atlasName = atlasName;
        else
            entries.push_back({atlasName, map});
    } catch (...) {
        KvAppMessageBox(L"Pb SetCurrentMap");
    }
}

bool GetCurrentAtlas(XGOMAP map, std::wstring& atlasName) {
    for (const ActiveAtlasEntry& e : Record()) {
        if (e.map == map) {
            atlasName = e.atlasName;
            return true;
        }
    }
    atlasName.clear();
    return false;
}

void RemoveCurrentAtlas(XGOMAP map, const std::wstring& atlasName) {
    auto& entries = Record();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const ActiveAtlasEntry& e) { return e.map == map && e.atlasName == atlasName; });
    // A different atlas name leaves the map's entry alone, so removing a stale name does not clear
    // a newer one.
    if (it != entries.end()) entries.erase(it);
}

bool IsAnyActivAtlasInMap(XGOMAP map) {
    std::wstring name;
    // An entry stored with an empty name counts as no active atlas.
    return GetCurrentAtlas(map, name) && !name.empty();
}

void ClearActiveAtlasRecord() {
    Record().clear();
}
