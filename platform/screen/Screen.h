#pragma once
// Metrics of the default display, as the Windows device capabilities give
// them (HORZSIZE/VERTSIZE in millimetres, HORZRES/VERTRES in pixels).
//
// Where they come from, first match wins: an override set by the program,
// $ATLAS_SCREEN_PX ("1920x1080") with $ATLAS_SCREEN_MM ("508x286"), a
// provider installed by a desktop backend (the real screen), and finally the
// fixed defaults 1920x1080 px / 508x286 mm (a 23-inch 96 dpi screen), used
// when there is no display.
#include <functional>
#include <optional>

#include "platform/PlatformApi.h"

namespace plat {

struct PLAT_API ScreenMetrics {
    int widthPx = 1920;
    int heightPx = 1080;
    int widthMm = 508;
    int heightMm = 286;
    bool operator==(const ScreenMetrics&) const = default;
};

PLAT_API ScreenMetrics defaultScreenMetrics();
PLAT_API ScreenMetrics screenMetrics();

// Values below 1 are refused (false) and change nothing.
PLAT_API bool setScreenMetricsOverride(const ScreenMetrics& metrics);
PLAT_API void clearScreenMetricsOverride();

// A desktop backend reports the real screen (nothing when it has none).
using ScreenMetricsProvider = std::function<std::optional<ScreenMetrics>()>;
PLAT_API void setScreenMetricsProvider(ScreenMetricsProvider provider);

}  // namespace plat
