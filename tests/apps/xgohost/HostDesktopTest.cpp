// The desktop host's own windows and services: the display tab bar, the
// layouts window editing a layout's blocks, and the programs the add-ons
// start (command 1360 finds fmtadm beside the host).
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "apps/xgohost/DisplayTabBar.h"
#include "apps/xgohost/LayoutWindow.h"
#include "apps/xgohost/ProgramLauncher.h"
#include "tests/apps/xgohost/HostFixture.h"

namespace {

using namespace hosttest;

// Each tab keeps the visibility of the "Rue" subtype as it was when stored; clicking a tab must
// make it current and bring that visibility back.
TEST_F(HostWizard, DisplayTabBarShowsTheMapsTabsAndSelectsTheOneClicked) {
    ASSERT_TRUE(m_window->newMap("Onglets"));
    XGOMAP map = XgoGetCurrentMap();
    const short subtype = XgoCreateSubtype(map, L"Voirie", L"Rue", 2);
    const short type = XgoGetTypeNo(map, "Voirie");
    ASSERT_GT(subtype, 0);
    ASSERT_GT(type, 0);
    xgohost::DisplayTabBar* tabs = m_window->displayTabs();
    // The bar is checked only after followCurrentMap, so it reflects the map just created, which
    // has no tabs yet.
    m_window->followCurrentMap();
    EXPECT_FALSE(tabs->isVisible()) << "a map without tabs shows no bar";

    // "Rues" stores the streets shown, "Fond" hidden; the names keep accents.
    const long shown = XgoCreateTab(map, "Rues", 0);
    ASSERT_TRUE(XgoStoreTab(map, shown));
    // The subtype is hidden between the two stores, so "Rues" keeps it visible and "Fond" keeps it
    // hidden; storing both after the hide would give two equal tabs.
    XgoSetSubtypeVisible(map, type, subtype, 0);
    const long hidden = XgoCreateTab(map, "Fond\xe9", 0);  // "Fondé" in the code page
    ASSERT_TRUE(XgoStoreTab(map, hidden));
    XgoRefreshTabs(map);  // what the add-on calls after changing tabs
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Rues");
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("Fondé"));

    struct Case {
        int index;
        long number;
        int visible;
    };
    // Tab 0 comes again last, so restoring the visible state is checked after a hide and not only
    // from the starting state.
    for (const Case& c : {Case{0, shown, 1}, Case{1, hidden, 0}, Case{0, shown, 1}}) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(c.index).center());
        EXPECT_EQ(XgoHostGetCurrentTab(map), c.number) << "tab " << c.index;
        EXPECT_EQ(XgoGetSubtypeVisible(map, type, subtype), c.visible) << "tab " << c.index;
        EXPECT_EQ(tabs->currentIndex(), c.index);
    }
    // The canvas is waited for so the screenshot shows the map drawn with the last tab's
    // visibility.
    m_window->canvas()->waitForRender();
    Save(m_window.get(), "main-window-tabs");
}

TEST_F(HostWizard, LayoutWindowEditsBlocksAndSavesThemIntoTheMap) {
    ASSERT_TRUE(m_window->newMap("Mises en page"));
    XGOMAP map = XgoGetCurrentMap();
    xgohost::LayoutWindow window(map, m_window.get());
    EXPECT_EQ(window.list()->count(), 0);
    AnswerNextBox("OK");
    // The README takes the failure path; the box is answered and its text becomes m_boxTexts[0].
    EXPECT_FALSE(window.importFile(QString(ATLAS_CONFIG_DIR) + "/README.md")) << "a file that is no layout";
    ASSERT_EQ(m_boxTexts.size(), 1);
    EXPECT_TRUE(m_boxTexts[0].contains("README.md n'a pas pu être importé")) << m_boxTexts[0].toStdString();
    ASSERT_TRUE(window.importFile(QString(ATLAS_CONFIG_DIR) + "/layouts/Modele_Page_A4_Portrait.xml"));
    ASSERT_EQ(window.list()->count(), 1);
    QTableWidget* blocks = window.blocks();
    int textRow = -1, mapRow = -1;
    // Rows are found by the block kind in column 1, keeping only the first "Texte" and the first
    // "Carte"; column 0 gives the name used with XgoFindLayoutBlock, and column 2 is the editable
    // value.
    for (int row = 0; row < blocks->rowCount(); ++row) {
        if (blocks->item(row, 1)->text() == "Texte" && textRow < 0) textRow = row;
        if (blocks->item(row, 1)->text() == "Carte" && mapRow < 0) mapRow = row;
    }
    ASSERT_GE(textRow, 0);
    ASSERT_GE(mapRow, 0);
    const std::string textBlock = blocks->item(textRow, 0)->text().toStdString();
    const std::string mapBlock = blocks->item(mapRow, 0)->text().toStdString();

    // Edits change the working copy only, until saved.
    blocks->item(textRow, 2)->setText(QString::fromUtf8("Édition spéciale"));
    blocks->item(mapRow, 2)->setText("10000");
    EXPECT_TRUE(window.saveButton()->isEnabled());
    ASSERT_TRUE(window.saveEdits());
    XGOLAYOUT stored = XgoOpenLayout(map, "Modele_Page_A4_Portrait");
    ASSERT_NE(stored, nullptr);
    char text[128] = {};
    XGOBLOCK block = XgoFindLayoutBlock(stored, textBlock.c_str());
    ASSERT_TRUE(XgoGetBlockProperty(stored, block, 10, XgoBlockPropertySize(stored, block, 10), text));
    EXPECT_STREQ(text,
                 "\xc9"
                 "dition sp\xe9"
                 "ciale");  // narrow texts are in the code page
    double scale = 0;
    ASSERT_TRUE(XgoGetBlockProperty(stored, XgoFindLayoutBlock(stored, mapBlock.c_str()), 18, sizeof scale, &scale));
    // The denominator typed in column 2 is stored as a ratio: 10000 reads back as 1.0 / 10000 =
    // 0.0001.
    EXPECT_DOUBLE_EQ(scale, 1.0 / 10000);

    // A scale that is no denominator is refused with a message and the
    // stored value shown again.
    for (const char* bad : {"0", "abc", "-5"}) {
        AnswerNextBox("OK");
        blocks->item(mapRow, 2)->setText(bad);
        QApplication::processEvents();
        EXPECT_EQ(blocks->item(mapRow, 2)->text(), "10000") << bad;
        EXPECT_FALSE(window.saveButton()->isEnabled()) << bad;
    }
    // Four boxes: the failed import, then one for each of the three bad scales, so [1] is the
    // refusal of "0".
    ASSERT_EQ(m_boxTexts.size(), 4);
    EXPECT_TRUE(m_boxTexts[1].contains("dénominateur"));
}

