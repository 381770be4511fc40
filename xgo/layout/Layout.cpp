/*
 * Finds blocks by name and maps between a map block's stored coordinates and millimetres on its
 * sheet, the block's centre point being drawn at the middle of its frame.
 */
#include "xgo/layout/Layout.h"

namespace xgo::layout {

// Returns the first block with that name, or null; a later block of the same name is never found.
const Block* Layout::find(const std::string& blockName) const {
    for (const Block& b : blocks)
        if (b.name == blockName) return &b;
    return nullptr;
}

namespace {
// Paper millimetres per stored unit. Example: 0.01 m per unit at 1/25000 gives 0.01 * 1000 / 25000
// = 0.0004 mm, so a point 2500 units from the centre lies 1 mm from the frame's middle.
double mmPerStored(const Block& mapBlock, double metresPerStored) {
    return metresPerStored * 1000.0 * mapBlock.scale;
}
}  // namespace

PaperPoint paperOfStored(const Block& b, double metresPerStored, std::int32_t x, std::int32_t y) {
    const double k = mmPerStored(b, metresPerStored);
    // Paper y grows downward while stored y grows upward, hence the minus.
    return {b.frame.x + b.frame.width / 2 + (double(x) - b.centreX) * k,
            b.frame.y + b.frame.height / 2 - (double(y) - b.centreY) * k};
}

StoredRegion regionOf(const Block& b, double metresPerStored) {
    const double k = mmPerStored(b, metresPerStored);
    // A zero scale or unit gives an empty region at the centre rather than a division by zero.
    // Example: a 100 mm wide frame at 0.0004 mm per unit spans 50 / 0.0004 = 125000 units each
    // side.
    const double hw = k > 0 ? b.frame.width / 2 / k : 0, hh = k > 0 ? b.frame.height / 2 / k : 0;
    return {b.centreX - hw, b.centreY - hh, b.centreX + hw, b.centreY + hh};
}

}  // namespace xgo::layout
