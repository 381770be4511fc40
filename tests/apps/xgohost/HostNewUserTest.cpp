// A new user's way through the desktop host: the demo town opened, a page
// layout imported in the layouts window, an atlas made with the wizard and
// its extent dragged on the map, three pages printed to a PDF chosen in a
// file dialog; then a print stopped from its progress display.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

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
    // Wizard steps 1 to 6 as the demo script fills them: atlas "Centre", A4
    // portrait at 1/5000, 50 m overlaps, 8 x 6 cells; step 7 shown.
    void FillWizardUpToTheExtent() {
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
    }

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
    FillWizardUpToTheExtent();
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
        // The dialog may show before its first page's text is set; printing to
        // a file no longer waits, so the page shown may already be a later one.
        if (!progress || !progress->isVisible() || !progress->labelText().contains("Page ")) return;
        stopper->stop();
        progressSeen = true;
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

namespace {

using namespace hosttest;

// The item of a host control's tree drawn by the Qt backend, by its path.
QTreeWidgetItem* TreeItem(QTreeWidget* tree, const QString& path) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == path) return *it;
    return nullptr;
}

// Selects what a query finds, as the scripted user's "query" line does.
long SelectFound(const char* text) {
    XGOMAP map = XgoGetCurrentMap();
    long code = 0, position = 0;
    const xgo::QueryScope q(XgoCompileQuery(map, text, &code, &position));
    if (!q || XgoRunQuery(map, q.get()) != 1) return -1;
    const xgo::ListScope found(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    const long count = XgoGetListCount(map, found.get());
    for (long i = 1; i <= count; ++i)
        XgoHostSelectObject(map, XgoGetListItem(map, found.get(), i), 1);
    return count;
}

void ClickTreeItem(QTreeWidget* tree, const QString& path) {
    QTreeWidgetItem* item = TreeItem(tree, path);
    ASSERT_NE(item, nullptr) << path.toStdString();
    tree->scrollToItem(item);
    QApplication::processEvents();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
}

class Walkthrough : public NewUser {
protected:
    // Answers the next save question (or any box) with `label`, and shows it.
    void AnswerQuestion(const QString& label, const QString& screenshot) {
        auto* timer = new QTimer(m_window.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, label, screenshot] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            m_boxTexts << box->text();
            if (!screenshot.isEmpty()) Save(box, screenshot);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == label) return b->click();
            ADD_FAILURE() << "no button " << label.toStdString() << " in " << box->text().toStdString();
            box->reject();
        });
        timer->start(10);
    }
    void Shot(const QString& name) {
        m_window->canvas()->waitForRender();
        QApplication::processEvents();
        Save(m_window.get(), name);
    }
};

