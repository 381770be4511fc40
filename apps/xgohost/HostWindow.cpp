/*
 * The desktop host's main window. It creates the process's single xgo session, installs
 * DesktopHooks as the host's callbacks, swaps in DesktopClock on a real clock, and builds the
 * menus and command bar from the host's menu tree and toolbar.ini. Every user action (a menu
 * command, a dialog handler or a mode input) is wrapped in setBusy, beginMapAction and the
 * printer's beginAction, which nest through counters and are unwound in reverse order. At the
 * outermost end, a redraw or a change in the current map's object count marks the map as modified.
 * m_documents keeps a path and a modified flag for each open map, is resynced with the host's map
 * list, and followCurrentMap then brings the canvas, tabs, title, selection label and command bar
 * up to date.
 */
#include "apps/xgohost/HostWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "apps/xgohost/DesktopPrinter.h"
#include "apps/xgohost/DisplayTabBar.h"
#include "apps/xgohost/ImportDialog.h"
#include "apps/xgohost/LayoutWindow.h"
#include "apps/xgohost/MapCanvas.h"
#include "apps/xgohost/ProgramLauncher.h"
#include "apps/xgohost/SaveQuestion.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"

#include <xgo_host.h>

namespace xgohost {

namespace {

QString qs(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// A null text from the host becomes an empty string.
QString fromUtf8(const char* text) {
    return QString::fromUtf8(text ? text : "");
}

// What modules export to hand their bitmap resources to a drawing host.
constexpr char kBitmapEntry[] = "OrvalisLoadBitmap";

// A text answered by a host call of the (buffer, size) kind.
template <typename Call>
std::string hostText(Call call) {
    // The (buffer, size) convention: the first call, with no buffer, answers the length; the
    // buffer gets one more byte for the terminator; the second call's answer is the length kept.
    // For example, an answer of 5 gives a 6-byte buffer resized to 5. Negative answers are clamped
    // to 0.
    std::string text(static_cast<size_t>(std::max(call(nullptr, 0L), 0L)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(call(text.data(), static_cast<long>(text.size())), 0L)));
    return text;
}

struct MenuEntry {
    XgoMenuItemInfo info{};
    QString caption;
};

std::optional<MenuEntry> menuEntry(long handle) {
    MenuEntry entry;
    const std::string caption =
        hostText([&](char* buffer, long size) { return XgoHostGetMenuEntry(handle, &entry.info, buffer, size); });
    // The captured call already filled entry.info; a negative answer to this size query marks the
    // handle as unknown, and the entry is then dropped.
    if (XgoHostGetMenuEntry(handle, &entry.info, nullptr, 0) < 0) return std::nullopt;
    entry.caption = QString::fromStdString(caption);
    return entry;
}

// The add-on commands of the tool bar, read from `toolbar.ini` of the config
// directory: one "number=caption" line each, in order; "-" a separator.
struct BarCommand {
    int id = 0;  // 0: separator
    QString caption;
};

// Blank, ';', '#' and '[' lines are skipped, and "-" adds a separator. Any other line needs a
// positive number before an '=' that is not the first character: "1316=Export" gives {1316,
// "Export"}, while "=Export" and "12" (no '=', so equal is -1) are dropped. A missing file gives
// an empty list.
std::vector<BarCommand> readBarCommands(const std::filesystem::path& file) {
    std::vector<BarCommand> commands;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || text.startsWith('[')) continue;
        if (text == QStringLiteral("-")) {
            commands.push_back({});
            continue;
        }
        const auto equal = text.indexOf('=');
        bool number = false;
        const int id = text.left(equal).trimmed().toInt(&number);
        if (equal > 0 && number && id > 0) commands.push_back({id, text.mid(equal + 1).trimmed()});
    }
    return commands;
}

// The host's "?" menu.
constexpr long kHelpMenu = 99;

// Where the window's place is kept between sessions.
constexpr wchar_t kPlacementKey[] = L"Software\\Atlas\\xgohost";
// The value text is "x y width height maximised", written by saveWindowPlacement and read back by
// restorePlacement.
constexpr wchar_t kPlacementName[] = L"Fenetre";

// Event asking an add-on for the state of one of its commands.
constexpr long kEventMenuState = 38;

// The state of a command: from the add-on that put it in a menu, else from
// the add-ons in loading order (commands outside the menus).
long commandState(int id) {
    // A command in a menu is asked of the host. Otherwise each add-on is sent event 38 in loading
    // order, and the first to answer enabled or checked decides; without such an answer, the
    // command is greyed.
    if (XgoHostHasMenuCommand(id)) return XgoHostGetMenuState(id);
    for (long i = 1, n = XgoHostGetAddOnCount(); i <= n; ++i) {
        const long state = XgoHostCallAddOn(i, kEventMenuState, id);
        if (state == XGO_MENU_ENABLED || state == XGO_MENU_CHECKED) return state;
    }
    return XGO_MENU_GREYED;
}

// The letter a caption's "&" marks, lower case (0 when none).
QChar mnemonicOf(const QString& caption) {
    // A doubled "&&" is a literal ampersand and is stepped over: "&Fichier" gives 'f', while
    // "A&&B" gives a null character.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// The caption with its mnemonic moved to the first letter not taken yet.
QString freeMnemonic(const QString& caption, std::set<QChar>& taken) {
    // Single ampersands are removed while doubled ones survive through a placeholder. The mark
    // then goes before the first letter not taken that does not follow a kept '&': with 'f' taken,
    // "&Fichier" becomes "F&ichier". With no free letter, the caption keeps no mnemonic.
    QString plain = caption;
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove('&');
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&&"));
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i].toLower();
        if (!c.isLetter() || taken.count(c) || (i > 0 && plain[i - 1] == '&')) continue;
        taken.insert(c);
        return plain.left(i) + '&' + plain.mid(i);
    }
    return plain;
}

