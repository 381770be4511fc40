// C entry points: session, maps, units, extent, update and bulk brackets.
#include <cmath>
#include <cstring>

#include "xgo/controls/HostControls.h"
#include "xgo/engine/Api.h"
#include "xgo/engine/Units.h"
#include "xgo/layout/LayoutDocument.h"
#include "xgo/session/StyleRules.h"
#include "xgo/session/DrawLayerDocument.h"
#include "xgo_host.h"

using namespace xgo;
using namespace xgo::api;

extern "C" {

// ---- Host side -------------------------------------------------------------

int XgoSessionCreate(void) {
    return guarded(0, [] {
        // Only one session at a time: a second create answers 0 and leaves the existing session
        // and its registrations as they are.
        if (Session::get()) return 0;
        Session::create();
        // Add-on dialogs place the host's controls by class name.
        controls::registerHostControls();
        // Map documents keep the print layouts.
        layout::registerLayoutDocumentSection();
        // ... and the style rules.
        xgo::registerStyleRulesDocumentSection();
        // ... and the subtypes' draw layers.
        registerDrawLayerDocumentSection();
        return 1;
    });
}

void XgoSessionDestroy(void) {
    // Destroy answers nothing, so the lambda returns a dummy 0 only to let guarded() keep any
    // exception from crossing the C boundary.
    guarded(0, [] {
        Session::destroy();
        return 0;
    });
}

int XgoSessionExists(void) {
    return guarded(0, [] { return Session::get() ? 1 : 0; });
}

XGOMAP XgoHostNewMap(const char* name) {
    return guarded<XGOMAP>(nullptr, [&] {
        Session* s = Session::get();
        // A null name makes a map with an empty name.
        return s ? s->newMap(name ? name : "").handle() : nullptr;
    });
}

int XgoHostCloseMap(XGOMAP map) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        // Session::get() is not checked again: mapOf resolves a handle only through an existing
        // session.
        return m && Session::get()->closeMap(*m) ? 1 : 0;
    });
}

int XgoHostSetCurrentMap(XGOMAP map) {
    return guarded(0, [&] {
        Session* s = Session::get();
        if (!s) return 0;
        // A null handle clears the current map and succeeds; a non-null handle that does not
        // resolve fails and leaves the current map as it was.
        if (!map) {
            s->setCurrentMap(nullptr);
            return 1;
        }
        Map* m = s->map(map);
        if (!m) return 0;
        s->setCurrentMap(m);
        return 1;
    });
}

long XgoHostGetMapCount(void) {
    return guarded(0L, [] {
        Session* s = Session::get();
        return s ? long(s->maps().size()) : 0L;
    });
}

XGOMAP XgoHostGetMapAt(long index) {
    return guarded<XGOMAP>(nullptr, [&]() -> XGOMAP {
        Session* s = Session::get();
        // 1-based: index 1 is maps()[0].
        if (!s || index < 1 || std::size_t(index) > s->maps().size()) return nullptr;
        return s->maps()[std::size_t(index) - 1]->handle();
    });
}

long XgoHostGetMapName(XGOMAP map, char* buffer, long size) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        if (!m) return -1L;
        // The answer is the full byte length even when the buffer cut the name: for "Rues" and
        // size 3 the buffer gets "Ru" and the answer is 4, so an answer of size or more tells the
        // caller to retry with answer + 1 bytes.
        return copyUtf8(m->name(), buffer, size);
    });
}

int XgoHostSetMapUnit(XGOMAP map, long unitCode) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !unitByCode(int(unitCode))) return 0;
        m->setUnitCode(int(unitCode));
        return 1;
    });
}

int XgoHostSetMapPrecision(XGOMAP map, long precision) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        // Precision is taken from 0 to 9 inclusive; anything else leaves the map unchanged.
        if (!m || precision < 0 || precision > 9) return 0;
        m->setPrecision(int(precision));
        return 1;
    });
}

int XgoHostSetMapExtent(XGOMAP map, const XGORECT* extent) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !extent) return 0;
        // Corners are put in order, so an extent given as (10, 50)-(0, 20) is stored as (0,
        // 20)-(10, 50).
        m->setDeclaredExtent({std::min(extent->x1, extent->x2), std::min(extent->y1, extent->y2),
                              std::max(extent->x1, extent->x2), std::max(extent->y1, extent->y2)});
        return 1;
    });
}

