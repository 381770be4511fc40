/*
 * Checks where screen metrics come from: an explicit override first, then the ATLAS_SCREEN_PX and
 * ATLAS_SCREEN_MM variables, then a display provider, and otherwise fixed defaults. The fields run
 * pixel width and height, then millimetre width and height, as the variables map onto them.
 * Invalid values at any level are passed over.
 */
#include "platform/screen/Screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clears every source, so each test starts from the defaults and none carries into later
    // tests.
    static void reset() {
        plat::clearScreenMetricsOverride();
        plat::setScreenMetricsProvider(nullptr);
        unsetenv("ATLAS_SCREEN_PX");
        unsetenv("ATLAS_SCREEN_MM");
    }
};

TEST_F(ScreenTest, WithoutADisplayTheFixedDefaultsApply) {
    EXPECT_EQ(plat::screenMetrics(), (plat::ScreenMetrics{1920, 1080, 508, 286}));
    plat::setScreenMetricsProvider([] { return std::optional<plat::ScreenMetrics>(); });
    EXPECT_EQ(plat::screenMetrics(), plat::defaultScreenMetrics());
    // A provider reporting all zeros counts as no display.
    plat::setScreenMetricsProvider([] { return std::optional<plat::ScreenMetrics>(plat::ScreenMetrics{0, 0, 0, 0}); });
    EXPECT_EQ(plat::screenMetrics(), plat::defaultScreenMetrics());
}

TEST_F(ScreenTest, OverrideThenEnvironmentThenDisplayTakePrecedence) {
    const plat::ScreenMetrics display{2560, 1440, 597, 336};
    plat::setScreenMetricsProvider([display] { return std::optional<plat::ScreenMetrics>(display); });
    EXPECT_EQ(plat::screenMetrics(), display);

    setenv("ATLAS_SCREEN_PX", "1280x1024", 1);
    setenv("ATLAS_SCREEN_MM", "376x301", 1);
    EXPECT_EQ(plat::screenMetrics(), (plat::ScreenMetrics{1280, 1024, 376, 301}));

    ASSERT_TRUE(plat::setScreenMetricsOverride({800, 600, 200, 150}));
    EXPECT_EQ(plat::screenMetrics(), (plat::ScreenMetrics{800, 600, 200, 150}));
    plat::clearScreenMetricsOverride();
    EXPECT_EQ(plat::screenMetrics(), (plat::ScreenMetrics{1280, 1024, 376, 301}));
}

TEST_F(ScreenTest, InvalidValuesAreIgnored) {
    EXPECT_FALSE(plat::setScreenMetricsOverride({1920, 0, 508, 286}));
    EXPECT_FALSE(plat::setScreenMetricsOverride({1920, 1080, -5, 286}));
    EXPECT_EQ(plat::screenMetrics(), plat::defaultScreenMetrics());
    // The millimetre value is valid each time, yet the defaults come back, so one bad pixel value
    // discards the pair.
    for (const char* bad : {"1920", "1920x", "x1080", "0x1080", "1920x1080px", "-1x5", "axb"}) {
        setenv("ATLAS_SCREEN_PX", bad, 1);
        setenv("ATLAS_SCREEN_MM", "508x286", 1);
        EXPECT_EQ(plat::screenMetrics(), plat::defaultScreenMetrics()) << bad;
    }
}

}  // namespace
