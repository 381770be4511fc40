// xgo_host.h entry points through which a host application drives the
// session services: its hooks, the add-ons, their menus, the mouse and the
// activity log. No exception leaves these functions.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "platform/codepage/CodePage.h"
#include "xgo/engine/Api.h"
#include "xgo/session/Services.h"
#include "xgo_host.h"

using xgo::Services;
using xgo::api::copyUtf8;
using xgo::api::guarded;

namespace {

// The C hooks of the host behind the session's C++ hook interface.
class CHostHooks final : public xgo::HostHooks {
public:
    // This is the host's C hook table, copied in by XgoHostSetHooks. Each override tests its own
    // pointer, so a null entry behaves like the do-nothing default, and context is handed back to
    // the host on every call.
    XgoHostHooks c{};

    // The UTF-8 text is a temporary that lives only until the callback returns, so a host that
    // keeps it must copy it.
    void progressBegin(long total, const std::wstring& text, bool cancellable) override {
        if (c.progressBegin) c.progressBegin(c.context, total, plat::toUtf8(text).c_str(), cancellable ? 1 : 0);
    }
    void progressStep(long current, long total, const std::wstring& text) override {
        if (c.progressStep) c.progressStep(c.context, current, total, plat::toUtf8(text).c_str());
    }
    void progressEnd() override {
        if (c.progressEnd) c.progressEnd(c.context);
    }
    // Without a stopRequested hook, a stop is never requested.
    bool stopRequested() override { return c.stopRequested && c.stopRequested(c.context) != 0; }
    void statusText(const std::wstring& text) override {
        if (c.statusText) c.statusText(c.context, plat::toUtf8(text).c_str());
    }
    // The wide decoding is ignored and the original ANSI bytes are converted to UTF-8 directly.
    void statusTextFromAnsi(const std::wstring&, std::string_view ansi) override {
        if (c.statusText) c.statusText(c.context, plat::ansiToUtf8(ansi).c_str());
    }
    void showMessage(const std::wstring& text) override {
        if (c.showMessage) c.showMessage(c.context, plat::toUtf8(text).c_str());
    }
    // The names vector owns the strings that namePointers points into, so both must live until the
    // callback returns. Without a hook the answer is 0, meaning no tab was chosen.
    long chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs) override {
        if (!c.chooseDisplayTab) return 0;
        std::vector<long> numbers;
        std::vector<std::string> names;
        for (const auto& [number, name] : tabs) {
            numbers.push_back(number);
            names.push_back(plat::toUtf8(name));
        }
        std::vector<const char*> namePointers;
        for (const std::string& name : names)
            namePointers.push_back(name.c_str());
        return c.chooseDisplayTab(c.context, static_cast<long>(tabs.size()), numbers.data(), namePointers.data());
    }
    bool editAppearance() override { return c.editAppearance && c.editAppearance(c.context) != 0; }
    void mapRedrawn() override {
        if (c.mapRedrawn) c.mapRedrawn(c.context);
    }
    void interfaceUpdated() override {
        if (c.interfaceUpdated) c.interfaceUpdated(c.context);
    }
};

// A single process-wide hook object, built on first use. XgoHostSetHooks gives its address to
// Services.
CHostHooks& hostHooks() {
    static CHostHooks hooks;
    return hooks;
}

// Holds the errors of the last XgoHostLoadAddOnList, joined by newlines, for XgoHostGetAddOnErrors
// to read.
std::string& addOnErrors() {
    static std::string errors;
    return errors;
}

// Add-on indexes are 1-based: index 1 is addOns[0]. Zero, a negative index or one past the end
// gives nullptr.
const xgo::AddOnRegistry::AddOn* addOnAt(long index) {
    const auto& addOns = Services::current().addOns().addOns();
    if (index < 1 || static_cast<size_t>(index) > addOns.size()) return nullptr;
    return &addOns[static_cast<size_t>(index - 1)];
}

