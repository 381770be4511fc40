// Print layouts as the host keeps them in a map: a named sheet of paper and
// the blocks drawn on it. Lengths on paper are millimetres from the sheet's
// top-left corner; map coordinates are stored coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xgo::layout {

// Block kinds as xgo.h reports them (101 is the text block the add-ons fill).
enum BlockKind : long {
    kTextBlock = 101,
    kMapBlock = 102,
    kPictureBlock = 103,
    kRectangleBlock = 104,
    kLineBlock = 105,
    kScaleBarBlock = 106,
    kNorthArrowBlock = 107,
    kLegendBlock = 108,  // the map's symbols with their names, drawn from its styles
};

// Block properties of xgo.h.
enum BlockProperty : long {
    kPropText = 10,            // narrow text, size = length + 1
    kPropScale = 18,           // double: 1 / scale denominator
    kPropCentreX = 25,         // int32, stored coordinates
    kPropCentreY = 26,         // int32
    kPropExtent = 29,          // int32[4]: left, top, right, bottom in screen pixels
    kPropShown = 40,           // int32: 1 drawn, 0 left off the sheet (a box with nothing to say)
    kPropLegendArea = 30,      // legend: int32[4] x1, y1, x2, y2, stored coordinates
    kPropLegendLeaveOut = 31,  // legend: narrow text, a type whose subtypes it leaves out
};

enum class Align { Left, Centre, Right };

struct Frame {
    double x = 0, y = 0, width = 0, height = 0;  // mm
    bool operator==(const Frame&) const = default;
};

struct Block {
    BlockKind kind = kTextBlock;
    std::string name;  // UTF-8; may be empty
    Frame frame;
    bool border = false;                // frame drawn around the block
    bool shown = true;                  // false: not drawn (set while a sheet is filled)
    double lineWidth = 0.3;             // mm, border, rectangle, line
    std::uint32_t colour = 0x000000;    // 0xRRGGBB: text, border, line
    std::optional<std::uint32_t> fill;  // rectangle and text background
    // Text block
    std::string text;
    std::string font = "DejaVu Sans";
    double size = 10.0;  // points
    bool bold = false;
    Align align = Align::Left;
    // Map block
    std::int32_t centreX = 0, centreY = 0;
    double scale = 1.0 / 25000.0;  // 1 / denominator
    double baseFade = 0;           // 0-1: the base map (draw layer 0) paled toward white
    int topLayer = -1;             // the highest draw layer shown; -1: all
    // Scale bar: the map block it measures (by name)
    std::string mapBlock;
    // Picture: encoded image bytes (PNG, JPEG...)
    std::string picture;
    // Line: from (x, y) to (x + width, y + height)
    // Legend (text size in `size`): the classes drawn in this area (stored
    // coordinates; none: the whole map), the subtypes of `legendLeaveOut` left
    // out. Set for one print, not kept in descriptions.
    std::optional<std::array<std::int32_t, 4>> legendArea;
    std::string legendLeaveOut;  // UTF-8 type name

    bool operator==(const Block&) const = default;
};

enum class Orientation { Portrait, Landscape };

struct Layout {
    std::string name;                          // UTF-8
    double pageWidth = 210, pageHeight = 297;  // mm, as printed
    std::vector<Block> blocks;
    bool operator==(const Layout&) const = default;

    Orientation orientation() const { return pageWidth > pageHeight ? Orientation::Landscape : Orientation::Portrait; }
    const Block* find(const std::string& blockName) const;
};

// Largest page side accepted (mm) and most blocks per layout: a description
// cannot make the printer allocate without bound.
inline constexpr double kMaxPageSide = 5000.0;
inline constexpr std::size_t kMaxBlocks = 10000;
inline constexpr std::size_t kMaxPictureBytes = 16u << 20;

// Ground metres per millimetre of paper of a map block are map-dependent;
// these give the paper position (mm on the sheet) of a stored point drawn by
// a map block, with `metresPerStored` the map's unit factor / 10^precision.
struct PaperPoint {
    double x = 0, y = 0;
};
PaperPoint paperOfStored(const Block& mapBlock, double metresPerStored, std::int32_t x, std::int32_t y);
// Stored-coordinate region a map block shows.
struct StoredRegion {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
StoredRegion regionOf(const Block& mapBlock, double metresPerStored);

}  // namespace xgo::layout