int XgoHostSelectObject(XGOMAP map, XGOOBJECT* object, int selected) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        auto i = objectOf(*m, object);
        return i && m->select(*i, selected != 0) ? 1 : 0;
    });
}

long XgoHostGetObjectCount(XGOMAP map) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        // Counts live objects only; deleted slots are left out.
        return m ? long(m->liveObjectCount()) : 0L;
    });
}

XGOOBJECT* XgoHostGetObjectAt(XGOMAP map, long index) {
    return guarded<XGOOBJECT*>(nullptr, [&]() -> XGOOBJECT* {
        Map* m = mapOf(map);
        if (!m || index < 1) return nullptr;
        // Walks the slots: host applications use this for small maps and tests.
        long seen = 0;
        // Positions are 1-based among live objects: with slot 0 live, slot 1 deleted and slot 2
        // live, index 2 answers slot 2; an index past the live count walks every slot and answers
        // null.
        for (std::uint32_t i = 0; i < m->objectSlots(); ++i) {
            if (m->isLive(i) && ++seen == index) return m->handleOf(i);
        }
        return nullptr;
    });
}

long XgoHostGetObjectId(XGOMAP map, XGOOBJECT* object) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        if (!m) return 0L;
        auto i = objectOf(*m, object);
        return i ? long(m->identifier(*i)) : 0L;
    });
}

int XgoHostGetObjectVisible(XGOMAP map, XGOOBJECT* object) {
    // -1 on failure keeps it apart from 0, a resolved object that is not visible.
    return guarded(-1, [&] {
        Map* m = mapOf(map);
        if (!m) return -1;
        auto i = objectOf(*m, object);
        return i ? (m->objectVisible(*i) ? 1 : 0) : -1;
    });
}

// ---- Add-on side -------------------------------------------------------------

XGOMAP XgoGetCurrentMap(void) {
    return guarded<XGOMAP>(nullptr, [] {
        Session* s = Session::get();
        return s && s->currentMap() ? s->currentMap()->handle() : nullptr;
    });
}

long XgoGetMapPrecision(XGOMAP map) {
    return guarded(-1L, [&] {
        Map* m = mapOf(map);
        // -1 on failure, as 0 is a valid precision; the unit code answers 0 instead.
        return m ? long(m->precision()) : -1L;
    });
}

long XgoGetMapUnit(XGOMAP map) {
    return guarded(0L, [&] {
        Map* m = mapOf(map);
        return m ? long(m->unitCode()) : 0L;
    });
}

long XgoGetUnitCode(const char* symbol) {
    return guarded(0L, [&] {
        const Unit* u = symbol ? unitBySymbol(symbol) : nullptr;
        return u ? long(u->code) : 0L;
    });
}

int XgoGetUnitInfo(long unitCode, XGOUNITINFO* info) {
    return guarded(0, [&] {
        const Unit* u = unitByCode(int(unitCode));
        if (!u || !info) return 0;
        // Zeroed first: strncpy stops at size - 1 characters without writing a NUL when the symbol
        // is longer, and the zeroed last byte keeps the symbol terminated.
        std::memset(info, 0, sizeof *info);
        info->code = u->code;
        std::strncpy(info->symbol, u->symbol, sizeof info->symbol - 1);
        // The UTF-8 name is written as ANSI and cut to the buffer, NUL included.
        copyAnsi(u->name, info->name, long(sizeof info->name));
        info->factor = u->factor;
        return 1;
    });
}

int XgoGetMapExtent(XGOMAP map, XGORECT* extent) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m || !extent) return 0;
        Box b = m->extent();
        *extent = {b.x1, b.y1, b.x2, b.y2};
        return 1;
    });
}

int XgoBeginUpdate(XGOMAP map) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        m->beginUpdate();
        return 1;
    });
}

int XgoEndUpdate(XGOMAP map) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        // endUpdate's own answer is passed on as 1 or 0, while XgoBeginUpdate succeeds for any
        // resolved map.
        return m && m->endUpdate() ? 1 : 0;
    });
}

int XgoSetBulkCreation(XGOMAP map, long phase) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        // Phase 0 opens a mass creation; phase 1 only announces its end, which
        // XgoEndBulkCreation completes.
        if (phase == 0) m->beginBulk();
        // Every other phase is accepted and changes nothing.
        return 1;
    });
}

int XgoEndBulkCreation(XGOMAP map) {
    return guarded(0, [&] {
        Map* m = mapOf(map);
        if (!m) return 0;
        m->endBulk();
        return 1;
    });
}

}  // extern "C"