// The first call counts the children and the second fills them; its answer is clamped to the
// vector's size, so a larger or negative answer never reads past the entries filled.
std::vector<long> menuChildren(long parent) {
    std::vector<long> handles(static_cast<size_t>(std::max(XgoHostGetMenuChildren(parent, nullptr, 0), 0L)));
    handles.resize(static_cast<size_t>(
        std::clamp(XgoHostGetMenuChildren(parent, handles.data(), static_cast<long>(handles.size())), 0L,
                   static_cast<long>(handles.size()))));
    return handles;
}

}  // namespace

// How the session's progress, status texts and messages reach the user
// (installed as the host's hooks, XgoHostSetHooks).
class DesktopHooks {
public:
    explicit DesktopHooks(HostWindow& window) : m_window(window) {}

    // The callbacks capture nothing, so they convert to plain function pointers; context carries
    // this object, and self() casts it back. HostWindow clears the hooks in its destructor before
    // this object is destroyed.
    XgoHostHooks hostHooks() {
        XgoHostHooks h{};
        h.context = this;
        h.progressBegin = [](void* c, long total, const char* text, int cancellable) {
            self(c).progressBegin(total, fromUtf8(text), cancellable != 0);
        };
        h.progressStep = [](void* c, long current, long total, const char* text) {
            self(c).progressStep(current, total, fromUtf8(text));
        };
        h.progressEnd = [](void* c) { self(c).progressEnd(); };
        h.stopRequested = [](void* c) { return self(c).stopRequested() ? 1 : 0; };
        h.statusText = [](void* c, const char* text) { self(c).statusText(fromUtf8(text)); };
        h.showMessage = [](void* c, const char* text) { self(c).showMessage(fromUtf8(text)); };
        // The host passes count parallel arrays of tab numbers and names, which are paired here
        // for the dialog.
        h.chooseDisplayTab = [](void* c, long count, const long* numbers, const char* const* names) {
            std::vector<std::pair<long, QString>> tabs;
            for (long i = 0; i < count; ++i)
                tabs.emplace_back(numbers[i], fromUtf8(names[i]));
            return self(c).chooseDisplayTab(tabs);
        };
        h.editAppearance = [](void* c) { return self(c).editAppearance() ? 1 : 0; };
        // noteMapTouched counts only inside a map action, where it makes endMapAction mark the map
        // as modified even when no object was added or removed.
        h.mapRedrawn = [](void* c) {
            self(c).m_window.noteMapTouched();
            self(c).m_window.m_canvas->requestRender();
        };
        h.interfaceUpdated = [](void* c) {
            self(c).m_window.m_canvas->updateCursor();
            self(c).m_window.m_tabs->showTabsOf(self(c).m_window.m_canvas->map());
        };
        return h;
    }

private:
    static DesktopHooks& self(void* context) { return *static_cast<DesktopHooks*>(context); }