// A top-level item has no parent item, because find(kMenuBar) matches nothing. Such an item, or
// one inside a host menu, reports parentId 0 and inHostMenu 1. An item inside an add-on submenu
// whose command id is 5 reports parentId 5, which is the parent's command id, not its handle.
void describeMenuItem(const xgo::MenuTree& menus, const xgo::MenuTree::Item& item, XgoMenuItemInfo* info) {
    if (!info) return;
    const auto* parent = menus.find(item.parent);
    const bool inHost = !parent || parent->host;
    info->id = item.id;
    info->parentId = inHost ? 0 : parent->id;
    info->inHostMenu = inHost ? 1 : 0;
    info->flags = static_cast<long>(item.flags);
    info->separator = item.separator ? 1 : 0;
    info->popup = item.popup ? 1 : 0;
    info->handle = item.handle;
    info->parentHandle = item.parent;
    info->hostMenu = item.host ? 1 : 0;
}

// A caller's view, checked: a bad one converts nothing.
bool validView(const XgoHostView* view) {
    // A NaN fails these comparisons as well. Zero or negative sizes and scales are refused.
    return view && std::isfinite(view->centreX) && std::isfinite(view->centreY) && std::isfinite(view->unitsPerPixel) &&
           view->unitsPerPixel > 0 && view->width > 0 && view->height > 0;
}

// The width and height are capped at INT32_MAX before narrowing to int, since long may be wider;
// validView has already ensured they are positive.
xgo::ViewTransform transformOf(const XgoHostView& view) {
    xgo::ViewTransform t;
    t.centreX = view.centreX;
    t.centreY = view.centreY;
    t.unitsPerPixel = view.unitsPerPixel;
    t.width = static_cast<int>(std::min(view.width, long{INT32_MAX}));
    t.height = static_cast<int>(std::min(view.height, long{INT32_MAX}));
    return t;
}

// These asserts tie the C header's constants to the engine's, so mouse messages and menu flags can
// pass between them without translation.
static_assert(XGO_MOUSE_MOVE == xgo::kMouseMove && XGO_MOUSE_DOWN == xgo::kMouseDown && XGO_MOUSE_UP == xgo::kMouseUp &&
              XGO_MODE_CAPTURE_LOST == xgo::kModeCaptureLost && XGO_MODE_DOUBLE_CLICK == xgo::kModeDoubleClick &&
              XGO_MODE_CANCELLED == xgo::kModeCancelled);

static_assert(XGO_MENU_ENABLED == xgo::kMenuEnabled && XGO_MENU_GREYED == xgo::kMenuGreyed &&
              XGO_MENU_CHECKED == xgo::kMenuChecked);

// Most moves a scripted drag makes: enough for any mouse mode, bounded so a
// wrong count cannot keep the host busy.
constexpr long kMaxDragMoves = 1000;

}  // namespace

