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
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>

#include <filesystem>

#include "apps/xgohost/DesktopPrinter.h"
#include "apps/xgohost/DisplayTabBar.h"
#include "apps/xgohost/ImportDialog.h"
#include "apps/xgohost/LayoutWindow.h"
#include "apps/xgohost/MapCanvas.h"
#include "apps/xgohost/ProgramLauncher.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"

#include <xgo_host.h>

namespace xgohost {

namespace {

QString qs(const std::wstring& text) {
    return QString::fromStdWString(text);
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text ? text : "");
}

// What modules export to hand their bitmap resources to a drawing host.
constexpr char kBitmapEntry[] = "OrvalisLoadBitmap";

// A text answered by a host call of the (buffer, size) kind.
template <typename Call>
std::string hostText(Call call) {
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
    if (XgoHostGetMenuEntry(handle, &entry.info, nullptr, 0) < 0) return std::nullopt;
    entry.caption = QString::fromStdString(caption);
    return entry;
}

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
        h.chooseDisplayTab = [](void* c, long count, const long* numbers, const char* const* names) {
            std::vector<std::pair<long, QString>> tabs;
            for (long i = 0; i < count; ++i)
                tabs.emplace_back(numbers[i], fromUtf8(names[i]));
            return self(c).chooseDisplayTab(tabs);
        };
        h.editAppearance = [](void* c) { return self(c).editAppearance() ? 1 : 0; };
        h.mapRedrawn = [](void* c) { self(c).m_window.m_canvas->requestRender(); };
        h.interfaceUpdated = [](void* c) {
            self(c).m_window.m_canvas->updateCursor();
            self(c).m_window.m_tabs->showTabsOf(self(c).m_window.m_canvas->map());
        };
        return h;
    }

private:
    static DesktopHooks& self(void* context) { return *static_cast<DesktopHooks*>(context); }

    void progressBegin(long total, const QString& text, bool cancellable) {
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
        if (dialog->maximum() != total) dialog->setMaximum(static_cast<int>(std::clamp<long>(total, 0, 1 << 30)));
        dialog->setValue(static_cast<int>(std::clamp<long>(current, 0, dialog->maximum())));
        dialog->setLabelText(text);
        // The stop button and repaints work while the add-on computes.
        QCoreApplication::processEvents();
    }
    void progressEnd() {
        if (QProgressDialog* dialog = m_window.m_progress) {
            m_window.m_progress = nullptr;
            dialog->hide();
            dialog->deleteLater();
        }
    }
    bool stopRequested() {
        QCoreApplication::processEvents();
        return m_window.m_progress && m_window.m_progress->wasCanceled();
    }
    void statusText(const QString& text) { m_window.statusBar()->showMessage(text); }
    void showMessage(const QString& text) {
        QMessageBox::information(m_window.isVisible() ? &m_window : nullptr, QStringLiteral("Information"), text);
    }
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
    bool editAppearance() {
        QMessageBox::information(&m_window, QStringLiteral("Apparence"),
                                 QStringLiteral("L'éditeur d'apparence n'est pas disponible dans cette version."));
        return false;
    }

    HostWindow& m_window;
};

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
        m_printer->beginAction();
    };
    m_backend.afterUserAction = [this] {
        m_printer->endAction();
        setBusy(false);
        followCurrentMap();
    };
    plat::ui::setCurrentBackend(&m_backend);
    resize(1100, 760);
    buildMenus();
}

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
        QImage image;
        for (long i = 1, n = XgoHostGetAddOnCount(); i <= n; ++i) {
            using Load = int (*)(int, void*);
            if (auto load = reinterpret_cast<Load>(XgoHostGetAddOnSymbol(i, kBitmapEntry)); load && load(id, &image))
                return image;
        }
        return QImage();
    });
    setBusy(true);
    XgoHostStartAddOns();
    setBusy(false);
    buildMenus();
    return errors;
}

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