    // Any earlier display is replaced. m_progressRan tells runCommand that the command showed
    // progress. QProgressDialog takes int, so the total is clamped to [0, 2^30]; a total of 0
    // gives a range of 0..0, which shows a busy indicator. A job that cannot be cancelled loses
    // the button.
    void progressBegin(long total, const QString& text, bool cancellable) {
        m_window.m_progressRan = true;
        auto*& dialog = m_window.m_progress;
        delete dialog;
        dialog = new QProgressDialog(&m_window);
        dialog->setWindowTitle(QStringLiteral("Traitement en cours"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setLabelText(text);
        dialog->setRange(0, static_cast<int>(std::clamp<long>(total, 0, 1 << 30)));
        dialog->setValue(0);
        if (cancellable)
            dialog->setCancelButtonText(QStringLiteral("Arrêter"));
        else
            dialog->setCancelButton(nullptr);
        dialog->show();
        QCoreApplication::processEvents();
    }
    void progressStep(long current, long total, const QString& text) {
        QProgressDialog* dialog = m_window.m_progress;
        if (!dialog) return;
        // The maximum follows the total whenever the add-on changes it, and the current value is
        // clamped into the range.
        if (dialog->maximum() != total) dialog->setMaximum(static_cast<int>(std::clamp<long>(total, 0, 1 << 30)));
        dialog->setValue(static_cast<int>(std::clamp<long>(current, 0, dialog->maximum())));
        dialog->setLabelText(text);
        // The stop button and repaints work while the add-on computes.
        QCoreApplication::processEvents();
    }
    // The member is cleared first, as in the printer's closeProgress, so later steps and stop
    // queries see no display.
    void progressEnd() {
        if (QProgressDialog* dialog = m_window.m_progress) {
            m_window.m_progress = nullptr;
            dialog->hide();
            dialog->deleteLater();
        }
    }
    // Processing events first lets a pending click on Arrêter be seen; with no display shown, the
    // answer is always false.
    bool stopRequested() {
        QCoreApplication::processEvents();
        return m_window.m_progress && m_window.m_progress->wasCanceled();
    }
    void statusText(const QString& text) { m_window.statusBar()->showMessage(text); }
    void showMessage(const QString& text) {
        QMessageBox::information(m_window.isVisible() ? &m_window : nullptr, m_window.messageCaption(), text);
    }
    // The chosen name is mapped back to its tab number; a cancelled dialog answers 0.
    long chooseDisplayTab(const std::vector<std::pair<long, QString>>& tabs) {
        QStringList names;
        for (const auto& tab : tabs)
            names << tab.second;
        bool ok = false;
        const QString chosen = QInputDialog::getItem(&m_window, QStringLiteral("Onglets d'affichage"),
                                                     QStringLiteral("Onglet :"), names, 0, false, &ok);
        if (!ok) return 0;
        const auto index = names.indexOf(chosen);
        return index >= 0 ? tabs[static_cast<std::size_t>(index)].first : 0;
    }
    // The message is shown and the answer is always false.
    bool editAppearance() {
        QMessageBox::information(&m_window, QStringLiteral("Apparence"),
                                 QStringLiteral("L'éditeur d'apparence n'est pas disponible dans cette version."));
        return false;
    }

    HostWindow& m_window;
};

// A second window fails here, because the host allows one session. The hooks are installed before
// anything else could call them. The clock is replaced only when the current one is a RealClock,
// and the previous one is kept so the destructor can restore it.
HostWindow::HostWindow() {
    if (!XgoSessionCreate()) throw std::runtime_error("a host session already exists");
    m_hooks = std::make_unique<DesktopHooks>(*this);
    const XgoHostHooks hooks = m_hooks->hostHooks();
    XgoHostSetHooks(&hooks);
    plat::installFirstRunSettings();

    setWindowTitle(QStringLiteral("xgohost"));
    m_canvas = new MapCanvas(this);
    m_tabs = new DisplayTabBar(this);
    m_tabs->onChosen = [this](long number) { selectDisplayTab(number); };
    auto* centre = new QWidget(this);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_canvas, 1);
    setCentralWidget(centre);
    m_selection = new QLabel(this);
    statusBar()->addPermanentWidget(m_selection);
    m_position = new QLabel(this);
    m_position->setMinimumWidth(220);
    statusBar()->addPermanentWidget(m_position);
    statusBar()->showMessage(QStringLiteral("Prêt"));
    m_canvas->onCursorMoved = [this](int32_t x, int32_t y) {
        m_position->setText(QStringLiteral("X %1  Y %2").arg(x).arg(y));
    };

    m_printer = std::make_unique<DesktopPrinter>(this);
    m_printer->onStatus = [this](const QString& text) { statusBar()->showMessage(text); };
    // On the real clock the add-on's wait before each printed page is shown
    // and can be stopped; a host on a virtual clock (tests) keeps it.
    if (dynamic_cast<plat::RealClock*>(plat::currentClock().get())) {
        m_previousClock = plat::currentClock();
        plat::setCurrentClock(std::make_shared<DesktopClock>(*m_printer));
    }

    m_backend.setMainWindow(this);
    m_backend.onStatusText = [this](const std::wstring& text) { statusBar()->showMessage(qs(text)); };
    // Dialog handlers change maps: the picture being drawn is finished first,
    // and the next one waits for the end of the handler.
    // What a handler prints is collected for one PDF.
    m_backend.beforeUserAction = [this] {
        setBusy(true);
        beginMapAction();
        m_printer->beginAction();
    };
    m_backend.afterUserAction = [this] {
        m_printer->endAction();
        endMapAction();
        setBusy(false);
        followCurrentMap();
    };
    plat::ui::setCurrentBackend(&m_backend);
    m_canvas->onSelectionChanged = [this] { showSelectionStatus(); };
    m_backend.beforeMessageBox = [this] { m_canvas->drawPendingNow(); };
    m_canvas->beforeModeInput = [this] { beginMapAction(); };
    m_canvas->afterModeInput = [this] {
        endMapAction();
        updateTitle();
    };
    m_commandBar = new QToolBar(QStringLiteral("Commandes de l'atlas"), this);
    m_commandBar->setObjectName(QStringLiteral("commandBar"));
    m_commandBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, m_commandBar);
    restorePlacement();
    buildMenus();
}

// Teardown order matters: the canvas lets go of the map, modeless dialogs are destroyed, and the
// hooks, clock and process sink (the latter only if it is still this window's launcher) are
// restored. The printer ends any open run before the session goes. The bitmap source is cleared
// before XgoSessionDestroy unloads the modules it calls into.
HostWindow::~HostWindow() {
    m_canvas->setMap(nullptr);
    for (plat::ui::Dialog* dialog : plat::ui::openDialogs())
        if (!dialog->isModal()) dialog->destroyWindow();
    XgoHostSetHooks(nullptr);
    if (m_previousClock) plat::setCurrentClock(m_previousClock);
    if (m_launcher && plat::processSink() == m_launcher) plat::setProcessSink(nullptr);
    m_printer.reset();
    // No picture of a module may outlive it: the session unloads the modules.
    plat::ui::qt::setBitmapSource(nullptr);
    XgoSessionDestroy();
    if (&plat::ui::currentBackend() == &m_backend) plat::ui::setCurrentBackend(nullptr);
}

