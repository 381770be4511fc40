// xgo.h entry points of the display state: subtype visibility, views,
// styles, label layers and display tabs.
// No exception leaves these functions: each answers its failure value.

#include <cstring>
#include <string>

#include "platform/codepage/CodePage.h"
#include "xgo.h"
#include "xgo_host.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Api.h"
#include "xgo/session/Services.h"

using xgo::MapDisplay;
using xgo::Services;
using xgo::Style;
using xgo::StyleSlot;
using xgo::SubtypeRef;
using xgo::api::guarded;

namespace {

// Every entry point below treats a null display as failure and answers its own failure value
// without touching anything else.
MapDisplay* displayOf(XGOMAP map) {
    return Services::current().display(map);
}

// Callers treat a null slot as a style handle they cannot use and answer 0 or the zero value.
StyleSlot* styleOf(XGOSTYLE style) {
    return Services::current().checkStyle(style);
}

// Names from the add-on are ANSI; the schema keeps UTF-8.
std::string schemaName(const char* ansi) {
    // Lookups such as typeByName compare against schema names, so ANSI input must be converted
    // first or non-ASCII names never match.
    return plat::ansiToUtf8(ansi);
}

// Reads one field through a pointer to member, so each getter is one line. A bad handle answers
// the field's zero value, not the Style default: XgoGetStyleWidth1 on a bad handle gives 0, not 1.
template <class T>
T getStyleValue(XGOSTYLE style, T Style::*member) {
    return guarded<T>(T{}, [&] {
        StyleSlot* slot = styleOf(style);
        return slot ? slot->style.*member : T{};
    });
}

// Writes into the host-owned slot in place, so the change is the subtype's base style in the
// slot's view at once. Values are stored as given, with no range check; the answer is 1, or 0 for
// a bad handle.
template <class T>
int setStyleValue(XGOSTYLE style, T Style::*member, T value) {
    return guarded<int>(0, [&] {
        StyleSlot* slot = styleOf(style);
        if (!slot) return 0;
        slot->style.*member = value;
        return 1;
    });
}

}  // namespace

extern "C" {

// Answers -1 for an unknown map or subtype, so the caller can tell an absent subtype from a hidden
// one (0).
XGOAPI int XgoGetSubtypeVisible(XGOMAP map, short type, short subtype) {
    return guarded<int>(-1, [&] {
        MapDisplay* d = displayOf(map);
        if (!d || !d->subtypeExists({type, subtype})) return -1;
        return d->subtypeVisible({type, subtype}) ? 1 : 0;
    });
}

// setSubtypeVisible already answers false for an absent subtype, so no separate existence check is
// needed.
XGOAPI int XgoSetSubtypeVisible(XGOMAP map, short type, short subtype, int visible) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        return d && d->setSubtypeVisible({type, subtype}, visible != 0) ? 1 : 0;
    });
}

// -1 marks an unknown map or subtype; an existing subtype with no draw layer set answers 0.
XGOAPI long XgoGetSubtypeDrawLayer(XGOMAP map, short type, short subtype) {
    return guarded<long>(-1, [&] {
        MapDisplay* d = displayOf(map);
        return d && d->subtypeExists({type, subtype}) ? long{d->subtypeDrawLayer({type, subtype})} : -1L;
    });
}

// The range is checked while the value is still a long, before narrowing to int.
// setSubtypeDrawLayer also refuses virtual subtypes, so a label layer's subtype cannot be moved.
XGOAPI int XgoSetSubtypeDrawLayer(XGOMAP map, short type, short subtype, long layer) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        if (!d || layer < 0 || layer > XGO_MAX_DRAW_LAYER) return 0;
        return d->setSubtypeDrawLayer({type, subtype}, int(layer)) ? 1 : 0;
    });
}

// A pointer that is not a live object of this map gives no index, and the call answers 0.
XGOAPI int XgoSetObjectVisible(XGOMAP map, XGOOBJECT* object, int visible) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        const auto index = d ? d->map().liveIndex(object) : std::nullopt;
        if (!index) return 0;
        d->map().setObjectVisible(*index, visible != 0);
        return 1;
    });
}

// Views are numbered from 1, so 0 marks an unknown map.
XGOAPI long XgoGetCurrentView(XGOMAP map) {
    return guarded<long>(0, [&] {
        MapDisplay* d = displayOf(map);
        return d ? d->currentView() : 0L;
    });
}

// The handle is the address of the host-owned StyleSlot, created on first use. It is null for a
// view outside 1..viewCount, so a view must have been made current once before its styles can be
// fetched.
XGOAPI XGOSTYLE XgoGetSubtypeStyle(XGOMAP map, long view, short type, short subtype) {
    return guarded<XGOSTYLE>(nullptr, [&]() -> XGOSTYLE {
        MapDisplay* d = displayOf(map);
        if (!d || !d->subtypeExists({type, subtype})) return nullptr;
        return reinterpret_cast<XGOSTYLE>(d->styleSlot(view, {type, subtype}));
    });
}

