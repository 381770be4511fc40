#pragma once
// Mouse modes: procedures add-ons register (XgoRegisterMouseMode) and the one
// that currently receives the mouse messages of the map view.
//
// Messages a mode receives (third argument of its procedure):
//   512 move, 513 left button down, 514 left button up, and the host notices
//   1124 the mode became current        1125 the view asks for the cursor
//   1126 the view lost the mouse        1127 double click
//   1128 the user cancelled the mode (Escape)
// Mode 0 is the host's own selection tool.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xgo.h"

namespace xgo {

enum MouseMessage : unsigned {
    kMouseMove = 512,
    kMouseDown = 513,
    kMouseUp = 514,
    kModeActivated = 1124,
    kModeSetCursor = 1125,
    kModeCaptureLost = 1126,
    kModeDoubleClick = 1127,
    kModeCancelled = 1128,
};

class MouseModes {
public:
    struct Mode {
        int32_t handle = 0;
        XGOMOUSEPROC proc = nullptr;
        long kind = 0;
        std::wstring owner;  // add-on that registered it
    };

    int32_t add(XGOMOUSEPROC proc, long kind, const std::wstring& owner);
    const Mode* find(int32_t handle) const;
    const std::vector<Mode>& modes() const { return modes_; }
    // Drops the modes of an add-on; the current one falls back to 0.
    void removeOwnedBy(const std::wstring& owner);

    int32_t current() const { return current_; }
    // False for an unknown handle. Answers whether the mode changed.
    bool setCurrent(int32_t handle, bool* changed = nullptr);

    // The last mouse position of the view: a window point, and the exact map
    // position when the host gave one (scripted drags are exact in stored units).
    XGOPOINT cursor{0, 0};
    XGOMAP cursorMap = nullptr;
    std::optional<std::pair<int32_t, int32_t>> exactMapPosition;
    bool buttonDown = false;
    XGOPOINT downPoint{0, 0};
    std::optional<std::pair<int32_t, int32_t>> downMapPosition;

private:
    std::vector<Mode> modes_;
    int32_t current_ = 0;
    int32_t nextHandle_ = 100;
};

}  // namespace xgo