// A ProgramLauncher becomes the process sink only when none is installed yet. Load failures come
// back from XgoHostGetAddOnErrors one per line, and each line becomes one error string.
std::vector<std::string> HostWindow::startAddOns(const HostOptions& options) {
    std::vector<std::string> errors;
    if (!plat::processSink()) {
        std::vector<std::filesystem::path> dirs(options.programDirs.begin(), options.programDirs.end());
        m_launcher = std::make_shared<ProgramLauncher>(std::move(dirs));
        m_launcher->onMissing = [this](const QString& text) { statusBar()->showMessage(text); };
        plat::setProcessSink(m_launcher);
    }
    if (!options.addOnList.empty()) {
        std::vector<const char*> dirs;
        for (const std::string& dir : options.addOnDirs)
            dirs.push_back(dir.c_str());
        XgoHostLoadAddOnList(options.addOnList.c_str(), dirs.data(), static_cast<long>(dirs.size()));
        const QString failures = QString::fromStdString(hostText(XgoHostGetAddOnErrors));
        for (const QString& line : failures.split('\n', Qt::SkipEmptyParts))
            errors.push_back(line.toStdString());
    }
    // Dialog pictures come from the modules that own the dialogs.
    plat::ui::qt::setBitmapSource([](int id) {
        // Each add-on exporting the bitmap entry is asked in loading order, and the first nonzero
        // answer supplies the picture; otherwise the image is empty.
        QImage image;
        for (long i = 1, n = XgoHostGetAddOnCount(); i <= n; ++i) {
            using Load = int (*)(int, void*);
            if (auto load = reinterpret_cast<Load>(XgoHostGetAddOnSymbol(i, kBitmapEntry)); load && load(id, &image))
                return image;
        }
        return QImage();
    });
    // With one add-on, its boxes all carry the name of its module.
    if (XgoHostGetAddOnCount() == 1) {
        // Only the first entry line of the list is read: its text after '=' is the module, and its
        // complete base name becomes the box caption ("1=C:/m/Tiles.dll" gives "Tiles").
        std::ifstream list(options.addOnList);
        std::string line;
        while (std::getline(list, line)) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.isEmpty() || text.startsWith(';') || text.startsWith('#') || text.startsWith('[')) continue;
            const QString module = text.section('=', 1).trimmed();
            if (!module.isEmpty()) m_backend.setBoxCaption(QFileInfo(module).completeBaseName().toStdWString());
            break;
        }
    }
    // The add-ons start while the canvas is busy, and the menus are rebuilt afterwards, since
    // starting may add items.
    setBusy(true);
    XgoHostStartAddOns();
    setBusy(false);
    buildMenus();
    return errors;
}

// A counter: the first busy call waits for the picture in progress and then blocks the canvas, and
// only the last matching release unblocks it. A release at 0 is ignored.
void HostWindow::setBusy(bool busy) {
    if (busy) {
        if (m_busy++ == 0) {
            m_canvas->waitForRender();
            m_canvas->setBusy(true);
        }
    } else if (m_busy > 0 && --m_busy == 0) {
        m_canvas->setBusy(false);
    }
}

// A saved place is used only with exactly five fields, a size of at least 400x300, and some
// overlap with the screen. It is then clipped to the screen widened by 8 px on each side.
// Otherwise the window takes 90% of the available area, centred, or of 1100x760 when there is no
// screen.
void HostWindow::restorePlacement() {
    // Where the window was when last closed, else most of the screen.
    const std::optional<plat::RegValue> saved = plat::Registry::current().get(kPlacementKey, kPlacementName);
    const QStringList parts = saved ? QString::fromStdWString(saved->text).split(' ') : QStringList();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1100, 760);
    if (parts.size() == 5) {
        const QRect placed(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        if (placed.width() >= 400 && placed.height() >= 300 && available.intersects(placed)) {
            setGeometry(placed.intersected(available.adjusted(-8, -8, 8, 8)));
            if (parts[4] == QStringLiteral("1")) setWindowState(Qt::WindowMaximized);
            return;
        }
    }
    resize(available.width() * 9 / 10, available.height() * 9 / 10);
    move(available.center() - rect().center());
}

