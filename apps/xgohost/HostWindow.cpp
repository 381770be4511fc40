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

#include <dlfcn.h>

#include <filesystem>

#include "apps/xgohost/DesktopPrinter.h"
#include "apps/xgohost/DisplayTabBar.h"
#include "apps/xgohost/LayoutWindow.h"
#include "apps/xgohost/MapCanvas.h"
#include "apps/xgohost/ProgramLauncher.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>

namespace xgohost {

namespace {

xgo::Services& services() {
    return xgo::Services::current();
}

QString qs(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// What modules export to hand their bitmap resources to a drawing host.
constexpr char kBitmapEntry[] = "OrvalisLoadBitmap";

}  // namespace

// How the session's progress, status texts and messages reach the user.
class DesktopHooks : public xgo::HostHooks {
public:
    explicit DesktopHooks(HostWindow& window) : m_window(window) {}

    void progressBegin(long total, const std::wstring& text, bool cancellable) override {
        auto*& dialog = m_window.m_progress;
        delete dialog;
        dialog = new QProgressDialog(&m_window);
        dialog->setWindowTitle(QStringLiteral("Traitement en cours"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setLabelText(qs(text));
        dialog->setRange(0, static_cast<int>(std::clamp<long>(total, 0, 1 << 30)));
        dialog->setValue(0);
        if (cancellable)
            dialog->setCancelButtonText(QStringLiteral("Arrêter"));
        else
            dialog->setCancelButton(nullptr);
        dialog->show();
        QCoreApplication::processEvents();
    }
    void progressStep(long current, long total, const std::wstring& text) override {
        QProgressDialog* dialog = m_window.m_progress;
        if (!dialog) return;
        if (dialog->maximum() != total) dialog->setMaximum(static_cast<int>(std::clamp<long>(total, 0, 1 << 30)));
        dialog->setValue(static_cast<int>(std::clamp<long>(current, 0, dialog->maximum())));
        dialog->setLabelText(qs(text));
        // The stop button and repaints work while the add-on computes.
        QCoreApplication::processEvents();
    }
    void progressEnd() override {
        if (QProgressDialog* dialog = m_window.m_progress) {
            m_window.m_progress = nullptr;
            dialog->hide();
            dialog->deleteLater();
        }
    }
    bool stopRequested() override {
        QCoreApplication::processEvents();
        return m_window.m_progress && m_window.m_progress->wasCanceled();
    }
    void statusText(const std::wstring& text) override { m_window.statusBar()->showMessage(qs(text)); }
    void showMessage(const std::wstring& text) override {
        QMessageBox::information(m_window.isVisible() ? &m_window : nullptr, QStringLiteral("Information"), qs(text));
    }
    long chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs) override {
        QStringList names;
        for (const auto& tab : tabs)
            names << qs(tab.second);
        bool ok = false;
        const QString chosen = QInputDialog::getItem(&m_window, QStringLiteral("Onglets d'affichage"),
                                                     QStringLiteral("Onglet :"), names, 0, false, &ok);
        if (!ok) return 0;
        const auto index = names.indexOf(chosen);
        return index >= 0 ? tabs[static_cast<std::size_t>(index)].first : 0;
    }
    bool editAppearance() override {
        QMessageBox::information(&m_window, QStringLiteral("Apparence"),
                                 QStringLiteral("L'éditeur d'apparence n'est pas disponible dans cette version."));
        return false;
    }
    void mapRedrawn() override { m_window.m_canvas->requestRender(); }
    void interfaceUpdated() override {
        m_window.m_canvas->updateCursor();
        m_window.m_tabs->showTabsOf(m_window.m_canvas->map());
    }

private:
    HostWindow& m_window;
};

HostWindow::HostWindow() {
    if (!XgoSessionCreate()) throw std::runtime_error("a host session already exists");
    m_hooks = std::make_unique<DesktopHooks>(*this);
    xgo::Services::setHooks(m_hooks.get());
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
    xgo::Services::setHooks(nullptr);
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
    if (!options.addOnList.empty()) services().loadAddOnList(options.addOnList, options.addOnDirs, &errors);
    // Dialog pictures come from the modules that own the dialogs.
    plat::ui::qt::setBitmapSource([](int id) {
        QImage image;
        for (const auto& addOn : services().addOns().addOns()) {
            if (!addOn.module) continue;
            using Load = int (*)(int, void*);
            if (auto load = reinterpret_cast<Load>(::dlsym(addOn.module, kBitmapEntry)); load && load(id, &image))
                return image;
        }
        return QImage();
    });
    setBusy(true);
    try {
        services().startAddOns();
    } catch (const std::exception& e) {
        errors.push_back(e.what());
    }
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
    const auto& menus = services().menus();
    for (int32_t handle : menus.children(xgo::MenuTree::kMenuBar)) {
        const xgo::MenuTree::Item* item = menus.find(handle);
        if (!item) continue;
        QMenu* menu = menuBar()->addMenu(qs(item->caption));
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenuStates(menu); });
        if (item->host && handle == 1) {
            menu->addAction(QStringLiteral("&Nouvelle carte"), this, [this] { newMap(QStringLiteral("carte")); });
            menu->addAction(QStringLiteral("&Ouvrir..."), QKeySequence::Open, this, [this] {
                const QString path =
                    QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir une carte"), {},
                                                 QStringLiteral("Cartes (*.gpkg);;Tous les fichiers (*)"));
                if (!path.isEmpty()) openDocument(path);
            });
            menu->addAction(QStringLiteral("&Importer des données..."), this, [this] {
                const QString path = QFileDialog::getOpenFileName(
                    this, QStringLiteral("Importer des données"), {},
                    QStringLiteral(
                        "Données vectorielles (*.gpkg *.shp *.geojson *.json *.gml *.kml);;Tous les fichiers (*)"));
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
        } else if (item->host && handle == 3) {
            menu->addAction(QStringLiteral("&Toute la carte"), this, [this] { m_canvas->fitMap(); });
            menu->addAction(QStringLiteral("Zoom &avant"), QKeySequence::ZoomIn, this,
                            [this] { m_canvas->zoomBy(1.25, m_canvas->rect().center()); });
            menu->addAction(QStringLiteral("Zoom a&rrière"), QKeySequence::ZoomOut, this,
                            [this] { m_canvas->zoomBy(0.8, m_canvas->rect().center()); });
            menu->addAction(QStringLiteral("Outil de &sélection"), this, [this] {
                services().setMouseMode(0);
                m_canvas->updateCursor();
            });
            menu->addSeparator();
        }
        addAddOnItems(menu, handle);
        if (item->host && handle == 1) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("&Quitter"), QKeySequence::Quit, this, [this] { close(); });
        }
    }
}

