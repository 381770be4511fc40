#pragma once
// The atlases of a map (the active atlas of each map is kept by
// addon/host/ActiveAtlas.h, included here for the callers of both).
#include "addon/host/ActiveAtlas.h"

#include <xgo.h>

#include <string>
#include <vector>

// An active atlas, or else any atlas listed in the current map.
bool IsAnyAtlasInMap(XGOMAP map);
// Forgets the remembered answer of IsAnyAtlasInMap (a fresh load of the add-on).
void ForgetAtlasPresence();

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
// Shows or hides a label layer of the active atlas (settings key); answers
// whether it was shown before (false when it is missing).
bool ShowAtlasLabelLayer(const std::wstring& layerSetting, bool visible);

// Deletes the objects of D, B, C, GD, BGD and CGD (P stays).
bool DestroyAtlasPages(const std::wstring& atlasName);
// Deletes the objects of all seven subtypes.
bool DestroyAtlasObjects(const std::wstring& atlasName);
// Removes the atlas itself: its display tabs, then its subtypes (or the whole
// type when it is the only atlas). Errors are shown here.
void DeleteAtlasStructure(const std::wstring& atlasName);