extern "C" {

// This is not wrapped in guarded. With null, Services drops the hooks before the table is cleared.
// Otherwise the caller's struct is copied, so it need not outlive the call.
XGOAPI void XgoHostSetHooks(const XgoHostHooks* hooks) {
    if (!hooks) {
        Services::setHooks(nullptr);
        hostHooks().c = XgoHostHooks{};
        return;
    }
    hostHooks().c = *hooks;
    Services::setHooks(&hostHooks());
}

// Null search-directory entries are skipped, and a null array or a non-positive count gives no
// directories. Two errors "a" and "b" end up stored as "a\nb".
XGOAPI long XgoHostLoadAddOnList(const char* listPath, const char* const* searchDirs, long dirCount) {
    return guarded<long>(0, [&] {
        addOnErrors().clear();
        if (!listPath) {
            addOnErrors() = "no add-on list given";
            return 0L;
        }
        std::vector<std::string> dirs;
        for (long i = 0; searchDirs && i < dirCount; ++i)
            if (searchDirs[i]) dirs.emplace_back(searchDirs[i]);
        std::vector<std::string> errors;
        const long loaded = Services::current().loadAddOnList(listPath, dirs, &errors);
        for (const std::string& error : errors)
            addOnErrors() += (addOnErrors().empty() ? "" : "\n") + error;
        return loaded;
    });
}

// The answer is -1 on an internal failure, otherwise whatever copyUtf8 answers.
XGOAPI long XgoHostGetAddOnErrors(char* buffer, long size) {
    return guarded<long>(-1, [&] { return copyUtf8(addOnErrors(), buffer, size); });
}

XGOAPI void XgoHostStartAddOns(void) {
    guarded<int>(0, [&] {
        Services::current().startAddOns();
        return 1;
    });
}

XGOAPI long XgoHostGetAddOnCount(void) {
    return guarded<long>(0, [&] { return static_cast<long>(Services::current().addOns().addOns().size()); });
}

// An index addOnAt rejects answers -1.
XGOAPI long XgoHostGetAddOnName(long index, char* buffer, long size) {
    return guarded<long>(-1, [&] {
        const auto* addOn = addOnAt(index);
        return addOn ? copyUtf8(plat::toUtf8(addOn->name), buffer, size) : -1L;
    });
}

// This gives nullptr for a bad index, an add-on without a module, a failed add-on or a null
// symbol. Otherwise the symbol is looked up in the add-on's module with dlsym.
XGOAPI void* XgoHostGetAddOnSymbol(long index, const char* symbol) {
    return guarded<void*>(nullptr, [&]() -> void* {
        const auto* addOn = addOnAt(index);
        if (!addOn || !addOn->module || addOn->failed || !symbol) return nullptr;
        return ::dlsym(addOn->module, symbol);
    });
}

// The event is dispatched through the registry by the add-on's name; a bad index answers 0.
XGOAPI long XgoHostCallAddOn(long index, long event, long param) {
    return guarded<long>(0, [&] {
        const auto* addOn = addOnAt(index);
        return addOn ? Services::current().addOns().call(addOn->name, event, param) : 0L;
    });
}

// Only add-on items are counted, host menus excluded, which matches the numbering of
// XgoHostGetMenuItem.
XGOAPI long XgoHostGetMenuItemCount(void) {
    return guarded<long>(0, [&] {
        const auto& items = Services::current().menus().items();
        return static_cast<long>(std::count_if(items.begin(), items.end(), [](const auto& i) { return !i.host; }));
    });
}

// The index is 1-based over non-host items in insertion order. Because of the short-circuit, seen
// grows only on add-on items, so index 1 is the first add-on item. An index out of range answers
// -1.
XGOAPI long XgoHostGetMenuItem(long index, XgoMenuItemInfo* info, char* caption, long size) {
    return guarded<long>(-1, [&] {
        const auto& menus = Services::current().menus();
        long seen = 0;
        for (const auto& item : menus.items()) {
            if (item.host || ++seen != index) continue;
            describeMenuItem(menus, item, info);
            return copyUtf8(plat::toUtf8(item.caption), caption, size);
        }
        return -1L;
    });
}

XGOAPI int XgoHostHasMenuCommand(long id) {
    return guarded<int>(0, [&] { return Services::current().menus().findCommand(static_cast<int>(id)) ? 1 : 0; });
}

// The failure value is greyed, so a failing query shows the command as disabled.
XGOAPI long XgoHostGetMenuState(long id) {
    return guarded<long>(XGO_MENU_GREYED, [&] { return Services::current().menuState(static_cast<int>(id)); });
}

XGOAPI long XgoHostRunMenuCommand(long id) {
    return guarded<long>(0, [&] { return Services::current().runMenuCommand(static_cast<int>(id)); });
}

// An unknown parent other than the bar answers 0. At most size handles are written, but the full
// count is answered: 7 children with size 5 writes 5 and answers 7. With null handles the call
// only counts.
XGOAPI long XgoHostGetMenuChildren(long parent, long* handles, long size) {
    return guarded<long>(0, [&] {
        const auto& menus = Services::current().menus();
        if (parent != xgo::MenuTree::kMenuBar && !menus.find(static_cast<int32_t>(parent))) return 0L;
        const std::vector<int32_t> children = menus.children(static_cast<int32_t>(parent));
        for (long i = 0; handles && i < size && i < static_cast<long>(children.size()); ++i)
            handles[i] = children[static_cast<size_t>(i)];
        return static_cast<long>(children.size());
    });
}

// The menu bar itself has no entry, so asking for it answers -1 like an unknown handle.
XGOAPI long XgoHostGetMenuEntry(long handle, XgoMenuItemInfo* info, char* caption, long size) {
    return guarded<long>(-1, [&] {
        const auto& menus = Services::current().menus();
        const auto* item = handle == xgo::MenuTree::kMenuBar ? nullptr : menus.find(static_cast<int32_t>(handle));
        if (!item) return -1L;
        describeMenuItem(menus, *item, info);
        return copyUtf8(plat::toUtf8(item->caption), caption, size);
    });
}

// A non-positive count gives 3 moves and a large one is capped: moves 5000 gives 1000.
XGOAPI int XgoHostDragRectangle(XGOMAP map, const XGORECT* rect, long moves) {
    return guarded<int>(0, [&] {
        Services& services = Services::current();
        if (!rect || !services.display(map)) return 0;
        const long steps = moves <= 0 ? 3 : std::min(moves, kMaxDragMoves);
        services.dragRectangle(map, *rect, static_cast<int>(steps));
        return 1;
    });
}

// The coordinates are clamped into int32 before narrowing. The map is not checked here; mouseInput
// receives it as given.
XGOAPI int XgoHostMouseInput(XGOMAP map, unsigned int message, long x, long y) {
    return guarded<int>(0, [&] {
        const XGOPOINT point{static_cast<int32_t>(std::clamp<long>(x, INT32_MIN, INT32_MAX)),
                             static_cast<int32_t>(std::clamp<long>(y, INT32_MIN, INT32_MAX))};
        return Services::current().mouseInput(map, message, point);
    });
}

// An unknown map answers 0 without notifying the mouse mode.
XGOAPI int XgoHostNotifyMouseMode(XGOMAP map, unsigned int message) {
    return guarded<int>(0, [&] {
        Services& services = Services::current();
        return services.display(map) ? services.notifyMouseMode(map, message) : 0;
    });
}

XGOAPI void XgoHostSetViewWindow(void* window) {
    guarded<int>(0, [&] {
        Services::current().setViewWindow(window);
        return 1;
    });
}

// The transform's fields are copied into the caller's struct in declaration order.
XGOAPI int XgoHostGetView(XGOMAP map, XgoHostView* view) {
    return guarded<int>(0, [&] {
        Services& services = Services::current();
        // The display state is made here, on the caller's thread.
        if (!view || !services.display(map)) return 0;
        const xgo::ViewTransform& v = services.view(map);
        *view = XgoHostView{v.centreX, v.centreY, v.unitsPerPixel, v.width, v.height};
        return 1;
    });
}

// A non-finite centre rejects the whole call. A bad scale only keeps the current scale, while the
// centre and size still apply. The sizes are clamped to 0..INT32_MAX, so a width of -5 becomes 0.
XGOAPI int XgoHostSetView(XGOMAP map, const XgoHostView* view) {
    return guarded<int>(0, [&] {
        Services& services = Services::current();
        if (!view || !std::isfinite(view->centreX) || !std::isfinite(view->centreY) || !services.display(map)) return 0;
        xgo::ViewTransform& v = services.view(map);
        v.centreX = view->centreX;
        v.centreY = view->centreY;
        if (std::isfinite(view->unitsPerPixel) && view->unitsPerPixel > 0) v.unitsPerPixel = view->unitsPerPixel;
        services.setViewport(map, static_cast<int>(std::clamp<long>(view->width, 0, INT32_MAX)),
                             static_cast<int>(std::clamp<long>(view->height, 0, INT32_MAX)));
        return 1;
    });
}

XGOAPI int XgoHostFitView(XGOMAP map) {
    return guarded<int>(0, [&] {
        Services& services = Services::current();
        if (!services.display(map)) return 0;
        services.fitView(map);
        return 1;
    });
}

// The conversion uses only the caller's view; no map or session state is read.
XGOAPI int XgoHostViewToWindow(const XgoHostView* view, double x, double y, XGOPOINT* point) {
    return guarded<int>(0, [&] {
        if (!validView(view) || !point) return 0;
        *point = transformOf(*view).toWindow(x, y);
        return 1;
    });
}

// Unlike XgoPointToMap, both x and y must be non-null here.
XGOAPI int XgoHostViewToMap(const XgoHostView* view, XGOPOINT point, int32_t* x, int32_t* y) {
    return guarded<int>(0, [&] {
        if (!validView(view) || !x || !y) return 0;
        transformOf(*view).toMap(point, x, y);
        return 1;
    });
}

XGOAPI long XgoHostGetActivityCount(void) {
    return guarded<long>(0, [&] { return static_cast<long>(Services::current().activity().log.size()); });
}

// Log lines are numbered from 1, like the add-ons.
XGOAPI long XgoHostGetActivityLine(long index, char* buffer, long size) {
    return guarded<long>(-1, [&] {
        const auto& log = Services::current().activity().log;
        if (index < 1 || static_cast<size_t>(index) > log.size()) return -1L;
        return copyUtf8(plat::toUtf8(log[static_cast<size_t>(index - 1)]), buffer, size);
    });
}

}  // extern "C"
