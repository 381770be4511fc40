// The desktop host driven as a user drives it: menus, the wizard's real Qt
// widgets, the extent dragged with the mouse on the map view, the message
// boxes answered. The atlas made must be the one the scripted wizard makes.
#include "tests/apps/xgohost/HostFixture.h"

namespace {

using namespace hosttest;

TEST_F(HostWizard, WizardWithTheExtentDraggedOnTheMapMakesTheScriptedAtlas) {
    ASSERT_TRUE(m_window->newMap("Ville"));
    XGOMAP map = XgoGetCurrentMap();
    // A view where the dragged corners fall on whole stored units.
    xgohost::MapCanvas* canvas = m_window->canvas();
    xgo::ViewTransform& view = xgo::Services::current().view(map);
    view.centreX = 75000;
    view.centreY = 50000;
    view.unitsPerPixel = 250;
    // Whole pixels: the corners' pixels must give back exactly the corners.
    int32_t x = 0, y = 0;
    view.toMap(view.toWindow(0, 0), &x, &y);
    view.centreX -= x;
    view.centreY -= y;
    view.toMap(view.toWindow(150000, 100000), &x, &y);
    ASSERT_EQ(x, 150000);
    ASSERT_EQ(y, 100000);
    canvas->requestRender();

    RunMenu(1305);
    DialogWindow* wizard = Window(216);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Assistant de création d'atlas (Etape 1/6)"));
    // The menu asks the add-on for its states as it opens.
    QAction* wizardItem = m_window->commandAction(1305);
    auto* menu = qobject_cast<QMenu*>(wizardItem->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_TRUE(wizardItem->isCheckable() && wizardItem->isChecked());
    Save(wizard, "wizard-step1");

    // Step 1: a name is required.
    Type(216, 1124, "  ");
    AnswerNextBox("OK");
    Click(216, 1120);
    ASSERT_EQ(m_boxTexts.size(), 1);
    EXPECT_TRUE(m_boxTexts[0].contains("Veuillez saisir un nom"));
    Type(216, 1124, "Nord");
    Click(216, 1120);
    // Step 2: landscape A4; step 3: 1/25000 and overlaps.
    Click(216, 1128);
    Choose(216, 1129, "A4");
    Click(216, 1120);
    Choose(216, 1130, "1/25000");
    Type(216, 1133, "400");
    Type(216, 1181, "300");
    Click(216, 1120);
    // Step 4: overlap on the binding; step 5: empty grid -> calculated, then on.
    Click(216, 1136);
    Click(216, 1120);
    Type(216, 1143, "4");
    Type(216, 1145, "5");
    Save(wizard, "wizard-step5");
    Click(216, 1120);
    Click(216, 1120);
    // Step 6: the grid rows lettered from the south.
    Click(216, 1186);
    Click(216, 1120);
    // Step 7: the extent drawn on the map while the wizard is hidden.
    Save(wizard, "wizard-step7");
    Click(216, 1160);
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    const QPoint from = canvas->toWindow(0, 0), to = canvas->toWindow(150000, 100000);
    ASSERT_TRUE(canvas->rect().contains(from) && canvas->rect().contains(to));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    Click(216, 1120);
    // Step 8: templates, then creation.
    auto* tabs = Control<QTabBar>(216, 1177);
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    EXPECT_EQ(tabs->currentIndex(), 2);
    AnswerNextBox("Non");
    Click(216, 1120);
    ASSERT_EQ(m_boxTexts.size(), 2);
    EXPECT_EQ(m_boxTexts[1], "L'Atlas a été créé avec succès.\nVoulez-vous imprimer une page de test ?");
    EXPECT_EQ(OpenDialog(216), nullptr);
    EXPECT_EQ(State(1305), xgo::kMenuEnabled);

    EXPECT_EQ(CountFound("Select From \"Atlas\", \"Pages_Nord\" Where (\"NumPage\" = \"1010\") Options (Memorize)"), 1);
    EXPECT_EQ(CountFound("Select From \"Atlas\", \"Pages_Nord\" Options (Memorize)"), 9);

    // The atlas on the map, whole.
    canvas->fitMap();
    canvas->waitForRender();
    Save(m_window.get(), "main-window-atlas");

    // The parameter dialog of the atlas, closed with Escape.
    bool parametersShown = false;
    WhenShown(167, [&](DialogWindow& w) {
        parametersShown = true;
        Save(&w, "parameter-dialog");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    m_window->runCommand(1311);
    EXPECT_TRUE(parametersShown);

    // The renumbering list: page 1010 renamed in place.
    bool renumberingShown = false;
    WhenShown(181, [&](DialogWindow& w) {
        renumberingShown = true;
        Save(&w, "renumbering-list");
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    RunMenu(1315);
    EXPECT_TRUE(renumberingShown);
}

}  // namespace
