#pragma once
// How a map view maps stored coordinates to window pixels: a centre, a scale
// (stored units per pixel) and the window size. Window y grows downwards,
// map y upwards.

#include "xgo.h"

namespace xgo {

struct ViewTransform {
    double centreX = 0.0;  // stored coordinates
    double centreY = 0.0;
    double unitsPerPixel = 1.0;  // > 0
    int width = 1920;            // window size in pixels, > 0
    int height = 1080;

    // Nearest pixel of a map position (clamped to the 32-bit range).
    XGOPOINT toWindow(double x, double y) const;
    // Map position of a pixel centre, rounded to stored coordinates.
    void toMap(const XGOPOINT& p, int32_t* x, int32_t* y) const;
    // Window rectangle of a map rectangle, ordered (x1 <= x2, y1 <= y2).
    XGORECT toWindow(const XGORECT& mapRect) const;
    // Centres on `extent` and picks the scale that shows it whole with a small
    // margin. An empty or inverted extent keeps the scale and centres on it.
    void fit(const XGORECT& extent);
};

}  // namespace xgo
