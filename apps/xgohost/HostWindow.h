#pragma once
// The desktop host's main window: a host session with its add-ons, the menu
// bar (the host's menus and the items add-ons insert, their states asked of
// the add-on each time a menu opens), the map view, the status line, the
// progress dialog with its stop button, and opening, importing and saving
// maps. Dialogs of add-ons are drawn by the toolkit's Qt backend.
#include <QMainWindow>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <xgo.h>

#include "platform/clock/Clock.h"
#include "platform/ui/qt/QtBackend.h"

class QLabel;
class QMenu;
class QProgressDialog;

namespace xgohost {

class MapCanvas;
class DesktopHooks;
class DesktopPrinter;
class ProgramLauncher;
class DisplayTabBar;
class LayoutWindow;

struct HostOptions {
    std::string addOnList;               // add-on list file; empty: none
    std::vector<std::string> addOnDirs;  // where modules are looked for
    // Where the programs shipped with the host are (fmtadm), for the add-ons
    // that start one which is not where their settings say.
    std::vector<std::string> programDirs;
};

class HostWindow : public QMainWindow {
public:
    // Creates the host session (one per process).
    HostWindow();
    ~HostWindow() override;

    // Loads and starts the add-ons of the list, then builds the menus.
    // Answers the load errors (empty when all went well).
    std::vector<std::string> startAddOns(const HostOptions& options);

    MapCanvas* canvas() const { return m_canvas; }
    plat::ui::qt::QtBackend& backend() { return m_backend; }

    // The action of an add-on command, null when no menu item carries it.
    QAction* commandAction(int id) const;
    // Runs a menu command as a click on its item does.
    void runCommand(int id);
    // Asks the add-ons for the states of a menu's items (as when it opens).
    void refreshMenuStates(QMenu* menu);

    bool newMap(const QString& name);
    bool openDocument(const QString& path);
    bool saveDocument(const QString& path);
    bool importVector(const QString& path);
    // Shows the current map of the session (after a command opened or closed one).
    void followCurrentMap();
    // Selects a display tab of the current map, as a click on it does.
    void selectDisplayTab(long number);
    // The layouts window of the current map (modal).
    void showLayouts();

    DisplayTabBar* displayTabs() const { return m_tabs; }
    // The layouts window while it is open, else null.
    LayoutWindow* layoutWindow() const { return m_layoutWindow; }

    // Progress display, shown by the session's hooks.
    QProgressDialog* progressDialog() const { return m_progress; }
    // Where what the add-ons print goes (a PDF the user chooses).
    DesktopPrinter& printer() { return *m_printer; }

private:
    friend class DesktopHooks;
    void buildMenus();
    void addAddOnItems(QMenu* menu, int32_t parentHandle);
    void showError(const QString& text);
    void updateTitle();
    void setBusy(bool busy);

    plat::ui::qt::QtBackend m_backend;
    std::unique_ptr<DesktopHooks> m_hooks;
    std::unique_ptr<DesktopPrinter> m_printer;
    std::shared_ptr<ProgramLauncher> m_launcher;   // installed while no other process sink is
    std::shared_ptr<plat::Clock> m_previousClock;  // set while the desktop clock is installed
    MapCanvas* m_canvas = nullptr;
    DisplayTabBar* m_tabs = nullptr;
    LayoutWindow* m_layoutWindow = nullptr;
    QLabel* m_position = nullptr;
    QProgressDialog* m_progress = nullptr;
    std::map<int, QAction*> m_commands;
    int m_busy = 0;
};

}  // namespace xgohost
