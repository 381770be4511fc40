// Draws a region of a map with a Qt painter, as the host shows it: subtype
// and object visibility, the subtype styles of a view at a level (colours,
// pattern, widths; an object's own style first), text objects, and the
// label layers (the chosen field written at each visible object). Labels
// that would overlap an earlier one are left out.
//
// Order: draw layer by layer from 0 up (the display state's, per subtype);
// within a layer surfaces, line casings, lines, points, texts, labels; each
// in schema order, objects in creation order. Widths are tenths of a
// millimetre at the output's resolution.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

#include <cstddef>
#include <string>

#include "xgo/spatial/BoxTree.h"

class QPainter;

namespace xgo {
class Map;
}

namespace xgo::render {

struct RenderOptions {
    spatial::Box region;  // stored coordinates
    // Output size: given in pixels, or from a scale 1/scaleDenominator at
    // `dpi` (one of width/height may be 0: taken from the region's shape).
    int width = 0;
    int height = 0;
    double scaleDenominator = 0.0;
    double dpi = 96.0;
    long view = 0;   // 0 = the map's current view
    long level = 0;  // 1-12; 0 = from the scale drawn
    bool labels = true;
    // 0-1: the base map (draw layer 0) is paled toward white by this much
    // before the layers above it are drawn (an overview under page frames).
    double baseFade = 0;
    // The highest draw layer drawn (-1: all): 0 shows the base map alone.
    int topLayer = -1;
    QColor background = Qt::white;
};

struct RenderStats {
    std::size_t objectsDrawn = 0;
    std::size_t labelsDrawn = 0;
    std::size_t labelsHidden = 0;  // overlapping an earlier label
};

// Largest image side accepted (pixels).
inline constexpr int kMaxImageSide = 20000;

// Pixel size of the output; throws std::invalid_argument for an empty
// region, a size that cannot be derived or one above kMaxImageSide.
QSize outputSize(const Map& map, const RenderOptions& options);

// Level 1 (largest scales) to 12 (smallest) for a scale denominator.
long levelForScale(double denominator);

// Draws into `target` (device pixels of the painter).
RenderStats renderMap(Map& map, QPainter& painter, const QRectF& target, const RenderOptions& options);

// A new image of outputSize().
QImage renderImage(Map& map, const RenderOptions& options, RenderStats* stats = nullptr);

// Writes a PNG snapshot; throws std::runtime_error when it cannot be written.
RenderStats writeSnapshot(Map& map, const RenderOptions& options, const std::string& pngPath);

}  // namespace xgo::render
