#pragma once
// The assembly table's map block is centred on the extent of every page of
// the atlas and scaled so that this extent fits in the block.
#include <xgo.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/screen/Screen.h"

// Extent of the pages in stored coordinates. It starts from the first page's
// box; an atlas without pages keeps the historical starting values.
struct AtlasExtent {
    int32_t x1 = 100000000;
    int32_t y1 = 300000000;
    int32_t x2 = 0;
    int32_t y2 = 0;
    bool hasPage = false;
};

// Takes a page's box into the extent.
void WidenAtlasExtent(AtlasExtent& extent, const XGORECT& box);

// Enumeration callback: widens the AtlasExtent at address `data` by the object's box.
extern "C" int EnumObjetCalculExtend(XGOOBJECT* object, long data);

// Middle of the extent, halves truncated towards zero (computed on 64 bits).
std::array<int32_t, 2> AtlasExtentCentre(const AtlasExtent& extent);

struct AssemblyScaleInputs {
    std::array<int32_t, 4> blockPixels{};  // left, top, right, bottom of the map block on the screen
    plat::ScreenMetrics screen;
    long precision = 0;       // n: stored coordinates are map units x 10^n
    double mmFactor = 0.001;  // metres per millimetre
    double mapFactor = 1.0;   // metres per map unit
};

// Scale value of the map block (1 / denominator) that fits the extent in the
// block; nothing when it cannot be computed (a block, screen or unit size of 0).
std::optional<double> AssemblyTableScale(const AtlasExtent& extent, const AssemblyScaleInputs& in);
