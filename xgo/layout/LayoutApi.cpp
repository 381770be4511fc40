// The C entry points of print layouts (xgo.h "Print layouts and printing")
// and the layout import of xgo_host.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/codepage/CodePage.h"
#include "platform/screen/Screen.h"
#include "xgo/engine/Api.h"
#include "xgo/engine/Units.h"
#include "xgo/layout/LayoutStore.h"
#include "xgo/layout/LayoutXml.h"
#include "xgo/layout/Printer.h"
#include "xgo_host.h"

namespace xgo::layout {

namespace {

// The printer used by XgoPrintLayout and the bookmark and link calls; while it is null those calls
// return 0.
Printer*& printerSlot() {
    static Printer* printer = nullptr;
    return printer;
}

// Text of the last XgoHostImportLayout failure, cleared when each import starts and read by
// XgoHostGetLayoutError.
std::string& layoutError() {
    static std::string text;
    return text;
}

LayoutStore& store() {
    return LayoutStore::current();
}

// The working copy and its block, or nulls.
struct BlockRef {
    WorkingCopy* copy = nullptr;
    Block* block = nullptr;
};

// Block handles are 1-based indices into the working copy's block list, so a null handle names no
// block. Both pointers are null when the layout handle is unknown or its map is no longer open;
// the copy is set but the block null when the index is out of range.
BlockRef blockOf(XGOLAYOUT layout, XGOBLOCK handle) {
    WorkingCopy* copy = store().copy(layout);
    if (!copy || !api::mapOf(encodeMap(copy->mapSerial))) return {};
    const auto index = reinterpret_cast<std::uintptr_t>(handle);
    if (index < 1 || index > copy->layout.blocks.size()) return {copy, nullptr};
    return {copy, &copy->layout.blocks[index - 1]};
}

XGOBLOCK blockHandle(std::size_t index) {
    return reinterpret_cast<XGOBLOCK>(std::uintptr_t(index + 1));
}

// A layout name as the add-ons will read it back: narrow, not empty.
bool validName(const std::string& utf8) {
    // The name must come back unchanged from the host's ANSI code page, so a name holding
    // characters the code page cannot represent is refused, as is an empty one.
    return !utf8.empty() && plat::ansiToUtf8(plat::utf8ToAnsi(utf8)) == utf8;
}

// Bytes a property's value takes for this block's kind, 0 where it does not apply; text sizes
// count the ANSI bytes plus one NUL. Extent and shown apply to every kind. XgoGetBlockProperty
// accepts only exactly this size.
long propertySize(const Block& b, long property) {
    switch (property) {
        case kPropText:
            return b.kind == kTextBlock ? long(plat::utf8ToAnsi(b.text).size()) + 1 : 0;
        case kPropScale:
            return b.kind == kMapBlock ? long(sizeof(double)) : 0;
        case kPropCentreX:
        case kPropCentreY:
            return b.kind == kMapBlock ? long(sizeof(std::int32_t)) : 0;
        case kPropExtent:
            return long(4 * sizeof(std::int32_t));
        case kPropLegendArea:
            return b.kind == kLegendBlock ? long(4 * sizeof(std::int32_t)) : 0;
        case kPropLegendLeaveOut:
            return b.kind == kLegendBlock ? long(plat::utf8ToAnsi(b.legendLeaveOut).size()) + 1 : 0;
        case kPropShown:
            return long(sizeof(std::int32_t));
        default:
            return 0;
    }
}

// The block's frame in pixels of the screen the layout view is shown on.
void extentInPixels(const Block& b, std::int32_t out[4]) {
    const plat::ScreenMetrics s = plat::screenMetrics();
    // Pixels per millimetre are taken per axis from the screen's physical size. Example: 1920 px
    // over 480 mm gives 4 px/mm, so a frame at x = 10 mm starts at pixel 40.
    const double kx = double(s.widthPx) / s.widthMm, ky = double(s.heightPx) / s.heightMm;
    auto px = [](double v) {
        // Rounding then clamping keeps an oversized frame from overflowing int32.
        return std::int32_t(std::clamp(std::lround(v), long(std::numeric_limits<std::int32_t>::min()),
                                       long(std::numeric_limits<std::int32_t>::max())));
    };
    out[0] = px(b.frame.x * kx);
    out[1] = px(b.frame.y * ky);
    out[2] = px((b.frame.x + b.frame.width) * kx);
    out[3] = px((b.frame.y + b.frame.height) * ky);
}

double metresPerStored(const Map& map) {
    const Unit* u = unitByCode(map.unitCode());
    // An unknown unit code is taken as a factor of 1.
    return (u ? u->factor : 1.0) / map.scale();
}

}  // namespace

void setPrinter(Printer* printer) {
    printerSlot() = printer;
}

Printer* currentPrinter() {
    return printerSlot();
}

}  // namespace xgo::layout