// A stand-in for a program: records that it ran by writing a file.
std::string FakeProgram(const QString& folder, const QString& marker) {
    // The script is always named "fmtadm", without ".exe", and only touches the marker file when
    // it runs.
    const std::string path = (folder + "/fmtadm").toStdString();
    std::ofstream(path) << "#!/bin/sh\ntouch '" << marker.toStdString() << "'\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

bool AppearsSoon(const QString& path) {
    // Polls up to 200 times, 10 ms apart (about 2 s), since the program runs beside the test; the
    // last exists call gives the answer.
    for (int i = 0; i < 200 && !QFileInfo::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return QFileInfo::exists(path);
}

TEST(ProgramLauncher, StartsTheProgramAskedForOrTheOneShippedBesideTheHost) {
    QTemporaryDir settingsDir, shippedDir;
    struct Case {
        const char* what;
        bool inSettingsFolder;
        bool shipped;
        bool started;
    };
    const Case cases[] = {
        {"where the settings say", true, true, true},
        {"beside the host", false, true, true},
        {"nowhere", false, false, false},
    };
    for (const Case& c : cases) {
        // Each case has its own subfolders named by its text, so a marker from one case cannot
        // satisfy another.
        const QString settingsFolder = settingsDir.filePath(c.what), shippedFolder = shippedDir.filePath(c.what);
        QDir().mkpath(settingsFolder);
        QDir().mkpath(shippedFolder);
        const QString ranFromSettings = settingsFolder + "/ran", ranShipped = shippedFolder + "/ran";
        if (c.inSettingsFolder) FakeProgram(settingsFolder, ranFromSettings);
        if (c.shipped) FakeProgram(shippedFolder, ranShipped);

        // The launcher is told only of the shipped folder; the settings folder comes from the path
        // given to startProgram.
        auto launcher =
            std::make_shared<xgohost::ProgramLauncher>(std::vector<std::filesystem::path>{shippedFolder.toStdString()});
        QString missing;
        launcher->onMissing = [&](const QString& text) { missing = text; };
        // The sink is set only around startProgram, and cleared after it, so the launcher and its
        // capture of the local `missing` are not used past this iteration.
        plat::setProcessSink(launcher);
        // As the add-on asks: the Windows name of the program.
        const plat::ProcessResult result = plat::startProgram((settingsFolder + "/fmtadm.exe").toStdWString());
        plat::setProcessSink(nullptr);

        EXPECT_EQ(result.ok, c.started) << c.what;
        // When both programs exist, the one in the settings folder runs and the shipped one must
        // not.
        if (c.inSettingsFolder) {
            EXPECT_TRUE(AppearsSoon(ranFromSettings)) << c.what;
            EXPECT_FALSE(QFileInfo::exists(ranShipped)) << c.what;
        } else if (c.shipped) {
            EXPECT_TRUE(AppearsSoon(ranShipped)) << c.what;
        } else {
            // With neither program present, nothing starts and the message names the program and
            // both folders looked in.
            EXPECT_TRUE(missing.contains("fmtadm") && missing.contains(settingsFolder) &&
                        missing.contains(shippedFolder))
                << missing.toStdString();
        }
    }
}

}  // namespace