// The getters and setters below differ only in the Style member they pass to the two templates
// above.
XGOAPI int32_t XgoGetStyleColor1(XGOSTYLE style) {
    return getStyleValue(style, &Style::colour1);
}
XGOAPI int32_t XgoGetStyleColor2(XGOSTYLE style) {
    return getStyleValue(style, &Style::colour2);
}
XGOAPI int32_t XgoGetStyleColor3(XGOSTYLE style) {
    return getStyleValue(style, &Style::colour3);
}
XGOAPI int32_t XgoGetStylePattern(XGOSTYLE style) {
    return getStyleValue(style, &Style::pattern);
}
XGOAPI uint16_t XgoGetStyleWidth1(XGOSTYLE style) {
    return getStyleValue(style, &Style::width1);
}
XGOAPI uint16_t XgoGetStyleWidth2(XGOSTYLE style) {
    return getStyleValue(style, &Style::width2);
}
XGOAPI int XgoSetStyleColor1(XGOSTYLE style, int32_t value) {
    return setStyleValue(style, &Style::colour1, value);
}
XGOAPI int XgoSetStyleColor2(XGOSTYLE style, int32_t value) {
    return setStyleValue(style, &Style::colour2, value);
}
XGOAPI int XgoSetStyleColor3(XGOSTYLE style, int32_t value) {
    return setStyleValue(style, &Style::colour3, value);
}
XGOAPI int XgoSetStylePattern(XGOSTYLE style, int32_t value) {
    return setStyleValue(style, &Style::pattern, value);
}
XGOAPI int XgoSetStyleWidth1(XGOSTYLE style, uint16_t value) {
    return setStyleValue(style, &Style::width1, value);
}
XGOAPI int XgoSetStyleWidth2(XGOSTYLE style, uint16_t value) {
    return setStyleValue(style, &Style::width2, value);
}

// The slot must belong to this map. Its own view is used, not the current view, and a level
// outside 1..12 fails. The level receives a copy, so later changes through the handle do not reach
// it.
XGOAPI int XgoApplyStyleToLevel(XGOMAP map, XGOSTYLE style, short type, short subtype, long level) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        StyleSlot* slot = styleOf(style);
        if (!d || !slot || slot->map != map || !d->subtypeExists({type, subtype})) return 0;
        return d->setLevelStyle(slot->view, {type, subtype}, level, slot->style) ? 1 : 0;
    });
}

// The object receives a copy of the slot's current values. drawStyle then prefers it to every
// subtype style of every view and level.
XGOAPI int XgoApplyStyleToObject(XGOMAP map, XGOOBJECT* object, XGOSTYLE style) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        StyleSlot* slot = styleOf(style);
        if (!d || !slot || slot->map != map || !d->map().liveIndex(object)) return 0;
        d->setObjectStyle(object, slot->style);
        return 1;
    });
}

// flags must carry the label bit (16), the only kind of virtual layer. layerType names the type
// that receives the layer's virtual subtype. The answer is null when the labelled subtype is
// absent or virtual, or the type is absent.
XGOAPI XGOLAYER XgoCreateVirtualLayer(XGOMAP map, short type, short subtype, short layerType, long flags) {
    return guarded<XGOLAYER>(nullptr, [&]() -> XGOLAYER {
        MapDisplay* d = displayOf(map);
        if (!d || !(flags & xgo::kLabelLayerFlags)) return nullptr;
        return reinterpret_cast<XGOLAYER>(d->createLayer({type, subtype}, layerType, flags));
    });
}

// Both properties take exactly 4 bytes, read with memcpy so value needs no alignment. Height is
// accepted from 0 to 1000 tenths of a millimetre. Any other property number answers 0.
XGOAPI int XgoSetLayerProperty(XGOLAYER layer, long property, long size, const void* value) {
    return guarded<int>(0, [&] {
        xgo::LabelLayer* l = Services::current().checkLayer(layer);
        if (!l || size != 4 || !value) return 0;
        if (property == xgo::kLayerPropertyHeight) {
            int32_t height = 0;
            std::memcpy(&height, value, sizeof height);
            if (height < 0 || height > 1000) return 0;
            l->height = height;
            return 1;
        }
        if (property != xgo::kLayerPropertyField) return 0;
        int32_t field = 0;
        std::memcpy(&field, value, sizeof field);
        // Only a field the subtype answers can be shown.
        if (field == 0 || XgoGetFieldType(l->map, l->subtype.type, l->subtype.subtype, field) == 0) return 0;
        l->field = field;
        return 1;
    });
}

// Answers the layer's own virtual subtype, not the labelled one; a null out pointer is skipped.
XGOAPI int XgoGetLayerTypeSubtype(XGOLAYER layer, short* type, short* subtype) {
    return guarded<int>(0, [&] {
        xgo::LabelLayer* l = Services::current().checkLayer(layer);
        if (!l) return 0;
        if (type) *type = l->own.type;
        if (subtype) *subtype = l->own.subtype;
        return 1;
    });
}

