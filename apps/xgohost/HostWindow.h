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
class QToolBar;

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
    // "Enregistrer": to the map's file, or asks for one (as "Enregistrer
    // sous..."). False when nothing was saved.
    bool saveCurrent();
    bool saveCurrentAs();
    // Closes the current map after the save question; false when the user
    // kept it (Annuler, or a save that failed).
    bool closeCurrentMap();

    // Unsaved changes of a map (the host notes what may change a map: the
    // add-ons' commands and dialogs that redraw it or change its objects,
    // imports, layouts, display tabs).
    bool isModified(XGOMAP map) const;
    void setModified(XGOMAP map, bool modified);
    // The file a map was opened from or saved to (empty for a new map).
    QString documentPath(XGOMAP map) const;
    // Asks whether the changes of `map` are saved first (Enregistrer / Ne
    // pas enregistrer / Annuler). True to go on: saved, not modified, or the
    // changes dropped; false on Annuler or a failed save.
    bool confirmDropChanges(XGOMAP map);
    // Makes an open map the one shown (the Fenêtre menu).
    void switchToMap(XGOMAP map);

    // The tool bar of the add-ons' commands (with those outside their menus).
    QToolBar* commandBar() const { return m_commandBar; }
    // The tool bar's button of a command, null when it has none.
    QAction* barAction(int id) const;
    // The caption of the add-ons' message boxes.
    QString messageCaption() const;
    // The Fenêtre menu (rebuilt when it opens).
    QMenu* windowMenu() const { return m_windowMenu; }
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
    void addAddOnItems(QMenu* menu, long parentHandle);
    void buildCommandBar();
    void refreshCommandBar();
    void restorePlacement();
    void fillWindowMenu();
    void fillHelpMenu(QMenu* menu);
    void showError(const QString& text);
    void updateTitle();
    void setBusy(bool busy);
    // Around anything that may change the current map: a redraw asked for,
    // a progress run or a changed object count marks it modified.
    void beginMapAction();
    void endMapAction();
    void noteMapTouched();
    // Forgets closed maps, learns maps a command opened.
    void syncDocuments();
    void showSelectionStatus();
    void saveWindowPlacement();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Document {
        QString path;
        bool modified = false;
    };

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
    std::vector<std::pair<int, QAction*>> m_barCommands;  // tool bar buttons by command
    std::map<XGOMAP, Document> m_documents;
    QToolBar* m_commandBar = nullptr;
    QMenu* m_windowMenu = nullptr;
    QLabel* m_selection = nullptr;
    int m_busy = 0;
    int m_mapActions = 0;
    bool m_touched = false;
    bool m_progressRan = false;
    long m_objectsBefore = 0;
};

}  // namespace xgohost
