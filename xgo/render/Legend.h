// The legend of a map built from what it draws: for a map with style rules,
// each class (rule with a legend name) that has an object in the area, its
// symbol beside its name; for subtypes without rules, each visible subtype
// with objects there, drawn with its subtype style beside its name.
#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xgo/spatial/BoxTree.h"

class QPainter;

namespace xgo {
class Map;
}

namespace xgo::render {

enum class LegendSymbol { Line, Surface, Point };

struct LegendEntry {
    std::string name;  // UTF-8
    LegendSymbol symbol = LegendSymbol::Line;
    // Colours 0xRRGGBB, widths mm; `set` flags as in the style rules.
    bool hasLine = false, hasCasing = false, hasFill = false, hasPoint = false;
    std::uint32_t line = 0, casing = 0, fill = 0, hatchColour = 0, point = 0;
    double lineWidth = 0, casingWidth = 0, pointSize = 0;
    int hatch = 0;
    std::vector<double> dash;
};

struct LegendOptions {
    std::optional<spatial::Box> area;  // none: the whole map
    std::string leaveOutType;          // UTF-8; subtypes of that type are left out
    double textPoints = 10.0;
    double dpi = 96.0;
};

// The entries in drawing order (roads and lines, then areas, then points).
std::vector<LegendEntry> legendEntries(Map& map, const LegendOptions& options);

// Draws the entries in columns inside `rect` (device pixels).
void drawLegend(Map& map, QPainter& painter, const QRectF& rect, const LegendOptions& options);

}  // namespace xgo::render