// The type and subtype names must name a layer's virtual subtype, which layerOf maps back to its
// layer. The layer name itself is stored unconverted, as ANSI. Naming fails when another layer on
// a different labelled subtype holds the name.
XGOAPI int XgoNameVirtualLayer(XGOMAP map, const char* typeName, const char* subtypeName, const char* layerName) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        if (!d || !typeName || !subtypeName || !layerName) return 0;
        const xgo::Schema& schema = d->map().schema();
        const xgo::Type* t = schema.typeByName(schemaName(typeName));
        const xgo::Subtype* s = t ? schema.subtypeByName(t->number, schemaName(subtypeName)) : nullptr;
        if (!s) return 0;
        xgo::LabelLayer* l = d->layerOf({static_cast<short>(t->number), static_cast<short>(s->number)});
        return l && d->nameLayer(l, layerName) ? 1 : 0;
    });
}

// The same label bit is required as at creation. An empty name never matches.
XGOAPI XGOLAYER XgoFindVirtualLayer(XGOMAP map, const char* layerName, long flags) {
    return guarded<XGOLAYER>(nullptr, [&]() -> XGOLAYER {
        MapDisplay* d = displayOf(map);
        if (!d || !layerName || !(flags & xgo::kLabelLayerFlags)) return nullptr;
        return reinterpret_cast<XGOLAYER>(d->findLayer(layerName));
    });
}

XGOAPI int XgoReleaseLayer(XGOLAYER layer) {
    // Layers belong to their map; the handle only stops being the caller's.
    return guarded<int>(0, [&] { return Services::current().checkLayer(layer) ? 1 : 0; });
}

// Tab numbers start at 1, so 0 means no such tab or an unknown map.
XGOAPI long XgoFindTab(XGOMAP map, const char* name) {
    return guarded<long>(0, [&] {
        MapDisplay* d = displayOf(map);
        xgo::DisplayTab* t = d && name ? d->findTab(name) : nullptr;
        return t ? t->number : 0L;
    });
}

// 0 when the name is empty or taken, or the tab numbers are exhausted.
XGOAPI long XgoCreateTab(XGOMAP map, const char* name, long flags) {
    return guarded<long>(0, [&] {
        MapDisplay* d = displayOf(map);
        xgo::DisplayTab* t = d && name ? d->createTab(name, flags) : nullptr;
        return t ? t->number : 0L;
    });
}

// The map is checked before tab 0 is accepted, so tab 0 on an unknown map still fails.
XGOAPI int XgoSelectTab(XGOMAP map, long tab) {
    return guarded<int>(0, [&] {
        if (!displayOf(map)) return 0;
        if (tab == 0) return 1;  // "no tab": accepted, nothing changes
        return Services::current().selectTab(map, tab) ? 1 : 0;
    });
}

XGOAPI int XgoStoreTab(XGOMAP map, long tab) {
    return guarded<int>(0, [&] { return Services::current().storeTab(map, tab) ? 1 : 0; });
}

// Deleting the current tab also resets the current tab to 0.
XGOAPI int XgoDeleteTab(XGOMAP map, long tab) {
    return guarded<int>(0, [&] {
        MapDisplay* d = displayOf(map);
        return d && d->deleteTab(tab) ? 1 : 0;
    });
}

// -1 distinguishes an unknown map from a map with no tabs.
XGOAPI long XgoHostGetTabCount(XGOMAP map) {
    return guarded<long>(-1, [&] {
        MapDisplay* d = displayOf(map);
        return d ? static_cast<long>(d->tabs().size()) : -1L;
    });
}

// index is 1-based over tabs() in creation and restore order: index 1 reads tabs()[0]. The ANSI
// name is converted to UTF-8 into the caller's buffer of size bytes, and the tab's number is the
// answer.
XGOAPI long XgoHostGetTabAt(XGOMAP map, long index, char* name, long size) {
    return guarded<long>(0, [&] {
        MapDisplay* d = displayOf(map);
        if (!d || index < 1 || static_cast<std::size_t>(index) > d->tabs().size()) return 0L;
        const xgo::DisplayTab& tab = d->tabs()[static_cast<std::size_t>(index - 1)];
        if (name) xgo::api::copyUtf8(plat::ansiToUtf8(tab.name), name, size);
        return tab.number;
    });
}

// A current tab number that no longer names a tab answers 0.
XGOAPI long XgoHostGetCurrentTab(XGOMAP map) {
    return guarded<long>(0, [&] {
        MapDisplay* d = displayOf(map);
        return d && d->tab(d->currentTab()) ? d->currentTab() : 0L;
    });
}

XGOAPI int XgoRefreshTabs(XGOMAP map) {
    return guarded<int>(0, [&] {
        if (!displayOf(map)) return 0;
        Services::current().refreshTabs(map);
        return 1;
    });
}

}  // extern "C"