void HostWindow::addAddOnItems(QMenu* menu, int32_t parentHandle) {
    const auto& menus = services().menus();
    for (int32_t handle : menus.children(parentHandle)) {
        const xgo::MenuTree::Item* item = menus.find(handle);
        if (!item || item->host) continue;
        if (item->separator) {
            menu->addSeparator();
        } else if (item->popup) {
            QMenu* sub = menu->addMenu(qs(item->caption));
            connect(sub, &QMenu::aboutToShow, this, [this, sub] { refreshMenuStates(sub); });
            addAddOnItems(sub, handle);
        } else {
            QAction* action = menu->addAction(qs(item->caption));
            const int id = item->id;
            action->setData(id);
            connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
            m_commands.emplace(id, action);
        }
    }
}

void HostWindow::refreshMenuStates(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (!action->data().isValid()) continue;
        const long state = services().menuState(action->data().toInt());
        action->setEnabled(state != xgo::kMenuGreyed);
        action->setCheckable(state == xgo::kMenuChecked);
        action->setChecked(state == xgo::kMenuChecked);
    }
}

QAction* HostWindow::commandAction(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void HostWindow::runCommand(int id) {
    setBusy(true);
    m_printer->beginAction();
    try {
        services().runMenuCommand(id);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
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
        std::string why(static_cast<size_t>(std::max(XgoHostGetDocumentError(nullptr, 0), 0L)) + 1, '\0');
        why.resize(static_cast<size_t>(std::max(XgoHostGetDocumentError(why.data(), long(why.size())), 0L)));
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
        std::string why(static_cast<size_t>(std::max(XgoHostGetDocumentError(nullptr, 0), 0L)) + 1, '\0');
        why.resize(static_cast<size_t>(std::max(XgoHostGetDocumentError(why.data(), long(why.size())), 0L)));
        showError(QStringLiteral("%1 n'a pas pu être enregistré :\n%2").arg(path, QString::fromStdString(why)));
        return false;
    }
    statusBar()->showMessage(QStringLiteral("%1 enregistré").arg(QFileInfo(path).fileName()));
    return true;
}

bool HostWindow::importVector(const QString& path) {
    setBusy(true);
    XGOMAP map = XgoGetCurrentMap();
    const bool fresh = !map;
    if (fresh) map = XgoHostNewMap(QFileInfo(path).completeBaseName().toUtf8().constData());
    long created = -1;
    if (map) {
        const XgoVectorImportOptions options{nullptr, nullptr, nullptr};
        created = XgoHostImportVector(map, path.toUtf8().constData(), &options);
    }
    std::string report(static_cast<size_t>(std::max(XgoHostGetImportReport(nullptr, 0), 0L)) + 1, '\0');
    report.resize(static_cast<size_t>(std::max(XgoHostGetImportReport(report.data(), long(report.size())), 0L)));
    if (created < 0 && fresh && map) XgoHostCloseMap(map);
    setBusy(false);
    if (created < 0) {
        showError(QStringLiteral("L'import de %1 a échoué :\n%2").arg(path, QString::fromStdString(report)));
        return false;
    }
    followCurrentMap();
    m_canvas->fitMap();
    statusBar()->showMessage(QStringLiteral("%1 objets importés").arg(created));
    return true;
}

}  // namespace xgohost