// The whole way of a new user on the demo town with its districts and
// buildings: the atlas made with the wizard, the street index through the
// host's pickers of dialog 100, a page renumbered in place, pages printed to
// a PDF without the spooler's wait, and the question on quitting.
TEST_F(Walkthrough, MakesIndexesRenumbersPrintsAndQuitsWithTheSaveQuestion) {
    const QString town = m_dir.filePath("town.gpkg");
    {
        XGOMAP map = XgoHostNewMap("town");
        towngen::TownOptions options;
        options.streets = 150;
        towngen::generateTown(map, options);
        ASSERT_TRUE(XgoHostSaveDocument(map, town.toUtf8().constData()));
        XgoHostCloseMap(map);
    }
    ASSERT_TRUE(m_window->openDocument(town));
    XGOMAP map = XgoGetCurrentMap();
    EXPECT_FALSE(m_window->isModified(map));
    EXPECT_FALSE(m_window->isWindowModified());
    WhenLayoutsShown([&](xgohost::LayoutWindow& w) {
        EXPECT_TRUE(w.importFile(QString(ATLAS_CONFIG_DIR) + "/layouts/Modele_Page_A4_Portrait.xml"));
    });
    m_window->showLayouts();
    EXPECT_TRUE(m_window->isModified(map)) << "a layout imported is a change of the map";
    Shot("walk-01-town");

    // The wizard, its commands also on the tool bar.
    ASSERT_NE(m_window->barAction(1311), nullptr) << "the parameters (no menu entry) are on the tool bar";
    ASSERT_NE(m_window->barAction(1355), nullptr);
    RunMenu(1305);
    FillWizardUpToTheExtent();
    // Step 7: Escape in the rectangle mode brings the wizard back as it was.
    Click(216, 1160);
    ASSERT_FALSE(Window(216)->isVisible());
    xgohost::MapCanvas* canvas = m_window->canvas();
    QTest::keyClick(canvas, Qt::Key_Escape);
    ASSERT_TRUE(Window(216) && Window(216)->isVisible()) << "Escape shows the wizard again";
    EXPECT_EQ(Control<QLineEdit>(216, 1124)->text(), "Centre");
    Click(216, 1160);
    canvas->fitMap();
    const QRect inner = canvas->rect().adjusted(20, 20, -20, -20);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, inner.topLeft());
    QTest::mouseMove(canvas, inner.center());
    QTest::mouseMove(canvas, inner.bottomRight());
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, inner.bottomRight());
    Click(216, 1120);
    auto* pageTemplates = Control<QListWidget>(216, 1180);
    ASSERT_NE(pageTemplates, nullptr);
    ASSERT_EQ(pageTemplates->count(), 1);
    EXPECT_FALSE(pageTemplates->item(0)->text().isEmpty()) << "a template named as its prefix shows its name";
    QTest::mouseClick(pageTemplates->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pageTemplates->visualItemRect(pageTemplates->item(0)).center());
    Save(Window(216), "walk-02-wizard-templates");
    // The question about the test page is asked over the new pages, drawn.
    AnswerQuestion("Non", {});
    auto* shooter = new QTimer(m_window.get());
    QObject::connect(shooter, &QTimer::timeout, [this, shooter] {
        if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
        shooter->stop();
        Save(m_window.get(), "walk-03-atlas-made");
    });
    shooter->start(5);
    Click(216, 1120);
    delete shooter;
    ASSERT_EQ(OpenDialog(216), nullptr);
    ASSERT_GE(CountFound("Select From \"Atlas\", \"Pages_Centre\" Options (Memorize)"), 6);
    XgoClearSelection(map);

    // The street index: the streets selected, the reference, sub-type and
    // field picked in the host's tree, combo and field tree of dialog 100.
    const long streets = SelectFound("Select From \"Voirie\", \"Rue\" Options (Memorize)");
    ASSERT_GT(streets, 20);
    const QString index = m_dir.filePath("index-rues.txt");
    bool indexShown = false;
    WhenShown(100, [&](DialogWindow& w) {
        indexShown = true;
        auto* references = qobject_cast<QTreeWidget*>(w.widget(1001));
        auto* subtype = qobject_cast<QComboBox*>(w.widget(1003));
        auto* fields = qobject_cast<QTreeWidget*>(w.widget(1006));
        ASSERT_NE(references, nullptr) << "1001 is a tree";
        ASSERT_NE(subtype, nullptr) << "1003 is a combo";
        ASSERT_NE(fields, nullptr) << "1006 is a tree";
        ClickTreeItem(references, "Atlas\\Pages_Centre\\NumPage");
        EXPECT_TRUE(TreeItem(references, "Atlas\\Pages_Centre\\NumPage")->isSelected());
        Click(100, 1009);
        const int rue = subtype->findData(QStringLiteral("Voirie\\Rue"));
        ASSERT_GE(rue, 0);
        subtype->setCurrentIndex(rue);
        emit subtype->activated(rue);
        ClickTreeItem(fields, "Voirie\\Rue\\Nom");
        Click(100, 1013);
        Type(100, 1005, index);
        Save(&w, "walk-04-street-index-dialog");
        AnswerNextBox("OK");
        Click(100, 1);
    });
    RunMenu(1341);
    ASSERT_TRUE(indexShown);
    ASSERT_TRUE(QFileInfo::exists(index));
    ASSERT_FALSE(m_boxTexts.isEmpty());
    EXPECT_TRUE(m_boxTexts.back().contains("indéxés")) << m_boxTexts.back().toStdString();
    XgoClearSelection(map);

    // Renumbering: a click on the selected row opens the in-place editor;
    // Return ends the editing and the dialog stays open.
    bool renumberShown = false;
    WhenShown(181, [&](DialogWindow& w) {
        renumberShown = true;
        auto* list = qobject_cast<QTreeWidget*>(w.widget(1047));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < list->topLevelItemCount() && !row; ++i)
            if (list->topLevelItem(i)->text(0) == "1010") row = list->topLevelItem(i);
        ASSERT_NE(row, nullptr);
        const QPoint at = list->visualItemRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "a click opens the label editor";
        // Escape gives the edit up, the dialog stays; F2 edits again.
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(w.isVisible());
        EXPECT_EQ(OpenDialog(181)->control(1047).editingRow, -1);
        QTest::keyClick(list, Qt::Key_F2);
        QApplication::processEvents();
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "F2 opens the label editor";
        editor->selectAll();
        QTest::keyClicks(editor, "9010");
        Save(&w, "walk-05-renumber-editing");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(w.isVisible()) << "Return ended the edit, not the dialog";
        EXPECT_EQ(row->text(0), "9010");
        Save(&w, "walk-06-renumbered");
        Click(181, 1);
    });
    RunMenu(1315);
    ASSERT_TRUE(renumberShown);
    EXPECT_EQ(CountFound("Select From \"Atlas\", \"Pages_Centre\" Where (\"NumPage\" = \"9010\") Options (Memorize)"),
              1);
    XgoClearSelection(map);

    // Printing on the real clock: the spooler's 5 s before each page are not
    // waited for a PDF file.
    const std::shared_ptr<plat::Clock> virtualClock = plat::currentClock();
    plat::setCurrentClock(std::make_shared<xgohost::DesktopClock>(m_window->printer()));
    const QString pdf = m_dir.filePath("pages.pdf");
    int destinations = 0;
    AnswerDestination(pdf, &destinations);
    QString pageLabel;
    auto* watcher = new QTimer(m_window.get());
    QObject::connect(watcher, &QTimer::timeout, [&] {
        if (QProgressDialog* progress = m_window->printer().progress(); progress && pageLabel.isEmpty()) {
            pageLabel = progress->labelText();
            Save(progress, "walk-07-printing");
        }
    });
    watcher->start(1);
    WhenShown(173, [&](DialogWindow&) {
        Click(173, 1054);
        Type(173, 1055, "1011-1013");
        Click(173, 1);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    RunMenu(1351);
    const qint64 took = elapsed.elapsed();
    delete watcher;
    plat::setCurrentClock(virtualClock);
    EXPECT_EQ(destinations, 1);
    EXPECT_EQ(PdfPages(pdf), 3);
    EXPECT_LT(took, 5000) << "three pages, no 5 s wait each";
    EXPECT_TRUE(pageLabel.startsWith("Page ")) << pageLabel.toStdString();
    Shot("walk-08-printed");

    // Quitting with unsaved changes: Annuler keeps the window, Enregistrer
    // saves into the town's file and quits.
    ASSERT_TRUE(m_window->isModified(map));
    EXPECT_TRUE(m_window->isWindowModified());
    AnswerQuestion("Annuler", "walk-09-quit-question");
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    const QDateTime before = QFileInfo(town).lastModified();
    AnswerQuestion("Enregistrer", {});
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_GE(QFileInfo(town).lastModified(), before);
    EXPECT_FALSE(m_window->isModified(map));

    // The saved atlas opens beside it (Fenêtre lists both) and the whole
    // map fits what is drawn, not the parameter point far from the town.
    m_window->show();
    ASSERT_TRUE(m_window->openDocument(town));
    XGOMAP again = XgoGetCurrentMap();
    ASSERT_NE(again, map);
    emit m_window->windowMenu()->aboutToShow();
    QStringList listed;
    for (QAction* a : m_window->windowMenu()->actions())
        listed << a->text();
    EXPECT_EQ(listed.size(), 2) << listed.join(", ").toStdString();
    EXPECT_TRUE(m_window->statusBar()->currentMessage().contains("Choix de l'atlas actif"))
        << "the status line says which command activates an atlas: "
        << m_window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(CountFound("Select From \"Atlas\", \"Pages_Centre\" Where (\"NumPage\" = \"9010\") Options (Memorize)"),
              1);
    XgoClearSelection(again);
    canvas->fitMap();
    XgoHostView view{};
    ASSERT_TRUE(XgoHostGetView(again, &view));
    XGORECT pages{};
    long count = 0;
    for (long i = 1, n = XgoHostGetObjectCount(again); i <= n; ++i) {
        int32_t x1, y1, x2, y2;
        if (XgoGetObjectKind(again, XgoHostGetObjectAt(again, i)) != 4 ||
            !XgoGetObjectBox(again, XgoHostGetObjectAt(again, i), &x1, &y1, &x2, &y2))
            continue;
        pages = count++ ? XGORECT{std::min(pages.x1, x1), std::min(pages.y1, y1), std::max(pages.x2, x2),
                                  std::max(pages.y2, y2)}
                        : XGORECT{x1, y1, x2, y2};
    }
    const double shownWidth = view.unitsPerPixel * canvas->width();
    EXPECT_LT(shownWidth, 2.0 * (pages.x2 - pages.x1)) << "the view holds the town, not the point at (0, 0)";
    Shot("walk-10-reopened");
    m_window->switchToMap(map);
    EXPECT_EQ(XgoGetCurrentMap(), map);
}

}  // namespace
