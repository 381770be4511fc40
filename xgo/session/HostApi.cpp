// xgo.h entry points of the host interface: menus, mouse modes, progress,
// status, messages, add-on events, refreshes and host commands.
// No exception leaves these functions: each answers its failure value.

#include <cstring>

#include "platform/codepage/CodePage.h"
#include "xgo.h"
#include "xgo/engine/Api.h"
#include "xgo/session/Services.h"

using xgo::Services;
using xgo::api::guarded;

namespace {

// A null text becomes an empty wide string instead of being decoded; any other text is decoded
// from the ANSI code page.
std::wstring fromHost(const char* text) {
    return text ? plat::fromAnsi(text) : std::wstring();
}

// A map counts only when it is non-null and the services have a display for it, so the calls below
// reach view(map) only for a known map.
bool mapOk(XGOMAP map) {
    return map && Services::current().display(map) != nullptr;
}

}  // namespace

extern "C" {

XGOAPI int32_t XgoAddMenuItem(void* instance, const char* caption, int32_t anchor, int32_t id, int32_t flags) {
    return guarded<int32_t>(
        0, [&] { return Services::current().addMenuItem(instance, fromHost(caption), anchor, id, flags); });
}

XGOAPI int32_t XgoRegisterMouseMode(XGOMOUSEPROC proc, long kind) {
    return guarded<int32_t>(0, [&] { return Services::current().registerMouseMode(proc, kind); });
}

XGOAPI int32_t XgoGetMouseMode(void) {
    return guarded<int32_t>(0, [&] { return Services::current().mouseModes().current(); });
}

// The flags are ignored; the answer is 1 only when setMouseMode accepts the mode.
XGOAPI int XgoSetMouseMode(int32_t mode, long /*flags*/) {
    return guarded<int>(0, [&] { return Services::current().setMouseMode(mode) ? 1 : 0; });
}

// This is the last window point the mouse modes recorded; the map is only checked for existence,
// not compared with the one the cursor belongs to.
XGOAPI int XgoGetCursorPoint(XGOMAP map, XGOPOINT* windowPoint) {
    return guarded<int>(0, [&] {
        if (!windowPoint || !mapOk(map)) return 0;
        *windowPoint = Services::current().mouseModes().cursor;
        return 1;
    });
}

// In the exact branch a null x or y is skipped and the other is still written.
XGOAPI int XgoPointToMap(XGOMAP map, const XGOPOINT* windowPoint, int32_t* x, int32_t* y) {
    return guarded<int>(0, [&] {
        if (!windowPoint || !mapOk(map)) return 0;
        Services& s = Services::current();
        const xgo::MouseModes& m = s.mouseModes();
        // A scripted position is exact: answer it for the point it was given as.
        if (m.exactMapPosition && m.cursorMap == map && m.cursor.x == windowPoint->x && m.cursor.y == windowPoint->y) {
            if (x) *x = m.exactMapPosition->first;
            if (y) *y = m.exactMapPosition->second;
            return 1;
        }
        // In every other case the point goes through the map's view transform.
        s.view(map).toMap(*windowPoint, x, y);
        return 1;
    });
}

XGOAPI int XgoMapToScreen(XGOMAP map, const XGORECT* mapRect, XGORECT* windowRect) {
    return guarded<int>(0, [&] {
        if (!mapRect || !windowRect || !mapOk(map)) return 0;
        *windowRect = Services::current().view(map).toWindow(*mapRect);
        return 1;
    });
}

// The map is ignored: the progress display is session-wide, not per map.
XGOAPI int XgoProgressBegin(XGOMAP /*map*/, long total, const char* text, int cancellable) {
    return guarded<int>(
        0, [&] { return Services::current().progressBegin(total, fromHost(text), cancellable != 0) ? 1 : 0; });
}

// This answers 0 only when progressStep returns false, which is how a stop request reaches the
// add-on.
XGOAPI int XgoProgressStep(XGOMAP /*map*/, long step) {
    // A failure must not look like a stop request: answer 1 on internal errors.
    return guarded<int>(1, [&] { return Services::current().progressStep(step) ? 1 : 0; });
}

XGOAPI int XgoProgressEnd(XGOMAP /*map*/) {
    return guarded<int>(0, [&] {
        Services::current().progressEnd();
        return 1;
    });
}

// A null text is passed on as an empty narrow string; the ANSI bytes go through unchanged so the
// host can convert them itself.
XGOAPI int XgoSetStatusText(XGOMAP /*map*/, const char* text) {
    return guarded<int>(0, [&] {
        Services::current().setStatusTextFromAnsi(text ? text : "");
        return 1;
    });
}

XGOAPI int XgoShowMessage(XGOMAP /*map*/, const char* text) {
    return guarded<int>(0, [&] {
        Services::current().showMessage(fromHost(text));
        return 1;
    });
}

// A null name answers 0 without dispatching anything; otherwise the answer is whatever the
// add-on's event returns.
XGOAPI long XgoSendAddOnEvent(const char* name, long event, long param) {
    return guarded<long>(0, [&] {
        if (!name) return 0L;
        return Services::current().sendAddOnEvent(fromHost(name), event, param);
    });
}

XGOAPI int XgoUpdateInterface(void) {
    return guarded<int>(0, [&] {
        Services::current().updateInterface();
        return 1;
    });
}

// The command numbers are those HostHooks serves (50 for appearance, 60 for display tabs); 1 means
// runHostCommand reported success.
XGOAPI int XgoRunHostCommand(long command) {
    return guarded<int>(0, [&] { return Services::current().runHostCommand(command) ? 1 : 0; });
}

// This and the two refresh calls below differ only in which Services method runs; each answers 0
// for an unknown map.
XGOAPI int XgoRedrawMap(XGOMAP map) {
    return guarded<int>(0, [&] {
        if (!mapOk(map)) return 0;
        Services::current().redrawMap(map);
        return 1;
    });
}

XGOAPI int XgoUpdateMapView(XGOMAP map) {
    return guarded<int>(0, [&] {
        if (!mapOk(map)) return 0;
        Services::current().updateMapView(map);
        return 1;
    });
}

XGOAPI int XgoRedrawView(XGOMAP map) {
    return guarded<int>(0, [&] {
        if (!mapOk(map)) return 0;
        Services::current().redrawView(map);
        return 1;
    });
}

}  // extern "C"