void HostWindow::buildMenus() {
    menuBar()->clear();
    m_commands.clear();
    for (long handle : menuChildren(0)) {
        const std::optional<MenuEntry> item = menuEntry(handle);
        if (!item) continue;
        const bool hostMenu = item->info.hostMenu != 0;
        QMenu* menu = menuBar()->addMenu(item->caption);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenuStates(menu); });
        if (hostMenu && handle == 1) {
            menu->addAction(QStringLiteral("&Nouvelle carte"), this, [this] { newMap(QStringLiteral("carte")); });
            menu->addAction(QStringLiteral("&Ouvrir..."), QKeySequence::Open, this, [this] {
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
            menu->addAction(QStringLiteral("&Enregistrer sous..."), QKeySequence::SaveAs, this, [this] {
                if (!XgoGetCurrentMap()) return showError(QStringLiteral("Aucune carte n'est ouverte."));
                const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer la carte"), {},
                                                                  QStringLiteral("Cartes (*.gpkg)"));
                if (!path.isEmpty()) saveDocument(path.endsWith(".gpkg") ? path : path + ".gpkg");
            });
            menu->addSeparator();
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
            menu->addSeparator();
        }
        addAddOnItems(menu, handle);
        if (hostMenu && handle == 1) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("&Quitter"), QKeySequence::Quit, this, [this] { close(); });
        }
    }
}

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

void HostWindow::refreshMenuStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid()) continue;
        const long state = XgoHostGetMenuState(action->data().toInt());
        action->setEnabled(state != XGO_MENU_GREYED);
        action->setCheckable(state == XGO_MENU_CHECKED);
        action->setChecked(state == XGO_MENU_CHECKED);
    }
}

QAction* HostWindow::commandAction(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void HostWindow::runCommand(int id) {
    setBusy(true);
    m_printer->beginAction();
    XgoHostRunMenuCommand(id);
    m_printer->endAction();
    setBusy(false);
    followCurrentMap();
}

void HostWindow::followCurrentMap() {
    XGOMAP current = XgoGetCurrentMap();
    if (current != m_canvas->map())
        m_canvas->setMap(current);
    else
        m_canvas->requestRender();
    m_canvas->updateCursor();
    m_tabs->showTabsOf(current);
    updateTitle();
}

void HostWindow::selectDisplayTab(long number) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    setBusy(true);
    const bool selected = XgoSelectTab(map, number) != 0;
    setBusy(false);
    if (!selected) showError(QStringLiteral("L'onglet n'a pas pu être affiché."));
    followCurrentMap();
}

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
    }
    setBusy(false);
    followCurrentMap();
}

void HostWindow::updateTitle() {
    XGOMAP map = XgoGetCurrentMap();
    char name[512] = {};
    if (map) XgoHostGetMapName(map, name, sizeof name);
    setWindowTitle(map ? QStringLiteral("xgohost - %1").arg(QString::fromUtf8(name)) : QStringLiteral("xgohost"));
}

void HostWindow::showError(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("xgohost"), text);
}

bool HostWindow::newMap(const QString& name) {
    setBusy(true);
    XGOMAP map = XgoHostNewMap(name.toUtf8().constData());
    setBusy(false);
    if (!map) {
        showError(QStringLiteral("La carte n'a pas pu être créée."));
        return false;
    }
    followCurrentMap();
    return true;
}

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
    followCurrentMap();
    m_canvas->fitMap();
    statusBar()->showMessage(QStringLiteral("%1 ouvert").arg(QFileInfo(path).fileName()));
    return true;
}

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
    statusBar()->showMessage(QStringLiteral("%1 enregistré").arg(QFileInfo(path).fileName()));
    return true;
}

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
    followCurrentMap();
    m_canvas->fitMap();
    statusBar()->showMessage(QStringLiteral("%1 objets importés").arg(created));
    QMessageBox::information(this, QStringLiteral("Import"),
                             importReportText(path, created, QString::fromStdString(report)));
    return true;
}

}  // namespace xgohost
