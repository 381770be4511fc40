/*
 * Checks that each host refresh call raises its own HostActivity counter, and that once a map is
 * closed its display state is gone and calls on it, or on handles taken from it, fail.
 */
#include <gtest/gtest.h>

#include "SessionFixture.h"

namespace {

using HostCommandsTest = SessionTest;

TEST_F(HostCommandsTest, RefreshesAreCountedAndClosedMapsRefused) {
    const struct {
        // Member pointers pair each refresh call with the counter it must raise, so one loop
        // checks all four.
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
    // The style handle and the tab number are taken before closing, so using them afterwards tests
    // stale handles.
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
