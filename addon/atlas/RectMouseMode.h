#pragma once
// The rectangle mouse mode (registered at host start-up, armed by command
// 1312 and by the wizard): the user drags a rectangle, shown as a rubber
// band; on release the add-on asks the host to send it event 0x8085.
#include <xgo.h>

#include <array>
#include <cstdint>

// Host messages the procedure reacts to.
enum : unsigned {
    kRectMouseMove = 512,
    kRectMouseDown = 513,
    kRectMouseUp = 514,
    kRectModeActivated = 1124,
    kRectModeSetCursor = 1125,
    kRectModeCaptureLost = 1126,
    kRectModeCancelled = 1128,
};

// What the mode keeps while the add-on is loaded.
struct RectangleModeState {
    int32_t mode = 0;                         // the mode's number, registered at host start-up
    int32_t savedMode = 0;                    // the host's mode, put back at the end of a drag
    std::array<int32_t, 4> drawnRectangle{};  // x1, y1, x2, y2, map coordinates
};
RectangleModeState& RectangleMode();

// Saves the host's mouse mode and makes the rectangle mode current.
void ArmRectangleMouseMode();

// The rubber band: four bands two pixels wide centred on the edges of the
// rectangle in window coordinates. Drawn by inversion, so drawing it twice
// erases it; `Shown` tells whether it is on the view now.
struct RubberBand {
    bool shown = false;
    XGORECT window{};  // window rectangle last inverted
    std::array<XGORECT, 4> bands{};
    int inversions = 0;
};
const RubberBand& CurrentRubberBand();
// Whether a drag is under way (the button is held).
bool IsRectangleDragging();
// Forgets the drag and the rubber band (a fresh load of the add-on).
void ResetRectangleMouseMode();
