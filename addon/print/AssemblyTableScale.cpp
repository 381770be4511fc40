#include "addon/print/AssemblyTableScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void WidenAtlasExtent(AtlasExtent& e, const XGORECT& box) {
    if (!e.hasPage) {
        e = {box.x1, box.y1, box.x2, box.y2, true};
        return;
    }
    e.x1 = std::min(e.x1, box.x1);
    e.y1 = std::min(e.y1, box.y1);
    e.x2 = std::max(e.x2, box.x2);
    e.y2 = std::max(e.y2, box.y2);
}

extern "C" int EnumObjetCalculExtend(XGOOBJECT* object, long data) {
    if (!data) return 1;
    XGORECT box{};
    if (XgoGetObjectBox(XgoGetCurrentMap(), object, &box.x1, &box.y1, &box.x2, &box.y2))
        WidenAtlasExtent(*reinterpret_cast<AtlasExtent*>(data), box);
    return 1;
}

std::array<int32_t, 2> AtlasExtentCentre(const AtlasExtent& e) {
    return {static_cast<int32_t>((int64_t{e.x1} + e.x2) / 2), static_cast<int32_t>((int64_t{e.y1} + e.y2) / 2)};
}

std::optional<double> AssemblyTableScale(const AtlasExtent& e, const AssemblyScaleInputs& in) {
    if (in.screen.widthPx <= 0 || in.screen.heightPx <= 0 || in.mapFactor <= 0 || in.precision < 0) return std::nullopt;
    // Block size in millimetres on the screen the layout view is shown on.
    const double w =
        std::trunc(double(int64_t{in.blockPixels[2]} - in.blockPixels[0]) * in.screen.widthMm / in.screen.widthPx);
    const double h =
        std::trunc(double(int64_t{in.blockPixels[3]} - in.blockPixels[1]) * in.screen.heightMm / in.screen.heightPx);
    // Map units per millimetre, not truncated (0.01 on a decimetre map).
    const double f = in.mmFactor / in.mapFactor;
    const double p = std::pow(10.0, double(in.precision));
    if (!(w > 0) || !(h > 0) || !(f > 0) || !std::isfinite(p)) return std::nullopt;
    const double W = std::fabs(double(int64_t{e.x1} - e.x2)) / p;  // map units
    const double H = std::fabs(double(int64_t{e.y1} - e.y2)) / p;
    // The side that needs the smaller scale decides, so the whole extent fits.
    const double denominator = std::max(W / (f * w), H / (f * h));
    if (!(denominator > 0) || !std::isfinite(denominator)) return std::nullopt;
    return 1.0 / denominator;
}