using namespace xgo;
using namespace xgo::layout;

extern "C" {

long XgoGetFirstLayout(XGOMAP map) {
    return api::guarded(0L, [&] {
        Map* m = api::mapOf(map);
        if (!m) return 0L;
        const auto& list = store().layoutsOf(m->serial());
        // Layouts are enumerated in the store's order; 0 means the map has none or is unknown.
        return list.empty() ? 0L : list.front().number;
    });
}

long XgoGetNextLayout(XGOMAP map, long layout) {
    return api::guarded(0L, [&] {
        Map* m = api::mapOf(map);
        if (!m) return 0L;
        const auto& list = store().layoutsOf(m->serial());
        // The number after `layout` in the list; 0 for the last one, an unknown number or an
        // unknown map.
        for (std::size_t i = 0; i + 1 < list.size(); ++i)
            if (list[i].number == layout) return list[i + 1].number;
        return 0L;
    });
}

long XgoGetLayoutName(XGOMAP map, long layout, char* buffer, long size) {
    return api::guarded(0L, [&] {
        // Emptied first so the buffer holds "" on every failure path.
        if (buffer && size > 0) buffer[0] = '\0';
        Map* m = api::mapOf(map);
        StoredLayout* s = m ? store().find(m->serial(), layout) : nullptr;
        return s ? api::copyAnsi(s->layout.name, buffer, size) : 0L;
    });
}

long XgoFindLayout(XGOMAP map, const char* name) {
    return api::guarded(0L, [&] {
        Map* m = api::mapOf(map);
        if (!m || !name) return 0L;
        // Names are held in UTF-8, so the caller's ANSI name is converted before the lookup.
        StoredLayout* s = store().findByName(m->serial(), api::fromAnsi(name));
        return s ? s->number : 0L;
    });
}

int XgoDeleteLayout(XGOMAP map, long layout) {
    return api::guarded(0, [&] {
        Map* m = api::mapOf(map);
        return m && store().remove(m->serial(), layout) ? 1 : 0;
    });
}

XGOLAYOUT XgoOpenLayout(XGOMAP map, const char* name) {
    return api::guarded(XGOLAYOUT(nullptr), [&]() -> XGOLAYOUT {
        Map* m = api::mapOf(map);
        if (!m || !name) return nullptr;
        StoredLayout* s = store().findByName(m->serial(), api::fromAnsi(name));
        // Block calls on the returned handle edit the working copy's layout; XgoSaveLayoutAs puts
        // it into the store.
        return s ? store().open(m->serial(), s->layout) : nullptr;
    });
}

long XgoLayoutBlockCount(XGOLAYOUT layout) {
    return api::guarded(-1L, [&] {
        WorkingCopy* c = store().copy(layout);
        // -1 marks an unknown layout or a closed map, unlike 0 for a layout without blocks.
        return c && api::mapOf(encodeMap(c->mapSerial)) ? long(c->layout.blocks.size()) : -1L;
    });
}

XGOBLOCK XgoLayoutBlockAt(XGOLAYOUT layout, long position) {
    return api::guarded(XGOBLOCK(nullptr), [&]() -> XGOBLOCK {
        WorkingCopy* c = store().copy(layout);
        if (!c || !api::mapOf(encodeMap(c->mapSerial))) return nullptr;
        if (position < 1 || std::size_t(position) > c->layout.blocks.size()) return nullptr;
        // Positions are 1-based like handles, so the handle for position p is p itself.
        return blockHandle(std::size_t(position - 1));
    });
}

XGOBLOCK XgoFindLayoutBlock(XGOLAYOUT layout, const char* name) {
    return api::guarded(XGOBLOCK(nullptr), [&]() -> XGOBLOCK {
        WorkingCopy* c = store().copy(layout);
        if (!c || !name || !api::mapOf(encodeMap(c->mapSerial))) return nullptr;
        const std::string wanted = api::fromAnsi(name);
        for (std::size_t i = 0; i < c->layout.blocks.size(); ++i)
            if (c->layout.blocks[i].name == wanted) return blockHandle(i);
        return nullptr;
    });
}

long XgoLayoutBlockKind(XGOLAYOUT layout, XGOBLOCK block) {
    return api::guarded(0L, [&] {
        BlockRef r = blockOf(layout, block);
        return r.block ? long(r.block->kind) : 0L;
    });
}

long XgoLayoutBlockName(XGOLAYOUT layout, XGOBLOCK block, char* buffer, long size) {
    return api::guarded(-1L, [&] {
        if (buffer && size > 0) buffer[0] = '\0';
        BlockRef r = blockOf(layout, block);
        return r.block ? api::copyAnsi(r.block->name, buffer, size) : -1L;
    });
}

long XgoBlockPropertySize(XGOLAYOUT layout, XGOBLOCK block, long property) {
    return api::guarded(0L, [&] {
        BlockRef r = blockOf(layout, block);
        // 0 both for an unknown block and for a property its kind does not have.
        return r.block ? propertySize(*r.block, property) : 0L;
    });
}

int XgoGetBlockProperty(XGOLAYOUT layout, XGOBLOCK block, long property, long size, void* value) {
    return api::guarded(0, [&] {
        BlockRef r = blockOf(layout, block);
        if (!r.block || !value) return 0;
        const long own = propertySize(*r.block, property);
        // The size must equal propertySize exactly, so a caller asks XgoBlockPropertySize first; a
        // text's size depends on its ANSI conversion.
        if (own == 0 || size != own) return 0;
        const Block& b = *r.block;
        switch (property) {
            case kPropText: {
                const std::string ansi = plat::utf8ToAnsi(b.text);
                std::memcpy(value, ansi.c_str(), ansi.size() + 1);
                return 1;
            }
            case kPropScale:
                std::memcpy(value, &b.scale, sizeof b.scale);
                return 1;
            case kPropCentreX:
                std::memcpy(value, &b.centreX, sizeof b.centreX);
                return 1;
            case kPropCentreY:
                std::memcpy(value, &b.centreY, sizeof b.centreY);
                return 1;
            case kPropExtent: {
                std::int32_t extent[4];
                extentInPixels(b, extent);
                std::memcpy(value, extent, sizeof extent);
                return 1;
            }
            case kPropLegendArea: {
                // A legend without an area reads as four zeros.
                const std::array<std::int32_t, 4> area = b.legendArea.value_or(std::array<std::int32_t, 4>{});
                std::memcpy(value, area.data(), sizeof area);
                return 1;
            }
            case kPropLegendLeaveOut: {
                const std::string ansi = plat::utf8ToAnsi(b.legendLeaveOut);
                std::memcpy(value, ansi.c_str(), ansi.size() + 1);
                return 1;
            }
            case kPropShown: {
                const std::int32_t shown = b.shown ? 1 : 0;
                std::memcpy(value, &shown, sizeof shown);
                return 1;
            }
        }
        return 0;
    });
}

int XgoSetBlockProperty(XGOLAYOUT layout, XGOBLOCK block, long property, long size, const void* value) {
    return api::guarded(0, [&] {
        BlockRef r = blockOf(layout, block);
        if (!r.block || !value || size <= 0) return 0;
        Block& b = *r.block;
        switch (property) {
            case kPropText: {
                // The text's own size: its characters and one NUL, at the end only.
                const char* text = static_cast<const char*>(value);
                // Exactly one NUL, in the last byte: "ab\0" with size 3 is accepted; size 4 with
                // "ab\0\0", or a buffer not ending in NUL, is refused.
                if (b.kind != kTextBlock || text[size - 1] != '\0' || std::memchr(text, 0, std::size_t(size - 1)))
                    return 0;
                b.text = plat::ansiToUtf8(std::string_view(text, std::size_t(size - 1)));
                return 1;
            }
            case kPropScale: {
                if (b.kind != kMapBlock || size != long(sizeof(double))) return 0;
                double scale = 0;
                std::memcpy(&scale, value, sizeof scale);
                // The value is 1 / denominator; zero, negative, infinite and NaN are refused
                // because regionOf divides by the resulting millimetres per unit.
                if (!std::isfinite(scale) || scale <= 0) return 0;
                b.scale = scale;
                return 1;
            }
            case kPropCentreX:
            case kPropCentreY: {
                if (b.kind != kMapBlock || size != long(sizeof(std::int32_t))) return 0;
                std::memcpy(property == kPropCentreX ? &b.centreX : &b.centreY, value, sizeof(std::int32_t));
                return 1;
            }
            case kPropLegendArea: {
                if (b.kind != kLegendBlock || size != long(4 * sizeof(std::int32_t))) return 0;
                std::array<std::int32_t, 4> area{};
                std::memcpy(area.data(), value, sizeof area);
                // Width and height must be positive: x2 > x1 and y2 > y1.
                if (area[2] <= area[0] || area[3] <= area[1]) return 0;
                b.legendArea = area;
                return 1;
            }
            case kPropLegendLeaveOut: {
                const char* text = static_cast<const char*>(value);
                if (b.kind != kLegendBlock || text[size - 1] != '\0' || std::memchr(text, 0, std::size_t(size - 1)))
                    return 0;
                b.legendLeaveOut = plat::ansiToUtf8(std::string_view(text, std::size_t(size - 1)));
                return 1;
            }
            case kPropShown: {
                if (size != long(sizeof(std::int32_t))) return 0;
                std::int32_t shown = 0;
                std::memcpy(&shown, value, sizeof shown);
                // Any nonzero value counts as shown.
                b.shown = shown != 0;
                return 1;
            }
            default:
                return 0;  // 29 is read only
        }
    });
}

// Both number arguments are ignored; the answer is 1 only for a valid layout handle on an open
// map.
int XgoRefreshLayout(XGOLAYOUT layout, long, long) {
    // Block extents are always computed from the current frames.
    return api::guarded(0, [&] { return XgoLayoutBlockCount(layout) >= 0 ? 1 : 0; });
}

int XgoSaveLayoutAs(XGOLAYOUT layout, const char* name) {
    return api::guarded(0, [&] {
        WorkingCopy* c = store().copy(layout);
        if (!c || !name || !api::mapOf(encodeMap(c->mapSerial))) return 0;
        const std::string utf8 = api::fromAnsi(name);
        // Checked before the rename, so a refused name leaves the working copy and store
        // untouched.
        if (!validName(utf8)) return 0;
        c->layout.name = utf8;
        store().put(c->mapSerial, c->layout);
        return 1;
    });
}

int XgoPrintLayout(XGOLAYOUT layout) {
    return api::guarded(0, [&] {
        WorkingCopy* c = store().copy(layout);
        Map* m = c ? api::mapOf(encodeMap(c->mapSerial)) : nullptr;
        Printer* printer = currentPrinter();
        if (!m || !printer) return 0;
        // The sheet is kept on the working copy so XgoAddPrintLink can attach links to it; 0
        // counts as no sheet.
        c->lastSheet = printer->printSheet(*m, c->layout);
        return 1;
    });
}

int XgoAddPrintBookmark(const char* title, const char* group) {
    return api::guarded(0, [&] {
        Printer* printer = currentPrinter();
        // Refused before any sheet was printed or for an empty title; a null group becomes "".
        if (!printer || !title || !*title || printer->lastSheet() == 0) return 0;
        printer->addBookmark(printer->lastSheet(), api::fromAnsi(title), group ? api::fromAnsi(group) : "");
        return 1;
    });
}

// Adds a link to the working copy's last printed sheet, covering the whole block frame or, with
// `box` in stored coordinates of a map block, the box's paper position clipped to the frame.
int XgoAddPrintLink(XGOLAYOUT layout, XGOBLOCK block, const XGORECT* box, const char* target) {
    return api::guarded(0, [&] {
        BlockRef r = blockOf(layout, block);
        Printer* printer = currentPrinter();
        if (!r.block || !printer || !target || !*target || r.copy->lastSheet == 0) return 0;
        Frame area = r.block->frame;
        if (box) {
            if (r.block->kind != kMapBlock) return 0;
            const Map* m = api::mapOf(encodeMap(r.copy->mapSerial));
            // blockOf has already checked that this map is open, so m is not null.
            const double k = metresPerStored(*m);
            const PaperPoint a = paperOfStored(*r.block, k, box->x1, box->y1);
            const PaperPoint b = paperOfStored(*r.block, k, box->x2, box->y2);
            // Only the part the block shows can be clicked.
            const double x1 = std::max(std::min(a.x, b.x), area.x),
                         x2 = std::min(std::max(a.x, b.x), area.x + area.width);
            const double y1 = std::max(std::min(a.y, b.y), area.y),
                         y2 = std::min(std::max(a.y, b.y), area.y + area.height);
            // A box wholly outside the frame, or of zero width or height, leaves nothing to click
            // and is refused.
            if (!(x2 > x1 && y2 > y1)) return 0;
            area = {x1, y1, x2 - x1, y2 - y1};
        }
        printer->addLink(r.copy->lastSheet, area, api::fromAnsi(target));
        return 1;
    });
}

// Not wrapped in api::guarded: every exception is caught here, even one thrown while saving its
// text, so nothing crosses the C boundary. Returns the new layout's number from put, or 0 with the
// reason in layoutError.
long XgoHostImportLayout(XGOMAP map, const char* path, const char* name) {
    try {
        layoutError().clear();
        Map* m = api::mapOf(map);
        if (!m) throw LayoutError("Pas de carte");
        if (!path) throw LayoutError("Pas de fichier");
        ParsedLayout parsed = readLayoutFile(path);
        // A non-empty name argument replaces the file's own before the check.
        if (name && *name) parsed.layout.name = name;
        if (!validName(parsed.layout.name))
            throw LayoutError("Nom de mise en page vide ou hors de la page de code : \"" + parsed.layout.name + "\"");
        return store().put(m->serial(), std::move(parsed.layout));
    } catch (const std::exception& e) {
        try {
            layoutError() = e.what();
        } catch (...) {}
    } catch (...) {}
    return 0;
}

int XgoHostGetLayoutSize(XGOMAP map, long layout, double* widthMm, double* heightMm) {
    return api::guarded(0, [&] {
        Map* m = api::mapOf(map);
        const StoredLayout* stored = m ? store().find(m->serial(), layout) : nullptr;
        if (!stored) return 0;
        // Either pointer may be null to skip that value.
        if (widthMm) *widthMm = stored->layout.pageWidth;
        if (heightMm) *heightMm = stored->layout.pageHeight;
        return 1;
    });
}

long XgoHostGetLayoutError(char* buffer, long size) {
    // Returns the error text in UTF-8, unlike the ANSI copies of the name getters.
    return api::guarded(0L, [&] { return api::copyUtf8(layoutError(), buffer, size); });
}

}  // extern "C"
