/*
 * Lets the user drag a rectangle on the map and keeps it in map units in the shared
 * RectangleModeState. ArmRectangleMouseMode saves the current mouse mode and switches to this one,
 * and the host then sends its messages to RectMouseModeProc. Button down starts a drag and sets up
 * the rubber band, and each move refreshes the band. Button up or cancel erases the band, restores
 * the saved mode and shows the wizard again. Drag state sits in a function-local static, and on
 * button up a selected object's box replaces the dragged rectangle.
 */
#include "addon/atlas/RectMouseMode.h"

#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/CWizardAtlas.h"
#include "addon/base/AddOnEvents.h"

#include <algorithm>
#include <cmath>

namespace {

struct DragState {
    bool dragging = false;
    RubberBand band;
};

// A function-local static, so there is one DragState for the whole process;
// ResetRectangleMouseMode replaces it.
DragState& Drag() {
    static DragState state;
    return state;
}

RectangleModeState g_mode;

// Mouse position in map coordinates (map units: the shell's rectangle is in
// map units, the host answers stored coordinates).
bool MousePosition(XGOMAP map, int32_t& x, int32_t& y) {
    XGOPOINT point{};
    if (!XgoGetCursorPoint(map, &point)) return false;
    int32_t sx = 0, sy = 0;
    if (!XgoPointToMap(map, &point, &sx, &sy)) return false;
    // Stored coordinates carry 10^precision. For example, precision 2 turns stored 123456 into
    // 1234, truncated toward zero.
    const double scale = std::pow(10.0, static_cast<double>(XgoGetMapPrecision(map)));
    x = static_cast<int32_t>(sx / scale);
    y = static_cast<int32_t>(sy / scale);
    return true;
}

// Inverts the rubber band of the shell's rectangle: draws it when hidden,
// erases it when shown.
void InvertRubberBand(XGOMAP map) {
    RubberBand& band = Drag().band;
    // Band rectangles are recomputed only when going from hidden to shown. Erasing reuses the ones
    // already stored, so the same strips are inverted back.
    if (!band.shown) {
        const auto& r = RectangleMode().drawnRectangle;
        const double scale = std::pow(10.0, static_cast<double>(XgoGetMapPrecision(map)));
        XGORECT mapRect{static_cast<int32_t>(r[0] * scale), static_cast<int32_t>(r[1] * scale),
                        static_cast<int32_t>(r[2] * scale), static_cast<int32_t>(r[3] * scale)};
        XGORECT w{};
        // If the screen conversion fails, `shown` and the counter stay unchanged.
        if (!XgoMapToScreen(map, &mapRect, &w)) return;
        band.window = w;
        const int32_t left = std::min(w.x1, w.x2), right = std::max(w.x1, w.x2);
        const int32_t top = std::min(w.y1, w.y2), bottom = std::max(w.y1, w.y2);
        // Four strips two pixels thick, one each for the top, bottom, left and right edges. Each
        // strip reaches one pixel past the corners.
        band.bands = {
            XGORECT{left - 1, top - 1, right + 1, top + 1}, XGORECT{left - 1, bottom - 1, right + 1, bottom + 1},
            XGORECT{left - 1, top - 1, left + 1, bottom + 1}, XGORECT{right - 1, top - 1, right + 1, bottom + 1}};
    }
    band.shown = !band.shown;
    ++band.inversions;
}

void EraseRubberBand(XGOMAP map) {
    // Does nothing while the band is hidden, so erasing twice is harmless.
    if (Drag().band.shown) InvertRubberBand(map);
}

}  // namespace

RectangleModeState& RectangleMode() {
    return g_mode;
}

void ArmRectangleMouseMode() {
    g_mode.savedMode = XgoGetMouseMode();
    XgoSetMouseMode(g_mode.mode, 0);
}

const RubberBand& CurrentRubberBand() {
    return Drag().band;
}
bool IsRectangleDragging() {
    return Drag().dragging;
}
void ResetRectangleMouseMode() {
    Drag() = DragState{};
}

// Always returns 1, and every exception is swallowed before the return.
extern "C" int RectMouseModeProc(XGOMAP map, void* /*window*/, unsigned int message) {
    RectangleModeState& state = g_mode;
    DragState& drag = Drag();
    try {
        switch (message) {
            case kRectMouseDown: {
                int32_t x = 0, y = 0;
                if (!MousePosition(map, x, y)) break;
                drag.dragging = true;
                // The drag starts as a zero-size rectangle at the pressed point.
                state.drawnRectangle = {x, y, x, y};
                // Forcing `shown` to false makes the next inversion compute a fresh band instead
                // of erasing a stale one.
                drag.band.shown = false;
                InvertRubberBand(map);
                break;
            }
            case kRectMouseMove: {
                if (!drag.dragging) break;
                int32_t x = 0, y = 0;
                if (!MousePosition(map, x, y)) break;
                EraseRubberBand(map);
                state.drawnRectangle[2] = x;
                state.drawnRectangle[3] = y;
                InvertRubberBand(map);
                break;
            }
            case kRectMouseUp: {
                // Handled even when no drag is under way. The rectangle keeps its last corner if
                // the cursor position cannot be read.
                EraseRubberBand(map);
                int32_t x = 0, y = 0;
                if (MousePosition(map, x, y)) {
                    state.drawnRectangle[2] = x;
                    state.drawnRectangle[3] = y;
                }
                XgoSetMouseMode(state.savedMode, 0);
                drag.dragging = false;
                // A selected object gives its box as the extent; without one the
                // dragged rectangle stays.
                if (XGOOBJECT* selected = XgoGetSelectedObject(map, 1)) {
                    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    // The selected object's stored box is converted to map units the same way as
                    // the cursor position.
                    if (XgoGetObjectBox(map, selected, &x1, &y1, &x2, &y2)) {
                        const double scale = std::pow(10.0, static_cast<double>(XgoGetMapPrecision(map)));
                        state.drawnRectangle = {static_cast<int32_t>(x1 / scale), static_cast<int32_t>(y1 / scale),
                                                static_cast<int32_t>(x2 / scale), static_cast<int32_t>(y2 / scale)};
                    }
                }
                if (CWIZARD_ATLAS* wizard = WizardWindow()) WizardShowAgain(wizard);
                // The wizard is shown again before the rectangle-drawn event is sent.
                XgoSendAddOnEvent(kAddOnSection, kEventRectangleDrawn, 0);
                break;
            }
            case kRectModeActivated:
            case kRectModeSetCursor:
                break;  // the host shows its cross cursor for this mode
            // Losing capture ends the drag only. The band and the mouse mode stay as they are.
            case kRectModeCaptureLost:
                drag.dragging = false;
                break;
            case kRectModeCancelled:
                EraseRubberBand(map);
                XgoSetMouseMode(state.savedMode, 0);
                drag.dragging = false;
                // The wizard hidden for the drawing comes back with what was typed.
                if (CWIZARD_ATLAS* wizard = WizardWindow()) WizardShowAgain(wizard);
                break;
            default:
                break;
        }
    } catch (...) {
        // Nothing may cross into the host.
    }
    return 1;
}
