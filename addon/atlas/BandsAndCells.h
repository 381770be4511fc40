#pragma once
// Geometry of the border bands and grid cells of one page, apart from the
// host: shapes, the offsets of the band pieces for each numbering direction,
// and the labels of grid rows (bijective base 26: A..Z, AA, AB...).
#include "addon/base/AtlasValues.h"

#include <cstdint>
#include <string>

// Letters of a 1-based row value: 1 -> A, 26 -> Z, 27 -> AA, 28 -> AB.
// Empty for a value below 1.
std::wstring LettresBase26(int64_t value);

// Lengths of one page's grid, in map units.
struct PageGridShapes {
    int32_t netWidth = 0;   // W
    int32_t netHeight = 0;  // H
    int32_t cellsAcross = 0;
    int32_t cellsDown = 0;
    double cellWidth = 0;     // PaperToMapLength(S, MP(W) div nx)
    double cellHeight = 0;    // PaperToMapLength(S, MP(H) div ny)
    double band = 0;          // band thickness t
    int32_t pieceWidth = 0;   // north and south pieces: W div nx
    int32_t pieceHeight = 0;  // west and east pieces: H div ny
};

// Offsets of the band pieces from the page's north-west corner (truncated).
// A side without an offset (the binding side of a spread) is not allowed.
struct BandOffsets {
    int32_t eastDx = 0;
    int32_t southDy = 0;
    int32_t westDx = 0;
    int32_t northDy = 0;
    bool eastAllowed = true;
    bool southAllowed = true;
};

// Offsets for a numbering direction (Unknown is taken as the Ouest/Est
// spread) and the page's suffix
// (last character of its number). oh and ov are the overlaps, already
// reduced by the band thickness when the band lies inside the overlap.
BandOffsets ComputeBandOffsets(NumberingDirection direction, wchar_t suffix, const PageGridShapes& shapes, int32_t oh,
                               int32_t ov);

// Last character of a page number ('\0' when empty).
wchar_t PageSuffix(const std::wstring& pageNumber);