void HostWindow::saveWindowPlacement() {
    // When maximised, the normal geometry is stored, so the window comes back at its unmaximised
    // size; the fifth field is what restorePlacement compares with "1".
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    const QString text =
        QStringLiteral("%1 %2 %3 %4 %5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(isMaximized());
    plat::Registry::current().set(kPlacementKey, kPlacementName, plat::RegValue::str(text.toStdWString()));
}

QString HostWindow::messageCaption() const {
    // The add-on's boxes and the host's messages of add-ons share one caption.
    return QString::fromStdWString(m_backend.boxCaption().empty() ? std::wstring(L"xgohost") : m_backend.boxCaption());
}

// A first pass collects the letters of the host's own menus; the second gives each add-on menu its
// own letter, or a free one on a clash. Host menus 1 to 4 get the host's actions before the add-on
// items: 1 the map file actions and Quitter after them, 2 the deselection, 3 the view actions, and
// 4 the map list. A trailing separator left by the add-on items is removed from host menus other
// than 1 and 4, and the help menu gets the about items.
void HostWindow::buildMenus() {
    menuBar()->clear();
    m_commands.clear();
    m_windowMenu = nullptr;
    // The host's menus keep their letters; an add-on's menu takes a free one.
    std::set<QChar> taken;
    for (long handle : menuChildren(0))
        if (const std::optional<MenuEntry> item = menuEntry(handle); item && item->info.hostMenu)
            taken.insert(mnemonicOf(item->caption));
    for (long handle : menuChildren(0)) {
        const std::optional<MenuEntry> item = menuEntry(handle);
        if (!item) continue;
        const bool hostMenu = item->info.hostMenu != 0;
        QString caption = item->caption;
        if (!hostMenu) {
            const QChar letter = mnemonicOf(caption);
            if (letter.isNull() || taken.count(letter))
                caption = freeMnemonic(caption, taken);
            else
                taken.insert(letter);
        }
        QMenu* menu = menuBar()->addMenu(caption);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenuStates(menu); });
        if (hostMenu && handle == 1) {
            // Any unsaved changes of the current map are asked about first; a cancel leaves
            // everything as it is.
            menu->addAction(QStringLiteral("&Nouvelle carte"), QKeySequence::New, this, [this] {
                if (confirmDropChanges(XgoGetCurrentMap())) newMap(QStringLiteral("carte"));
            });
            menu->addAction(QStringLiteral("&Ouvrir..."), QKeySequence::Open, this, [this] {
                if (!confirmDropChanges(XgoGetCurrentMap())) return;
                const QString path =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir une carte"), {},
                                                 QStringLiteral("Cartes (*.gpkg);;Tous les fichiers (*)"));
                if (!path.isEmpty()) openDocument(path);
            });
            menu->addAction(QStringLiteral("&Importer des données..."), this, [this] {
                const QString path =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Importer des données"), {}, importFileFilter());
                if (!path.isEmpty()) importVector(path);
            });
            menu->addAction(QStringLiteral("&Mises en page..."), this, [this] { showLayouts(); });
            menu->addSeparator();
            menu->addAction(QStringLiteral("&Enregistrer"), QKeySequence::Save, this, [this] { saveCurrent(); });
            menu->addAction(QStringLiteral("Enregistrer &sous..."), QKeySequence::SaveAs, this,
                            [this] { saveCurrentAs(); });
            menu->addAction(QStringLiteral("&Fermer la carte"), QKeySequence::Close, this,
                            [this] { closeCurrentMap(); });
            menu->addSeparator();
        } else if (hostMenu && handle == 2) {
            menu->addAction(QStringLiteral("&Tout désélectionner"), this, [this] {
                if (XGOMAP map = XgoGetCurrentMap()) {
                    XgoClearSelection(map);
                    m_canvas->requestRender();
                    showSelectionStatus();
                }
            });
        } else if (hostMenu && handle == 4) {
            // The list of maps is rebuilt each time the menu opens, so it follows maps opened or
            // closed since.
            m_windowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
            fillWindowMenu();
        } else if (hostMenu && handle == 3) {
            menu->addAction(QStringLiteral("&Toute la carte"), this, [this] { m_canvas->fitMap(); });
            menu->addAction(QStringLiteral("Zoom &avant"), QKeySequence::ZoomIn, this,
                            [this] { m_canvas->zoomBy(1.25, m_canvas->rect().center()); });
            menu->addAction(QStringLiteral("Zoom a&rrière"), QKeySequence::ZoomOut, this,
                            [this] { m_canvas->zoomBy(0.8, m_canvas->rect().center()); });
            menu->addAction(QStringLiteral("Outil de &sélection"), this, [this] {
                XgoSetMouseMode(0, 0);
                m_canvas->updateCursor();
            });
            // The bar's own toggle action is reused, so the check mark follows the bar's
            // visibility.
            menu->addAction(m_commandBar->toggleViewAction());
            m_commandBar->toggleViewAction()->setText(QStringLiteral("&Barre des commandes de l'atlas"));
            menu->addSeparator();
        }
        addAddOnItems(menu, handle);
        if (hostMenu && handle == 1) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("&Quitter"), QKeySequence::Quit, this, [this] { close(); });
        } else if (hostMenu && handle != 4) {
            if (!menu->actions().isEmpty() && menu->actions().back()->isSeparator())
                menu->removeAction(menu->actions().back());
            if (handle == kHelpMenu) {
                if (!menu->actions().isEmpty()) menu->addSeparator();
                fillHelpMenu(menu);
            }
        }
    }
    buildCommandBar();
}

void HostWindow::fillHelpMenu(QMenu* menu) {
    // Lists each loaded add-on's name on its own line, or " aucun" when none is loaded.
    menu->addAction(QStringLiteral("À &propos de xgohost"), this, [this] {
        QString addOns;
        for (long i = 1, n = XgoHostGetAddOnCount(); i <= n; ++i)
            addOns += QStringLiteral("\n  ") + QString::fromStdString(hostText([i](char* buffer, long size) {
                          return XgoHostGetAddOnName(i, buffer, size);
                      }));
        QMessageBox::about(this, QStringLiteral("À propos de xgohost"),
                           QStringLiteral("xgohost, l'hôte de bureau des modules d'atlas.\n\nModules chargés :%1")
                               .arg(addOns.isEmpty() ? QStringLiteral(" aucun") : addOns));
    });
    menu->addAction(QStringLiteral("À propos de &Qt"), qApp, &QApplication::aboutQt);
}

// Without add-ons the bar stays hidden. Otherwise it holds the commands of toolbar.ini in the
// configuration directory and is shown only when at least one command was read.
void HostWindow::buildCommandBar() {
    m_commandBar->clear();
    m_barCommands.clear();
    if (XgoHostGetAddOnCount() == 0) {
        m_commandBar->hide();
        return;
    }
    for (const BarCommand& command : readBarCommands(plat::configDirectory() / "toolbar.ini")) {
        if (command.id == 0) {
            m_commandBar->addSeparator();
            continue;
        }
        QAction* action = m_commandBar->addAction(command.caption);
        const int id = command.id;
        action->setData(id);
        action->setToolTip(QStringLiteral("%1 (commande %2)").arg(command.caption).arg(id));
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_barCommands.emplace_back(id, action);
    }
    m_commandBar->setVisible(!m_barCommands.empty());
    refreshCommandBar();
}

// Only enabled and greyed are reflected; unlike menu items, bar buttons show no checked state.
void HostWindow::refreshCommandBar() {
    for (const auto& [id, action] : m_barCommands) {
        const long state = commandState(id);
        action->setEnabled(state != XGO_MENU_GREYED);
    }
}

