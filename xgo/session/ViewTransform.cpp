/*
 * Converts between stored map coordinates and window pixels around a centre and a scale, and fits
 * the view to an extent. Window y is flipped about the middle row of the window, and every result
 * is rounded and clamped to 32 bits.
 */
#include "xgo/session/ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace xgo {
namespace {

int32_t clampToInt32(double v) {
    // NaN or infinity, for instance from a huge coordinate over a tiny scale, gives 0.
    if (!std::isfinite(v)) return 0;
    const double lo = static_cast<double>(std::numeric_limits<int32_t>::min());
    const double hi = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::llround(std::clamp(v, lo, hi)));
}

}  // namespace

XGOPOINT ViewTransform::toWindow(double x, double y) const {
    // A non-positive scale is read as one unit per pixel.
    const double upp = unitsPerPixel > 0 ? unitsPerPixel : 1.0;
    XGOPOINT p;
    // With width 1920, centre 0 and 2 units per pixel, x = 100 lands at 960 + 50 = 1010.
    p.x = clampToInt32(width / 2.0 + (x - centreX) / upp);
    p.y = clampToInt32(height / 2.0 - (y - centreY) / upp);
    return p;
}

void ViewTransform::toMap(const XGOPOINT& p, int32_t* x, int32_t* y) const {
    const double upp = unitsPerPixel > 0 ? unitsPerPixel : 1.0;
    if (x) *x = clampToInt32(centreX + (p.x - width / 2.0) * upp);
    if (y) *y = clampToInt32(centreY - (p.y - height / 2.0) * upp);
}

XGORECT ViewTransform::toWindow(const XGORECT& r) const {
    const XGOPOINT a = toWindow(r.x1, r.y1);
    const XGOPOINT b = toWindow(r.x2, r.y2);
    // Reordered because y flips: the map rectangle's lower y becomes the larger window y.
    return XGORECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ViewTransform::fit(const XGORECT& extent) {
    if (extent.x1 > extent.x2 || extent.y1 > extent.y2) return;
    centreX = (static_cast<double>(extent.x1) + extent.x2) / 2.0;
    centreY = (static_cast<double>(extent.y1) + extent.y2) / 2.0;
    const double w = static_cast<double>(extent.x2) - extent.x1;
    const double h = static_cast<double>(extent.y2) - extent.y1;
    // A single point only recentres and keeps the scale.
    if (w <= 0 && h <= 0) return;
    const double margin = 1.05;
    // The tighter axis decides: 10000 × 2000 units in 1920 × 1080 pixels gives max(5.21, 1.85) ×
    // 1.05 ≈ 5.47 units per pixel.
    const double upp = std::max(w / std::max(width, 1), h / std::max(height, 1)) * margin;
    if (upp > 0 && std::isfinite(upp)) unitsPerPixel = upp;
}

}  // namespace xgo
