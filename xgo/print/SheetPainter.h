// Draws one sheet of a print layout with a Qt painter: text blocks, map
// blocks (the map as the host shows it now, through the renderer), pictures,
// rectangles, lines, scale bars and north arrows, in the layout's order.
// The painter's units are device pixels at `dpi`; the sheet starts at (0, 0).
#pragma once

#include <QSizeF>

#include "xgo/layout/Layout.h"

class QPainter;

namespace xgo {
class Map;
}

namespace xgo::print {

// Sheet size in device pixels at `dpi`.
QSizeF sheetPixels(const layout::Layout& layout, double dpi);

void paintSheet(Map& map, const layout::Layout& layout, QPainter& painter, double dpi);

}  // namespace xgo::print