QAction* HostWindow::barAction(int id) const {
    for (const auto& [command, action] : m_barCommands)
        if (command == id) return action;
    return nullptr;
}

// Each map shows its position, name, file name and a star when modified: a second map "Centre"
// saved as centre.gpkg with changes reads "&2 Centre (centre.gpkg) *". The current map is checked.
void HostWindow::fillWindowMenu() {
    if (!m_windowMenu) return;
    m_windowMenu->clear();
    XGOMAP current = XgoGetCurrentMap();
    const long count = XgoHostGetMapCount();
    if (count == 0) {
        m_windowMenu->addAction(QStringLiteral("Aucune carte ouverte"))->setEnabled(false);
        return;
    }
    for (long i = 1; i <= count; ++i) {
        XGOMAP map = XgoHostGetMapAt(i);
        const QString name = QString::fromStdString(
            hostText([map](char* buffer, long size) { return XgoHostGetMapName(map, buffer, size); }));
        const QString path = documentPath(map);
        QString text = QStringLiteral("&%1 %2").arg(i).arg(name);
        if (!path.isEmpty()) text += QStringLiteral(" (%1)").arg(QFileInfo(path).fileName());
        if (isModified(map)) text += QStringLiteral(" *");
        QAction* action = m_windowMenu->addAction(text, this, [this, map] { switchToMap(map); });
        action->setCheckable(true);
        action->setChecked(map == current);
    }
}

// A null map or the current map is ignored. The canvas is busy during the switch, and the view
// follows only when the host made the change.
void HostWindow::switchToMap(XGOMAP map) {
    if (!map || map == XgoGetCurrentMap()) return;
    setBusy(true);
    const bool made = XgoHostSetCurrentMap(map) != 0;
    setBusy(false);
    if (made) followCurrentMap();
}

// Recurses into popups; host menus are skipped because buildMenus places them at the top level.
// Each command is registered in m_commands by id, and when an id recurs, emplace keeps the first
// action.
void HostWindow::addAddOnItems(QMenu* menu, long parentHandle) {
    for (long handle : menuChildren(parentHandle)) {
        const std::optional<MenuEntry> item = menuEntry(handle);
        if (!item || item->info.hostMenu) continue;
        if (item->info.separator) {
            menu->addSeparator();
        } else if (item->info.popup) {
            QMenu* sub = menu->addMenu(item->caption);
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { refreshMenuStates(sub); });
            addAddOnItems(sub, handle);
        } else {
            QAction* action = menu->addAction(item->caption);
            const int id = static_cast<int>(item->info.id);
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_commands.emplace(id, action);
        }
    }
}

// Only actions carrying a command id in their data are updated; the host's own actions carry none
// and are left alone.
void HostWindow::refreshMenuStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid()) continue;
        const long state = commandState(action->data().toInt());
        action->setEnabled(state != XGO_MENU_GREYED);
        action->setCheckable(state == XGO_MENU_CHECKED);
        action->setChecked(state == XGO_MENU_CHECKED);
    }
}

QAction* HostWindow::commandAction(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

// The same wrapping as a dialog handler. m_progressRan is cleared so only this command's progress
// counts.
void HostWindow::runCommand(int id) {
    setBusy(true);
    beginMapAction();
    m_printer->beginAction();
    m_progressRan = false;
    XgoHostRunMenuCommand(id);
    m_printer->endAction();
    endMapAction();
    setBusy(false);
    // A long command (one that showed progress) says that it ended: its
    // last status text was about work in progress.
    if (m_progressRan) {
        QAction* action = commandAction(id) ? commandAction(id) : barAction(id);
        QString caption = action ? action->text() : QStringLiteral("Commande %1").arg(id);
        // The regular expression removes an '&' not followed by another, and the "..." is dropped
        // as well: "&Exporter..." gives "Exporter : terminé.", while "A&&B" keeps one ampersand.
        caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        statusBar()->showMessage(QStringLiteral("%1 : terminé.").arg(caption.remove(QStringLiteral("..."))));
    }
    followCurrentMap();
}

// Only the outermost call records the object count of the current map and clears the touched flag.
void HostWindow::beginMapAction() {
    if (m_mapActions++ > 0) return;
    m_touched = false;
    XGOMAP map = XgoGetCurrentMap();
    m_objectsBefore = map ? XgoHostGetObjectCount(map) : 0;
}

// At the outermost end, the map counts as modified when it was redrawn during the action or its
// object count changed (for example from 120 to 118).
void HostWindow::endMapAction() {
    if (m_mapActions == 0 || --m_mapActions > 0) return;
    syncDocuments();
    XGOMAP map = XgoGetCurrentMap();
    if (map && (m_touched || XgoHostGetObjectCount(map) != m_objectsBefore)) setModified(map, true);
}

void HostWindow::noteMapTouched() {
    if (m_mapActions > 0) m_touched = true;
}

// Entries of closed maps are erased, and newly seen maps get a default entry with no path and no
// changes.
void HostWindow::syncDocuments() {
    std::set<XGOMAP> open;
    for (long i = 1, n = XgoHostGetMapCount(); i <= n; ++i)
        open.insert(XgoHostGetMapAt(i));
    for (auto it = m_documents.begin(); it != m_documents.end();)
        it = open.count(it->first) ? std::next(it) : m_documents.erase(it);
    for (XGOMAP map : open)
        m_documents.try_emplace(map);
}

bool HostWindow::isModified(XGOMAP map) const {
    auto it = m_documents.find(map);
    return it != m_documents.end() && it->second.modified;
}

void HostWindow::setModified(XGOMAP map, bool modified) {
    if (!map) return;
    m_documents[map].modified = modified;
    updateTitle();
}

QString HostWindow::documentPath(XGOMAP map) const {
    auto it = m_documents.find(map);
    return it == m_documents.end() ? QString() : it->second.path;
}

// An unmodified or null map passes at once. Choosing to save switches to the map and saves it; a
// failed save, or a cancelled save-as, answers false so the caller stops.
bool HostWindow::confirmDropChanges(XGOMAP map) {
    if (!map || !isModified(map)) return true;
    const QString name = QString::fromStdString(
        hostText([map](char* buffer, long size) { return XgoHostGetMapName(map, buffer, size); }));
    const SaveAnswer answer = askToSave(
        this, QStringLiteral("xgohost"),
        QStringLiteral("La carte « %1 » a été modifiée.\nVoulez-vous enregistrer les modifications ?").arg(name),
        QStringLiteral("saveQuestion"));
    if (answer == SaveAnswer::Drop) return true;
    if (answer == SaveAnswer::Cancel) return false;
    if (map != XgoGetCurrentMap()) switchToMap(map);
    return saveCurrent();
}

bool HostWindow::saveCurrent() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) {
        showError(QStringLiteral("Aucune carte n'est ouverte."));
        return false;
    }
    const QString path = documentPath(map);
    // A map never saved has no path, so it goes through the save-as dialog.
    return path.isEmpty() ? saveCurrentAs() : saveDocument(path);
}

