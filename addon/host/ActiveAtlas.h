#pragma once
// The active atlas of each map: one entry per map, in insertion order, kept
// while the add-on is loaded. Every subsystem that works on "the active
// atlas" reads it here; the atlas list (addon/atlas/AtlasList.h) and the
// atlas commands change it.
#include <xgo.h>

#include <string>

// The entry of `map` gets `atlasName`; appended when the map has none.
void SetCurrentMap(XGOMAP map, const std::wstring& atlasName);
// Name of the map's entry and true; empty and false when the map has none.
bool GetCurrentAtlas(XGOMAP map, std::wstring& atlasName);
// Removes the first entry holding both that name and that map.
void RemoveCurrentAtlas(XGOMAP map, const std::wstring& atlasName);
// The map's entry exists with a non-empty name.
bool IsAnyActivAtlasInMap(XGOMAP map);
// Forgets every entry (a fresh load of the add-on).
void ClearActiveAtlasRecord();
