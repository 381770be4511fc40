/*
 * Implements the per-session host services. current() keeps one instance in a static slot and
 * replaces it once its session has ended; the new instance is bound through listeners that drop
 * per-map state. Menu commands and mouse modes are recorded with the registry's current add-on as
 * owner, and later events go back to that owner. Mouse input updates the cursor and button state,
 * then goes either to the current mode's procedure or, for mode 0, to the built-in selection.
 * Progress, status and host commands are counted and logged, and forwarded to the process-wide
 * hooks when those are set.
 */
#include "xgo/session/Services.h"

#include <algorithm>

#include "platform/codepage/CodePage.h"
#include "platform/screen/Screen.h"
#include "xgo/engine/Session.h"
#include "xgo/session/ProgressText.h"
#include "xgo_host.h"

namespace xgo {
namespace {

std::unique_ptr<Services>& slot() {
    static std::unique_ptr<Services> services;
    return services;
}

HostHooks*& processHooks() {
    static HostHooks* hooks = nullptr;
    return hooks;
}

}  // namespace

// Ties the services to one session: the session's listeners hold the only
// strong reference, so when the session goes the binding expires.
struct Services::Binding {
    Services* services = nullptr;
};

Services& Services::current() {
    auto& s = slot();
    Session* session = Session::get();
    // A bound instance is dropped when its binding has expired or Session::get() now returns
    // another session, null included. An unbound instance is kept and is bound once a session
    // exists.
    if (s && s->session_ && (s->binding_.expired() || s->session_ != session)) s.reset();  // that session ended
    if (!s) s = std::make_unique<Services>();
    if (!s->session_ && session) s->bind(*session);
    return *s;
}

void Services::resetCurrent() {
    slot().reset();
}

Services::Services() = default;

Services::~Services() {
    // Listeners share the binding and may run after this object is gone; nulling the pointer turns
    // them into no-ops.
    if (auto b = binding_.lock()) b->services = nullptr;
    // Procedures and entries point into the modules: forget them before dlclose.
    mouse_ = MouseModes();
    maps_.clear();
    addOns_.unloadAll();
}

void Services::bind(Session& session) {
    auto binding = std::make_shared<Binding>();
    binding->services = this;
    binding_ = binding;
    session_ = &session;
    session.onMapClosing([binding](Map& map) {
        if (binding->services) binding->services->forgetMap(map.handle());
    });
    session.onObjectDeleted([binding](Map& map, std::uint32_t index) {
        if (!binding->services) return;
        auto it = binding->services->maps_.find(map.handle());
        // find rather than operator[], so a map without display state gets no entry just because
        // an object was deleted.
        if (it != binding->services->maps_.end() && it->second.display)
            it->second.display->forgetObject(map.handleOf(index));
    });
}

void Services::setHooks(HostHooks* hooks) {
    processHooks() = hooks;
}
HostHooks* Services::hooks() const {
    return processHooks();
}

void Services::log(std::wstring line) {
    activity_.log.push_back(std::move(line));
}

// ---------------------------------------------------------------- add-ons

bool Services::registerAddOn(const std::wstring& name, XGOADDONPROC entry) {
    return addOns_.add(name, entry);
}

int Services::loadAddOnList(const std::string& listPath, const std::vector<std::string>& searchDirs,
                            std::vector<std::string>* errors) {
    return addOns_.loadList(listPath, searchDirs, errors);
}

void Services::dropAddOnLeftovers(const std::wstring& name) {
    menus_.removeOwnedBy(name);
    mouse_.removeOwnedBy(name);
}

void Services::startAddOns() {
    addOns_.start([this](const AddOnRegistry::AddOn& a) {
        log(L"add-on " + a.name + L" refused to load");
        dropAddOnLeftovers(a.name);
    });
}

long Services::sendAddOnEvent(const std::wstring& name, long event, long param, bool* delivered) {
    bool ok = false;
    const long result = addOns_.send(name, event, param, &ok);
    log(L"event " + std::to_wstring(event) + L" to " + name + (ok ? L"" : L" dropped"));
    if (delivered) *delivered = ok;
    return result;
}

// ---------------------------------------------------------------- menus

int32_t Services::addMenuItem(void* /*instance*/, const std::wstring& caption, int32_t anchor, int32_t id,
                              int32_t flags) {
    unsigned f = static_cast<unsigned>(flags);
    // An id of 0 always makes a separator, whatever the flags say.
    if (id == 0) f |= MenuTree::kSeparator;
    // The item belongs to the add-on being called: that is where its command
    // and state events go. The instance handle is only the add-on's own tag.
    return menus_.insert(anchor, id, caption, f, addOns_.current());
}

long Services::runMenuCommand(int id) {
    const MenuTree::Item* item = menus_.findCommand(id);
    std::wstring owner = item ? item->owner : std::wstring();
    // A command with no recorded owner goes to the single registered add-on when there is exactly
    // one; otherwise it answers 0 without being logged.
    if (owner.empty() && addOns_.addOns().size() == 1) owner = addOns_.addOns().front().name;
    if (owner.empty()) return 0;
    log(L"menu command " + std::to_wstring(id));
    return addOns_.call(owner, AddOnRegistry::kEventCommand, id);
}

long Services::menuState(int id) {
    const MenuTree::Item* item = menus_.findCommand(id);
    if (!item || item->owner.empty()) return kMenuGreyed;
    bool delivered = false;
    const long state = addOns_.call(item->owner, AddOnRegistry::kEventMenuState, id, &delivered);
    // An undelivered event reads as greyed, the same as a command that has no owner.
    return delivered ? state : kMenuGreyed;
}

// ---------------------------------------------------------------- mouse

int32_t Services::registerMouseMode(XGOMOUSEPROC proc, long kind) {
    return mouse_.add(proc, kind, addOns_.current());
}

bool Services::setMouseMode(int32_t mode) {
    bool changed = false;
    if (!mouse_.setCurrent(mode, &changed)) return false;
    // A new mode starts with no button pressed, so a mouse-up that belongs to the old mode does
    // not complete a selection in mode 0.
    if (changed) mouse_.buttonDown = false;
    // Only a real change to a non-zero mode sends 1124, for the current map; setting the same mode
    // again does nothing more.
    if (changed && mode != 0) notifyMouseMode(XgoGetCurrentMap(), kModeActivated);
    return true;
}

ViewTransform& Services::view(XGOMAP map) {
    // Created on first use for any map value. Sizing from the screen (at least 1x1) and fitting
    // happen only once, so later setViewport and fitView changes persist.
    MapState& state = maps_[map];
    if (!state.viewSet) {
        const plat::ScreenMetrics screen = plat::screenMetrics();
        state.view.width = std::max(screen.widthPx, 1);
        state.view.height = std::max(screen.heightPx, 1);
        XGORECT extent{};
        if (map && XgoGetMapExtent(map, &extent)) state.view.fit(extent);
        state.viewSet = true;
    }
    return state.view;
}

void Services::setViewport(XGOMAP map, int widthPx, int heightPx) {
    ViewTransform& v = view(map);
    if (widthPx > 0) v.width = widthPx;
    if (heightPx > 0) v.height = heightPx;
}

void Services::fitView(XGOMAP map) {
    ViewTransform& v = view(map);
    XGORECT extent{};
    if (map && XgoGetMapExtent(map, &extent)) v.fit(extent);
}

int Services::notifyMouseMode(XGOMAP map, unsigned message) {
    const MouseModes::Mode* mode = mouse_.find(mouse_.current());
    if (!mode || !mode->proc) return 0;
    // Two modes that make each other current on activation must not recurse forever.
    if (mouseDepth_ >= 8) return 0;
    // The procedure may register modes, which can reallocate modes_ and leave mode dangling, so
    // the pointer is read before the call.
    const XGOMOUSEPROC proc = mode->proc;
    ++mouseDepth_;
    int result = 0;
    try {
        result = proc(map, viewWindow_, message);
    } catch (...) {
        result = 0;  // nothing from an add-on may unwind into the host
    }
    --mouseDepth_;
    return result;
}

int Services::mouseInput(XGOMAP map, unsigned message, XGOPOINT windowPoint) {
    // Input for a map the session does not have open is ignored and answers 0.
    if (!display(map)) return 0;
    mouse_.cursor = windowPoint;
    mouse_.cursorMap = map;
    // Window input carries no exact map position, so one left over from scripted input is cleared;
    // the selection tool then maps window points through the view.
    mouse_.exactMapPosition.reset();
    if (message == kMouseDown) {
        mouse_.buttonDown = true;
        mouse_.downPoint = windowPoint;
        mouse_.downMapPosition.reset();
    }
    const int result = mouse_.current() == 0 ? hostSelectionTool(map, message) : notifyMouseMode(map, message);
    // The button is released only after the handler has seen the up message, so the handler still
    // sees buttonDown true.
    if (message == kMouseUp) mouse_.buttonDown = false;
    return result;
}

int Services::mouseInputAt(XGOMAP map, unsigned message, int32_t x, int32_t y) {
    if (!display(map)) return 0;
    // The window point is derived from the exact position so modes reading cursor see a matching
    // point, while the selection tool uses the exact value.
    mouse_.cursor = view(map).toWindow(x, y);
    mouse_.cursorMap = map;
    mouse_.exactMapPosition = std::make_pair(x, y);
    if (message == kMouseDown) {
        mouse_.buttonDown = true;
        mouse_.downPoint = mouse_.cursor;
        mouse_.downMapPosition = mouse_.exactMapPosition;
    }
    const int result = mouse_.current() == 0 ? hostSelectionTool(map, message) : notifyMouseMode(map, message);
    if (message == kMouseUp) mouse_.buttonDown = false;
    return result;
}

void Services::dragRectangle(XGOMAP map, const XGORECT& r, int moves) {
    if (!display(map)) return;
    mouseInputAt(map, kMouseDown, r.x1, r.y1);
    // Intermediate points are interpolated in double, and the last one is pinned to the corner.
    // From (0,0) to (10,5) with 3 moves, the moves go to (3,1), (6,3) and (10,5).
    moves = std::max(moves, 1);
    for (int i = 1; i <= moves; ++i) {
        const double t = static_cast<double>(i) / moves;
        const auto x = static_cast<int32_t>(r.x1 + (static_cast<double>(r.x2) - r.x1) * t);
        const auto y = static_cast<int32_t>(r.y1 + (static_cast<double>(r.y2) - r.y1) * t);
        mouseInputAt(map, kMouseMove, i == moves ? r.x2 : x, i == moves ? r.y2 : y);
    }
    mouseInputAt(map, kMouseUp, r.x2, r.y2);
}

int Services::hostSelectionTool(XGOMAP map, unsigned message) {
    // Anything other than the up of a press made while this tool was current just answers 1.
    if (message != kMouseUp || !map || !mouse_.buttonDown) return 1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (mouse_.downMapPosition) {
        x1 = mouse_.downMapPosition->first;
        y1 = mouse_.downMapPosition->second;
    } else {
        view(map).toMap(mouse_.downPoint, &x1, &y1);
    }
    if (mouse_.exactMapPosition) {
        x2 = mouse_.exactMapPosition->first;
        y2 = mouse_.exactMapPosition->second;
    } else {
        view(map).toMap(mouse_.cursor, &x2, &y2);
    }
    // Normalised so a drag in any direction works; equal corners mean a click.
    const XGORECT r{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    const bool click = r.x1 == r.x2 && r.y1 == r.y2;
    XgoClearSelection(map);
    const long count = XgoHostGetObjectCount(map);
    XGOOBJECT* topmost = nullptr;
    // Objects are indexed from 1 to count. Hidden objects and objects of hidden subtypes are
    // skipped, and a box that only touches the rectangle's edge still counts as overlapping.
    for (long i = 1; i <= count; ++i) {
        XGOOBJECT* object = XgoHostGetObjectAt(map, i);
        if (!object || XgoHostGetObjectVisible(map, object) != 1) continue;
        const SubtypeRef ref{XgoGetObjectTypeNo(map, object), XgoGetObjectSubtypeNo(map, object)};
        if (XgoGetSubtypeVisible(map, ref.type, ref.subtype) != 1) continue;
        int32_t bx1, by1, bx2, by2;
        if (!XgoGetObjectBox(map, object, &bx1, &by1, &bx2, &by2)) continue;
        if (bx2 < r.x1 || bx1 > r.x2 || by2 < r.y1 || by1 > r.y2) continue;
        if (click)
            topmost = object;  // later objects are drawn above earlier ones
        else
            XgoHostSelectObject(map, object, 1);
    }
    if (click && topmost) XgoHostSelectObject(map, topmost, 1);
    return 1;
}

// ---------------------------------------------------------------- progress

bool Services::progressBegin(long total, const std::wstring& text, bool cancellable) {
    progress_.open = true;
    // A negative total is stored as 0. runs counts every begin, and the first caption is formatted
    // with step 0.
    progress_.total = total < 0 ? 0 : total;
    progress_.current = 0;
    progress_.text = text;
    progress_.cancellable = cancellable;
    progress_.stopped = false;
    ++progress_.runs;
    if (hooks()) hooks()->progressBegin(progress_.total, formatProgressText(text, 0, progress_.total), cancellable);
    return true;
}

bool Services::progressStep(long step) {
    if (!progress_.open) return true;
    // A non-positive step adds nothing, but the step is still reported and a stop is still asked
    // about.
    if (step > 0) progress_.current += step;
    if (hooks()) {
        hooks()->progressStep(progress_.current, progress_.total,
                              formatProgressText(progress_.text, progress_.current, progress_.total));
        // The hooks are polled only while a cancellable run has not stopped, so stopRequested
        // stops being asked once it says yes.
        if (progress_.cancellable && !progress_.stopped && hooks()->stopRequested()) progress_.stopped = true;
    }
    // Only a cancellable display has a stop button.
    return !(progress_.cancellable && progress_.stopped);
}

void Services::requestStop() {
    // Ignored when no progress is open or the display has no stop button.
    if (progress_.open && progress_.cancellable) progress_.stopped = true;
}

void Services::progressEnd() {
    const bool wasOpen = progress_.open;
    progress_.open = false;
    progress_.stopped = false;
    if (wasOpen && hooks()) hooks()->progressEnd();
}

void Services::setStatusText(std::wstring text) {
    if (hooks()) hooks()->statusText(text);
    keepStatusText(std::move(text));
}

void Services::setStatusTextFromAnsi(std::string_view ansi) {
    std::wstring text = plat::fromAnsi(ansi);
    // The hook gets both the converted text and the original bytes; only the converted text is
    // kept.
    if (hooks()) hooks()->statusTextFromAnsi(text, ansi);
    keepStatusText(std::move(text));
}

void Services::keepStatusText(std::wstring text) {
    // Keep the recent texts only: a long run sets one per object created.
    auto& texts = activity_.statusTexts;
    // Trimming waits until the list reaches twice the limit, then keeps the newest 1000. After the
    // first trim the list holds between 1001 and 2000 texts, and a trim runs once every 1000
    // texts.
    if (texts.size() >= 2 * HostActivity::kStatusTextsKept)
        texts.erase(texts.begin(), texts.end() - HostActivity::kStatusTextsKept);
    texts.push_back(std::move(text));
}

void Services::showMessage(const std::wstring& text) {
    activity_.messages.push_back(text);
    log(L"message " + text);
    if (hooks()) hooks()->showMessage(text);
}

// ---------------------------------------------------------------- host commands

bool Services::runHostCommand(long command) {
    // Every command is recorded and logged, including the ones answered false.
    activity_.hostCommands.push_back(command);
    log(L"host command " + std::to_wstring(command));
    XGOMAP map = XgoGetCurrentMap();
    switch (command) {
        case 7:  // redraw
            redrawMap(map);
            return true;
        case 50:  // the host's appearance editor
            // Redraws only when the hook reports that something was changed.
            if (hooks() && hooks()->editAppearance()) redrawMap(map);
            return true;
        case 60: {  // the host's display tab chooser
            MapDisplay* d = display(map);
            if (!d) return false;
            if (hooks()) {
                std::vector<std::pair<long, std::wstring>> tabs;
                // Tab names are converted from the ANSI code page for the hook.
                for (const DisplayTab& t : d->tabs())
                    tabs.emplace_back(t.number, plat::fromAnsi(t.name));
                const long chosen = hooks()->chooseDisplayTab(tabs);
                // A choice of 0 or less is a cancel; an unknown tab number makes selectTab fail,
                // so no redraw happens.
                if (chosen > 0 && selectTab(map, chosen)) redrawMap(map);
            }
            return true;
        }
        default:
            return false;
    }
}

void Services::updateInterface() {
    ++activity_.interfaceUpdates;
    log(L"update interface");
    if (hooks()) hooks()->interfaceUpdated();
}

// Each refresh only counts, logs and notifies the hooks; the map is not looked at.
void Services::redrawMap(XGOMAP /*map*/) {
    ++activity_.mapRedraws;
    log(L"redraw map");
    if (hooks()) hooks()->mapRedrawn();
}

void Services::updateMapView(XGOMAP /*map*/) {
    ++activity_.mapViewUpdates;
    log(L"update map view");
    if (hooks()) hooks()->mapRedrawn();
}

void Services::redrawView(XGOMAP /*map*/) {
    ++activity_.viewRedraws;
    log(L"redraw view");
    if (hooks()) hooks()->mapRedrawn();
}

void Services::refreshTabs(XGOMAP /*map*/) {
    ++activity_.tabRefreshes;
    log(L"refresh tabs");
    if (hooks()) hooks()->interfaceUpdated();
}

// ---------------------------------------------------------------- display state

MapDisplay* Services::display(XGOMAP map) {
    Session* session = Session::get();
    // A handle the session does not know gives null without creating an entry in maps_.
    Map* m = session && map ? session->map(map) : nullptr;
    if (!m) return nullptr;
    MapState& state = maps_[map];
    // Built once per open map and kept until forgetMap erases the entry.
    if (!state.display) state.display = std::make_unique<MapDisplay>(*m);
    return state.display.get();
}

void Services::forgetMap(XGOMAP map) {
    maps_.erase(map);
}

StyleSlot* Services::checkStyle(XGOSTYLE style) {
    if (!style) return nullptr;
    // The handle is only compared as an address; it is returned only when a created display owns
    // that slot.
    const auto* slot = reinterpret_cast<const StyleSlot*>(style);
    for (auto& [map, state] : maps_)
        if (state.display && state.display->ownsStyle(slot)) return const_cast<StyleSlot*>(slot);
    return nullptr;
}

LabelLayer* Services::checkLayer(XGOLAYER layer) {
    if (!layer) return nullptr;
    const auto* l = reinterpret_cast<const LabelLayer*>(layer);
    for (auto& [map, state] : maps_) {
        if (!state.display) continue;
        state.display->layers();  // drops the layers of deleted subtypes
        if (state.display->ownsLayer(l)) return const_cast<LabelLayer*>(l);
    }
    return nullptr;
}

}  // namespace xgo

namespace xgo {

bool Services::storeTab(XGOMAP map, long tab) {
    MapDisplay* d = display(map);
    DisplayTab* t = d ? d->tab(tab) : nullptr;
    if (!t) return false;
    // Clearing first drops subtypes that no longer exist from the tab.
    t->visibility.clear();
    for (const SubtypeRef& ref : d->allSubtypes())
        t->visibility[ref] = d->subtypeVisible(ref);
    return true;
}

bool Services::selectTab(XGOMAP map, long tab) {
    MapDisplay* d = display(map);
    DisplayTab* t = d ? d->tab(tab) : nullptr;
    if (!t) return false;
    // Subtypes made after the tab was stored keep their state.
    for (const auto& [ref, visible] : t->visibility)
        d->setSubtypeVisible(ref, visible);
    d->setCurrentTab(tab);
    return true;
}

}  // namespace xgo