bool HostWindow::saveCurrentAs() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) {
        showError(QStringLiteral("Aucune carte n'est ouverte."));
        return false;
    }
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer la carte"), documentPath(map),
                                                QStringLiteral("Cartes (*.gpkg)"));
    if (path.isEmpty()) return false;
    // A missing suffix is appended: "carte" becomes "carte.gpkg".
    if (!path.endsWith(QStringLiteral(".gpkg"))) path += QStringLiteral(".gpkg");
    return saveDocument(path);
}

// The canvas lets go of the map before the host closes it. The new current map, if any, is then
// shown whole.
bool HostWindow::closeCurrentMap() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map || !confirmDropChanges(map)) return false;
    setBusy(true);
    m_canvas->setMap(nullptr);
    XgoHostCloseMap(map);
    setBusy(false);
    syncDocuments();
    followCurrentMap();
    if (XgoGetCurrentMap()) m_canvas->fitMap();
    return true;
}

// Any cancel stops the close, and the window's place is then not saved.
void HostWindow::closeEvent(QCloseEvent* event) {
    // Every open map with unsaved changes is asked about, the one shown first.
    syncDocuments();
    std::vector<XGOMAP> maps;
    if (XGOMAP current = XgoGetCurrentMap()) maps.push_back(current);
    for (long i = 1, n = XgoHostGetMapCount(); i <= n; ++i)
        if (XgoHostGetMapAt(i) != XgoGetCurrentMap()) maps.push_back(XgoHostGetMapAt(i));
    for (XGOMAP map : maps) {
        if (!confirmDropChanges(map)) {
            event->ignore();
            return;
        }
    }
    saveWindowPlacement();
    event->accept();
}

// Objects that are null or have type 0 are skipped. The first remaining object fixes the type and
// subtype, and any different one ends the loop as mixed. The names come from the host in the code
// page and are converted by fromAnsi.
void HostWindow::showSelectionStatus() {
    XGOMAP map = XgoGetCurrentMap();
    const long count = map ? XgoGetSelectionCount(map) : 0;
    if (count <= 0) {
        m_selection->clear();
        return;
    }
    // The kind of the selection: the subtype of its objects when they share one.
    QString kind;
    short type = 0, subtype = 0;
    bool mixed = false;
    for (long i = 1; i <= count && !mixed; ++i) {
        XGOOBJECT* object = XgoGetSelectedObject(map, i);
        const short t = object ? XgoGetObjectTypeNo(map, object) : 0;
        const short s = object ? XgoGetObjectSubtypeNo(map, object) : 0;
        if (t == 0) continue;
        if (type == 0) {
            type = t;
            subtype = s;
        } else if (t != type || s != subtype) {
            mixed = true;
        }
    }
    if (type != 0 && !mixed) {
        const QString t = QString::fromStdWString(
            plat::fromAnsi(hostText([&](char* buffer, long size) { return XgoGetTypeName(map, type, buffer, size); })));
        const QString s = QString::fromStdWString(plat::fromAnsi(
            hostText([&](char* buffer, long size) { return XgoGetSubtypeName(map, type, subtype, buffer, size); })));
        kind = QStringLiteral(" (%1 / %2)").arg(t, s);
    } else if (mixed) {
        kind = QStringLiteral(" (plusieurs genres)");
    }
    m_selection->setText(QStringLiteral("%1 objet(s) sélectionné(s)%2").arg(count).arg(kind));
}

// The canvas gets a new map only when the current one changed; otherwise it is just redrawn. The
// tabs, title, selection and bar states follow.
void HostWindow::followCurrentMap() {
    syncDocuments();
    XGOMAP current = XgoGetCurrentMap();
    if (current != m_canvas->map())
        m_canvas->setMap(current);
    else
        m_canvas->requestRender();
    m_canvas->updateCursor();
    m_tabs->showTabsOf(current);
    updateTitle();
    showSelectionStatus();
    refreshCommandBar();
}

// A selected tab changes the map's stored state, so the map is marked as modified; a failure is
// reported. The view follows in both cases.
void HostWindow::selectDisplayTab(long number) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    setBusy(true);
    const bool selected = XgoSelectTab(map, number) != 0;
    setBusy(false);
    if (selected) setModified(map, true);
    if (!selected) showError(QStringLiteral("L'onglet n'a pas pu être affiché."));
    followCurrentMap();
}

