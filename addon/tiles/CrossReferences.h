#pragma once
// Cross-references ("renvois") between the pages of an atlas: which page
// continues the map on each side of a small tile (D) or a large tile (GD),
// the association of small tiles with the large tile that holds them, and
// the owner numbers of bands and cells (B, C, BGD, CGD).
//
// Field contents:
// - a small tile's side field holds the number of its visible grid
//   neighbour, or of the large tile on that side, or nothing; after an
//   absorption it may hold several numbers separated by ";";
// - a large tile's side field lists the pages along that side, large tiles
//   first, then small tiles, separated by ";";
// - grid indexes are "RRRCCC" (row from the north, column from the west,
//   both from 1); a large tile's ring is the frame of grid positions just
//   outside its square, its corners NO and SE name it ("NO;SE" in its
//   bands and cells).
//
// Lists of numbers are compared element by element (whole numbers between
// ";"), never as substrings: "112" does not contain "12".
#include <xgo.h>

#include <memory>
#include <string>
#include <vector>

// ---- list fields -------------------------------------------------------------

// The ";"-separated elements of a list field ("" -> no element).
std::vector<std::wstring> SplitRenvoiList(const std::wstring& list);
// True when one element of `list` is exactly `number`.
bool RenvoiListHas(const std::wstring& list, const std::wstring& number);
// `list` with `number` appended ("" -> number, else list;number).
std::wstring AppendRenvoi(const std::wstring& list, const std::wstring& number);
// `list` without the elements equal to `number` (the others keep their order).
std::wstring RemoveRenvoi(const std::wstring& list, const std::wstring& number);
// `list` with every element equal to `from` replaced by `to`.
std::wstring ReplaceRenvoi(const std::wstring& list, const std::wstring& from, const std::wstring& to);

// Row and column of a grid index: characters 1-3 and 4-6 read as numbers.
struct GridPosition {
    int row = 0;
    int column = 0;
};
GridPosition ParseGridIndex(const std::wstring& index);
// "%03d%03d".
std::wstring FormatGridIndex(int row, int column);

// ---- rules on host objects of the active atlas ---------------------------------

// Small-tile rule then ring rule on the first tile of `pendingTiles`, which
// moves to `doneTiles`. Neighbours are looked up among the pending tiles,
// then the done ones. Answers the tile (null when nothing is pending) and,
// in `previous`, its number as its neighbours last recorded it.
XGOOBJECT* UpdateTileRenvois(long pendingTiles, long doneTiles, long largeTiles, std::wstring& previous);

// Ring rule alone for one small tile against the large tiles of `largeTiles`:
// fills an empty side facing a large tile with its number and sets
// ChampDGrandeTuileAssocie when the tile lies strictly inside one (it is not
// cleared first).
void ApplyRingRule(XGOOBJECT* smallTile, long largeTiles);

// Large-tile rule: rebuilds the four side lists of `largeTile` from the large
// tiles of `largeTiles` and, when `smallTiles` is not 0, the visible small
// tiles of its ring. Answers the large tile's number as its interior tiles
// last recorded it (empty without small tiles).
std::wstring UpdateLargeTileRenvois(XGOOBJECT* largeTile, long largeTiles, long smallTiles);

// Relabels the bands or cells of `list` (B or C objects; BGD or CGD objects)
// that belong to the owner: by index field when the object carries one, else
// by the previous number. Each relabelled object leaves the list.
void RelabelTileBands(long list, XGOOBJECT* smallTile, const std::wstring& previous, bool hasIndexField);
void RelabelLargeTileBands(long list, XGOOBJECT* largeTile, const std::wstring& previous, bool hasIndexField);

// Full update of every cross-reference of an atlas (empty name: the active
// atlas). False without map or atlas, or after an unexpected failure; true
// otherwise, also when the user stopped it.
bool UpdateAtlasRenvois(const std::wstring& atlasName);

// Command 1319: confirmation, then the full update of the active atlas.
void UpdateAtlasRenvoisCommand();

// Removes every reference to page `number` from the small and large tiles of
// the active atlas. Small tiles that lay inside that page (a large tile) are
// shown again with their bands and cells, looked up within `bandsAndCells`
// when it is not 0.
void SupprimerRenvoiTuile(const std::wstring& number, long bandsAndCells = 0);

// Clears each side of a small tile that names no existing small tile.
void ClearDanglingRenvois(XGOOBJECT* smallTile);

// While it lives, an enumeration with EnumTypeAtlasForRenumerotation over
// the list `absorbedTiles` uses the settings, schema and absorbed tiles read
// once here instead of reading them for each object.
struct Absorption;
class AbsorptionRun {
public:
    AbsorptionRun(XGOMAP map, long absorbedTiles);
    ~AbsorptionRun();
    AbsorptionRun(const AbsorptionRun&) = delete;
    AbsorptionRun& operator=(const AbsorptionRun&) = delete;

private:
    std::unique_ptr<Absorption> m_absorption;
};

// ---- host enumeration callbacks ---------------------------------------------------

extern "C" {
// Absorption update after a large tile was created: `data` is the host list
// of the small tiles it absorbed. Acts on small and large tiles; returns 1.
int EnumTypeAtlasForRenumerotation(XGOOBJECT* object, long data);
// ClearDanglingRenvois on the object; returns 1.
int EnumTuilesEtMAJRenvoi(XGOOBJECT* object, long data);
}
