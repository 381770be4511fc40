// A new user's way through the desktop host: the demo town opened, a page
// layout imported in the layouts window, an atlas made with the wizard and
// its extent dragged on the map, three pages printed to a PDF chosen in a
// file dialog; then a print stopped from its progress display.
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "TownGenerator.h"
#include "apps/xgohost/DesktopPrinter.h"
#include "apps/xgohost/LayoutWindow.h"
#include "platform/clock/Clock.h"
#include "tests/apps/xgohost/HostFixture.h"
#include "tests/apps/xgohost/PdfPages.h"

namespace {

using namespace hosttest;

long PdfPages(const QString& path) {
    return PdfPageCount(path.toStdString());
}

class NewUser : public HostWizard {
protected:
    // The add-on's wait before each printed page costs nothing here; the
    // stop test puts the desktop clock back.
    plat::ScopedVirtualClock m_clock;
    QTemporaryDir m_dir;

    // Acts once the layouts window is open (it is modal).
    void WhenLayoutsShown(std::function<void(xgohost::LayoutWindow&)> act) {
        auto* timer = new QTimer(m_window.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, act] {
            xgohost::LayoutWindow* w = m_window->layoutWindow();
            if (!w || !w->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            act(*w);
            w->accept();
        });
        timer->start(10);
    }
    // Answers the PDF file dialog with `path` (empty: cancels it); counts the
    // dialogs seen.
    void AnswerDestination(const QString& path, int* seen) {
        auto* timer = new QTimer(m_window.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, path, seen] {
            QFileDialog* dialog = m_window->printer().destinationDialog();
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            ++*seen;
            if (path.isEmpty()) return dialog->reject();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        timer->start(10);
    }
};

TEST_F(NewUser, OpensTheTownDragsTheAtlasAndPrintsThreePagesToPdf) {
    // The demo town, smaller, as ./atlas desktop opens it.
    const QString town = m_dir.filePath("town.gpkg");
    {
        XGOMAP map = XgoHostNewMap("town");
        towngen::TownOptions options;
        options.streets = 150;
        options.buildings = false;
        towngen::generateTown(map, options);
        ASSERT_TRUE(XgoHostSaveDocument(map, town.toUtf8().constData()));
        XgoHostCloseMap(map);
    }
    ASSERT_TRUE(m_window->openDocument(town));
    XGOMAP map = XgoGetCurrentMap();
    ASSERT_NE(map, nullptr);

    // The town has no page layout: the user imports the installed A4 one.
    bool layoutsShown = false;
    WhenLayoutsShown([&](xgohost::LayoutWindow& w) {
        layoutsShown = true;
        EXPECT_EQ(w.list()->count(), 0);
        EXPECT_TRUE(w.importFile(QString(ATLAS_CONFIG_DIR) + "/layouts/Modele_Page_A4_Portrait.xml"));
        ASSERT_EQ(w.list()->count(), 1);
        EXPECT_EQ(w.list()->currentItem()->text(), "Modele_Page_A4_Portrait");
        EXPECT_GT(w.blocks()->rowCount(), 3);
        ASSERT_FALSE(w.preview()->pixmap().isNull());
        Save(&w, "layouts-window");
    });
    m_window->showLayouts();
    ASSERT_TRUE(layoutsShown);

    // The wizard, as the demo script fills it: A4 portrait at 1/5000.
    RunMenu(1305);
    ASSERT_NE(Window(216), nullptr);
    Type(216, 1124, "Centre");
    Click(216, 1120);
    Click(216, 1127);
    Choose(216, 1129, "A4");
    Click(216, 1120);
    Choose(216, 1130, "1/5000");
    Type(216, 1133, "50");
    Type(216, 1181, "50");
    Click(216, 1120);
    Click(216, 1136);
    Click(216, 1120);
    Type(216, 1143, "8");
    Type(216, 1145, "6");
    Click(216, 1120);
    Click(216, 1120);
    Click(216, 1120);
    // Step 7: the extent dragged over the whole town.
    Click(216, 1160);
    xgohost::MapCanvas* canvas = m_window->canvas();
    canvas->fitMap();
    const QRect inner = canvas->rect().adjusted(20, 20, -20, -20);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, inner.topLeft());
    QTest::mouseMove(canvas, inner.center());
    QTest::mouseMove(canvas, inner.bottomRight());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, inner.bottomRight());
    ASSERT_TRUE(Window(216) && Window(216)->isVisible());
    Click(216, 1120);
    // Step 8: the imported page template, then creation without a test page.
    auto* pageTemplates = Control<QListWidget>(216, 1180);
    ASSERT_NE(pageTemplates, nullptr);
    ASSERT_EQ(pageTemplates->count(), 1) << "the imported model is offered";
    QTest::mouseClick(pageTemplates->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pageTemplates->visualItemRect(pageTemplates->item(0)).center());
    EXPECT_EQ(pageTemplates->currentRow(), 0);
    AnswerNextBox("Non");
    Click(216, 1120);
    ASSERT_EQ(OpenDialog(216), nullptr);
    ASSERT_GE(CountFound("Select From \"Atlas\", \"Pages_Centre\" Options (Memorize)"), 3);
    ASSERT_EQ(CountFound("Select From \"Atlas\", \"Pages_Centre\" Where (\"NumPage\" = \"1012\") Options (Memorize)"),
              1);

    // Three pages printed: the print dialog, then where the PDF goes.
    const QString pdf = m_dir.filePath("trois-pages.pdf");
    int destinations = 0;
    AnswerDestination(pdf, &destinations);
    bool printShown = false;
    WhenShown(173, [&](DialogWindow& w) {
        printShown = true;
        Save(&w, "print-dialog");
        Click(173, 1054);
        Type(173, 1055, "1010-1012");
        Click(173, 1);
    });
    RunMenu(1351);
    ASSERT_TRUE(printShown);
    EXPECT_EQ(destinations, 1);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_EQ(m_window->printer().lastPdf(), pdf);
    EXPECT_TRUE(m_window->statusBar()->currentMessage().contains("3 feuille(s)"))
        << m_window->statusBar()->currentMessage().toStdString();
    EXPECT_FALSE(m_window->printer().jobOpen());

    // A command that prints nothing asks for no file.
    AnswerNextBox("Annuler");
    m_window->runCommand(1319);
    EXPECT_EQ(destinations, 1);

    // On the real clock the wait before each page is shown; Arrêter stops
    // the job and no file is asked for nor written.
    const std::shared_ptr<plat::Clock> virtualClock = plat::currentClock();
    plat::setCurrentClock(std::make_shared<xgohost::DesktopClock>(m_window->printer()));
    bool progressSeen = false;
    auto* stopper = new QTimer(m_window.get());
    QObject::connect(stopper, &QTimer::timeout, [&, stopper] {
        QProgressDialog* progress = m_window->printer().progress();
        if (!progress || !progress->isVisible()) return;
        stopper->stop();
        progressSeen = true;
        EXPECT_TRUE(progress->labelText().contains("feuille 1"));
        Save(progress, "print-progress");
        progress->cancel();
    });
    stopper->start(10);
    WhenShown(173, [&](DialogWindow&) {
        Click(173, 1056);
        Click(173, 1);
    });
    RunMenu(1351);
    delete stopper;
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(destinations, 1);
    EXPECT_EQ(m_window->printer().lastPdf(), pdf);
    EXPECT_EQ(m_window->statusBar()->currentMessage(), "Impression arrêtée : aucun fichier n'a été écrit.");
    EXPECT_EQ(m_window->printer().progress(), nullptr);
    plat::setCurrentClock(virtualClock);
}

}  // namespace