// The layout window is modal, and m_layoutWindow points at it only while exec runs. Changes it
// reports mark the map as modified.
void HostWindow::showLayouts() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return showError(QStringLiteral("Aucune carte n'est ouverte."));
    // The preview draws the map: the view's picture is finished first.
    setBusy(true);
    {
        LayoutWindow window(map, this);
        window.resize(900, 640);
        m_layoutWindow = &window;
        window.exec();
        m_layoutWindow = nullptr;
        if (window.mapChanged()) setModified(map, true);
    }
    setBusy(false);
    followCurrentMap();
}

// Qt shows a "*" in place of "[*]" while the window is marked as modified.
void HostWindow::updateTitle() {
    XGOMAP map = XgoGetCurrentMap();
    char name[512] = {};
    if (map) XgoHostGetMapName(map, name, sizeof name);
    setWindowTitle(map ? QStringLiteral("%1[*] - xgohost").arg(QString::fromUtf8(name)) : QStringLiteral("xgohost"));
    setWindowModified(isModified(map));
}

void HostWindow::showError(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("xgohost"), text);
}

// The fresh map's entry is reset to have no path and no changes, so its first save asks for a
// file.
bool HostWindow::newMap(const QString& name) {
    setBusy(true);
    XGOMAP map = XgoHostNewMap(name.toUtf8().constData());
    setBusy(false);
    if (!map) {
        showError(QStringLiteral("La carte n'a pas pu être créée."));
        return false;
    }
    syncDocuments();
    m_documents[map] = Document{};
    followCurrentMap();
    return true;
}

// The entry keeps the absolute path and is unmodified. The status text is set before
// followCurrentMap, so messages the add-ons give while following replace it.
bool HostWindow::openDocument(const QString& path) {
    setBusy(true);
    XGOMAP map = XgoHostOpenDocument(path.toUtf8().constData());
    setBusy(false);
    if (!map) {
        const std::string why = hostText(XgoHostGetDocumentError);
        showError(QStringLiteral("%1 n'a pas pu être ouvert :\n%2").arg(path, QString::fromStdString(why)));
        return false;
    }
    XgoHostSetCurrentMap(map);
    syncDocuments();
    m_documents[map] = Document{QFileInfo(path).absoluteFilePath(), false};
    // Said first: what the add-ons tell of the map follows.
    statusBar()->showMessage(QStringLiteral("%1 ouvert").arg(QFileInfo(path).fileName()));
    followCurrentMap();
    m_canvas->fitMap();
    return true;
}

// Saving replaces the entry with the new absolute path and clears the modified flag.
bool HostWindow::saveDocument(const QString& path) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    setBusy(true);
    const bool saved = XgoHostSaveDocument(map, path.toUtf8().constData()) != 0;
    setBusy(false);
    if (!saved) {
        const std::string why = hostText(XgoHostGetDocumentError);
        showError(QStringLiteral("%1 n'a pas pu être enregistré :\n%2").arg(path, QString::fromStdString(why)));
        return false;
    }
    m_documents[map] = Document{QFileInfo(path).absoluteFilePath(), false};
    updateTitle();
    statusBar()->showMessage(QStringLiteral("%1 enregistré").arg(QFileInfo(path).fileName()));
    return true;
}

// The description takes the same size-then-fill calls as hostText, and a failure of either call
// shows the import report. With no map open, a map named after the file's base name is created; if
// the import then fails, that new map is closed again. A success marks the map as modified, fits
// the view and shows the number of objects created.
bool HostWindow::importVector(const QString& path) {
    // The layers and systems the file holds, offered before the import.
    const long size = XgoHostDescribeVector(path.toUtf8().constData(), nullptr, 0);
    std::string described(std::size_t(std::max(size, 0L)) + 1, '\0');
    if (size < 0 || XgoHostDescribeVector(path.toUtf8().constData(), described.data(), long(described.size())) < 0) {
        showError(QStringLiteral("L'import de %1 a échoué :\n%2")
                      .arg(path, QString::fromStdString(hostText(XgoHostGetImportReport))));
        return false;
    }
    described.resize(std::size_t(size));
    ImportDialog dialog(this, path, parseLayerDescriptions(QString::fromStdString(described)));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QByteArray layers = dialog.layers().toUtf8(), crs = dialog.crs().toUtf8();
    setBusy(true);
    XGOMAP map = XgoGetCurrentMap();
    const bool fresh = !map;
    if (fresh) map = XgoHostNewMap(QFileInfo(path).completeBaseName().toUtf8().constData());
    long created = -1;
    if (map) {
        const XgoVectorImportOptions options{nullptr, layers.constData(), nullptr, crs.constData()};
        created = XgoHostImportVector(map, path.toUtf8().constData(), &options);
    }
    const std::string report = hostText(XgoHostGetImportReport);
    if (created < 0 && fresh && map) XgoHostCloseMap(map);
    setBusy(false);
    if (created < 0) {
        showError(QStringLiteral("L'import de %1 a échoué :\n%2").arg(path, QString::fromStdString(report)));
        return false;
    }
    syncDocuments();
    setModified(map, true);
    followCurrentMap();
    m_canvas->fitMap();
    statusBar()->showMessage(QStringLiteral("%1 objets importés").arg(created));
    QMessageBox::information(this, QStringLiteral("Import"),
                             importReportText(path, created, QString::fromStdString(report)));
    return true;
}

}  // namespace xgohost
