#pragma once
// Deletion of pages of the active atlas with everything that belongs to them
// (bands and cells), the cross-references of the remaining pages repaired:
// command 1309 deletes the selected small and large tiles, command 1308
// keeps only the small tiles that touch the selection.
#include <xgo.h>

#include <string>

// Deletes the selected tiles of the atlas (empty name: the active atlas),
// from the last selected to the first; a stop request ends it between two
// tiles. False after an unexpected failure.
bool DestroyAtlasSelectedPages(const std::wstring& atlasName);

// Command 1308 after its question: deletes every small tile of the active
// atlas that touches no selected object. Refused while the atlas has large
// tiles. False after an unexpected failure.
bool DestroySomeAtlasPages();

// For every small tile of `tiles`, deletes the objects of `subtypeSetting`
// whose `numberSetting` field holds the tile's number.
void DeleteObjectsOfTiles(long tiles, const wchar_t* numberSetting, const wchar_t* subtypeSetting,
                          const std::wstring& progressText);

// Commands 1309 (question first) and 1308.
void DestroyAtlasSelectedPagesCommand();
void DestroySomeAtlasPagesCommand();
