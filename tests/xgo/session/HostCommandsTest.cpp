#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "xgo/session/RecordingHooks.h"

namespace {

using HostCommandsTest = SessionTest;

TEST_F(HostCommandsTest, ScriptedHostStopsARunAndAnswersHostCommands) {
    xgo::RecordingHooks hooks;
    std::vector<std::wstring> transcript;
    hooks.setSink([&](const std::wstring& line) { transcript.push_back(line); });
    xgo::Services::setHooks(&hooks);

    // "stop after 2 steps" holds for the next stoppable run only.
    hooks.stopAfterSteps(2);
    XgoProgressBegin(map, 0, "", 0);  // not stoppable: the request waits
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    XgoProgressEnd(map);
    XgoProgressBegin(map, 4, "Renvois %ld/%ld", 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 0);
    XgoProgressEnd(map);
    XgoProgressBegin(map, 4, "Encore", 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    XgoProgressEnd(map);
    EXPECT_EQ(transcript, hooks.lines());
    const std::vector<std::wstring> expected = {L"progress begin 0 ",
                                                L"progress 1/0 ",
                                                L"progress 2/0 ",
                                                L"progress end",
                                                L"progress begin 4 Renvois 0/4",
                                                L"progress 1/4 Renvois 1/4",
                                                L"progress 2/4 Renvois 2/4",
                                                L"progress stopped",
                                                L"progress end",
                                                L"progress begin 4 Encore",
                                                L"progress 1/4 Encore",
                                                L"progress end"};
    EXPECT_EQ(hooks.lines(), expected);

    // Host command 60: the user picks a display tab, which is then applied.
    const short st = subtype(L"Pages");
    const long tab = XgoCreateTab(map, "Page_Nord", 1);
    XgoStoreTab(map, tab);
    XgoSetSubtypeVisible(map, typeT(), st, 0);
    hooks.clear();
    hooks.chooseTabNamed(L"Page_Nord");
    const long redraws = services().activity().mapRedraws;
    EXPECT_TRUE(XgoRunHostCommand(60));
    EXPECT_EQ(XgoGetSubtypeVisible(map, typeT(), st), 1);
    EXPECT_EQ(services().activity().mapRedraws, redraws + 1);

    // Host command 50: the appearance editor; the map is redrawn when it changed something.
    hooks.setAppearanceEdited(true);
    EXPECT_TRUE(XgoRunHostCommand(50));
    EXPECT_EQ(services().activity().mapRedraws, redraws + 2);
    EXPECT_EQ(hooks.lines(), (std::vector<std::wstring>{L"choose tab Page_Nord", L"appearance editor"}));
    EXPECT_EQ(services().activity().hostCommands, (std::vector<long>{60, 50}));
}

}  // namespace

namespace {

TEST_F(HostCommandsTest, RefreshesAreCountedAndClosedMapsRefused) {
    const struct {
        int (*call)(XGOMAP);
        long xgo::HostActivity::*counter;
    } refreshes[] = {{&XgoRedrawMap, &xgo::HostActivity::mapRedraws},
                     {&XgoUpdateMapView, &xgo::HostActivity::mapViewUpdates},
                     {&XgoRedrawView, &xgo::HostActivity::viewRedraws},
                     {&XgoRefreshTabs, &xgo::HostActivity::tabRefreshes}};
    for (const auto& r : refreshes) {
        const long before = services().activity().*r.counter;
        EXPECT_TRUE(r.call(map));
        EXPECT_EQ(services().activity().*r.counter, before + 1);
    }
    EXPECT_TRUE(XgoUpdateInterface());
    EXPECT_EQ(services().activity().interfaceUpdates, 1);

    // A closed map's display state goes with it; its handles fail cleanly.
    const short st = subtype(L"Pages");
    XGOSTYLE style = XgoGetSubtypeStyle(map, 1, typeT(), st);
    ASSERT_NE(style, nullptr);
    const long tab = XgoCreateTab(map, "Onglet", 1);
    ASSERT_TRUE(XgoHostCloseMap(map));
    for (const auto& r : refreshes)
        EXPECT_FALSE(r.call(map));
    EXPECT_EQ(XgoGetCurrentView(map), 0);
    EXPECT_FALSE(XgoSetStyleColor1(style, 1));
    EXPECT_FALSE(XgoSelectTab(map, tab));
    EXPECT_EQ(services().display(map), nullptr);
    EXPECT_EQ(services().mouseInputAt(map, 513, 0, 0), 0);
}

}  // namespace
