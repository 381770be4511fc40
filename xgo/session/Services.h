#pragma once
// Host services of the session: add-ons and their events, menus, mouse
// modes, progress and status, host commands, and the display state of every
// map. This is the C++ side a host application (xgorun, xgohost) and the
// renderer use; add-ons reach the same state through xgo.h.
//
// One instance per session (Services::current()); it is emptied when the
// session ends. Everything runs on the host's user-interface thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xgo.h"
#include "xgo/session/AddOnRegistry.h"
#include "xgo/session/DisplayState.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/MenuTree.h"
#include "xgo/session/MouseModes.h"
#include "xgo/session/ViewTransform.h"

namespace xgo {

class Session;

// Menu state answers of event 38.
constexpr long kMenuEnabled = 0;
constexpr long kMenuGreyed = 0x10000;
constexpr long kMenuChecked = 0x20000;

struct ProgressState {
    bool open = false;
    long total = 0;
    long current = 0;
    std::wstring text;  // as given, with its %ld
    bool cancellable = false;
    bool stopped = false;
    long runs = 0;  // progress displays opened so far
};

// What the host did on the add-ons' behalf, for tests and transcripts.
struct HostActivity {
    long interfaceUpdates = 0;
    long mapRedraws = 0;
    long mapViewUpdates = 0;
    long viewRedraws = 0;
    long tabRefreshes = 0;
    std::vector<long> hostCommands;
    // The latest kStatusTextsKept at least (a long run sets one per step:
    // what is kept must not grow with the work).
    std::vector<std::wstring> statusTexts;
    static constexpr std::size_t kStatusTextsKept = 1000;
    std::vector<std::wstring> messages;
    // One line per host action, in order: "update interface", "host command 7",
    // "redraw map", "update map view", "redraw view", "refresh tabs",
    // "event 33068 to ZETA42_MAJ_COURANTE dropped", "event 32901 to ORVALISV47",
    // "message <text>", "status <text>".
    std::vector<std::wstring> log;
};

class Services {
public:
    // The services of the current session.
    static Services& current();
    // Empties everything: add-ons unloaded, menus, modes, display state,
    // activity. Called when a session ends (and by tests).
    static void resetCurrent();

    Services();
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // ---- Host hooks (not owned; null = nothing shown). Process-wide: they
    // outlive sessions, so a host may install them before creating one.
    static void setHooks(HostHooks* hooks);
    HostHooks* hooks() const;

    // ---- Add-ons
    AddOnRegistry& addOns() { return addOns_; }
    bool registerAddOn(const std::wstring& name, XGOADDONPROC entry);
    // Loads the modules of an add-on list (AddOnList.h); answers the number loaded.
    int loadAddOnList(const std::string& listPath, const std::vector<std::string>& searchDirs,
                      std::vector<std::string>* errors);
    // Load event (4) to every add-on, then ready (61). An add-on that refuses
    // the load event loses its menus and mouse modes.
    void startAddOns();
    // XgoSendAddOnEvent: routed by name, recorded in the activity log.
    long sendAddOnEvent(const std::wstring& name, long event, long param, bool* delivered = nullptr);

    // ---- Menus
    MenuTree& menus() { return menus_; }
    int32_t addMenuItem(void* instance, const std::wstring& caption, int32_t anchor, int32_t id, int32_t flags);
    // Event 7 / event 38 to the add-on that inserted the command. A command
    // nobody inserted answers 0 / greyed.
    long runMenuCommand(int id);
    long menuState(int id);

    // ---- Mouse
    MouseModes& mouseModes() { return mouse_; }
    int32_t registerMouseMode(XGOMOUSEPROC proc, long kind);
    bool setMouseMode(int32_t mode);
    // The view of a map: fitted to the map's extent on first use, sized from
    // the screen metrics until the host gives its window size.
    ViewTransform& view(XGOMAP map);
    void setViewport(XGOMAP map, int widthPx, int heightPx);
    void fitView(XGOMAP map);
    // Window handle passed to mouse procedures (the desktop host's canvas).
    void setViewWindow(void* window) { viewWindow_ = window; }
    // Mouse input from the host: window coordinates, or an exact map position
    // (stored coordinates) for scripted input. `message` is 512, 513 or 514.
    // The current mode receives it; mode 0 (the host's selection tool) selects
    // the visible objects touched by the rectangle dragged, or the topmost one
    // under a click. Answers the procedure's result (1 for the host tool).
    int mouseInput(XGOMAP map, unsigned message, XGOPOINT windowPoint);
    int mouseInputAt(XGOMAP map, unsigned message, int32_t x, int32_t y);
    // Button down at one corner, moves, button up at the other (stored coordinates).
    void dragRectangle(XGOMAP map, const XGORECT& mapRect, int moves = 3);
    // A host notice (1124-1128) to the current mode. 0 when no mode is current.
    int notifyMouseMode(XGOMAP map, unsigned message);

    // ---- Progress and status
    const ProgressState& progress() const { return progress_; }
    bool progressBegin(long total, const std::wstring& text, bool cancellable);
    bool progressStep(long step);  // false once a stop was requested
    void progressEnd();
    // Asks the running progress to stop (scripts, the desktop stop button).
    void requestStop();
    void setStatusText(std::wstring text);
    // A text in the ANSI code page (what add-ons give).
    void setStatusTextFromAnsi(std::string_view ansi);
    void showMessage(const std::wstring& text);

    // ---- Host commands and refreshes
    bool runHostCommand(long command);
    void updateInterface();
    void redrawMap(XGOMAP map);
    void updateMapView(XGOMAP map);
    void redrawView(XGOMAP map);
    void refreshTabs(XGOMAP map);
    HostActivity& activity() { return activity_; }

    // ---- Display state
    // The display state of an open map (created on first use); null when the
    // map is not open.
    MapDisplay* display(XGOMAP map);
    // Drops what belongs to a map (closed map).
    void forgetMap(XGOMAP map);
    // Every style slot / label layer handed out, for handle checks.
    StyleSlot* checkStyle(XGOSTYLE style);
    LabelLayer* checkLayer(XGOLAYER layer);
    // Stores the current visibility of every subtype of the map into a tab /
    // restores it from the tab.
    bool storeTab(XGOMAP map, long tab);
    bool selectTab(XGOMAP map, long tab);

private:
    void log(std::wstring line);
    void keepStatusText(std::wstring text);
    int hostSelectionTool(XGOMAP map, unsigned message);
    void dropAddOnLeftovers(const std::wstring& name);

    struct Binding;
    void bind(Session& session);
    Session* session_ = nullptr;
    std::weak_ptr<Binding> binding_;
    AddOnRegistry addOns_;
    MenuTree menus_;
    MouseModes mouse_;
    void* viewWindow_ = nullptr;
    int mouseDepth_ = 0;
    ProgressState progress_;
    HostActivity activity_;
    struct MapState {
        std::unique_ptr<MapDisplay> display;
        ViewTransform view;
        bool viewSet = false;
    };
    std::unordered_map<XGOMAP, MapState> maps_;
};

}  // namespace xgo
