#pragma once
// The atlases of a map and the active atlas of each map.
#include <string>
#include <vector>

#include <xgo.h>

// ---- Active atlas record (one entry per map, kept while the add-on is loaded)

// The entry of `map` gets `atlasName`; appended when the map has none.
void SetCurrentMap(XGOMAP map, const std::wstring& atlasName);
// Name of the map's entry and true; empty and false when the map has none.
bool GetCurrentAtlas(XGOMAP map, std::wstring& atlasName);
// Removes the first entry holding both that name and that map.
void RemoveCurrentAtlas(XGOMAP map, const std::wstring& atlasName);
// The map's entry exists with a non-empty name.
bool IsAnyActivAtlasInMap(XGOMAP map);
// An active atlas, or else any atlas listed in the current map.
bool IsAnyAtlasInMap(XGOMAP map);
// Forgets every entry (a fresh load of the add-on).
void ClearActiveAtlasRecord();

// ---- Atlases of the current map

// Appends the names of the valid atlases of the current map, in host order.
void GetAtlasList(std::vector<std::wstring>& names);

// Command 1370: choose the active atlas.
void SetActiveAtlas();
// Command 1375: delete an atlas.
void SupAtlas();

// Shows or hides, for the active atlas, a subtype and its label layer
// (settings keys), then redraws the map.
void ShowAtlasSubTypeAndLayer(const std::wstring& subtypeSetting, const std::wstring& layerSetting, bool visible);
void ShowAtlasSubType(const std::wstring& subtypeSetting, bool visible);

// Deletes the objects of D, B, C, GD, BGD and CGD (P stays).
bool DestroyAtlasPages(const std::wstring& atlasName);
// Deletes the objects of all seven subtypes.
bool DestroyAtlasObjects(const std::wstring& atlasName);
// Removes the atlas itself: its display tabs, then its subtypes (or the whole
// type when it is the only atlas). Errors are shown here.
void DeleteAtlasStructure(const std::wstring& atlasName);
