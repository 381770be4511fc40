/*
 * Checks the clocks behind the platform's time calls. A VirtualClock returns from sleeps at once
 * while moving its wall and monotonic time forward and counting each sleep. currentClock is
 * process-wide, and ScopedVirtualClock swaps a virtual clock in for one scope. RealClock really
 * sleeps, and toLocalDateTime follows TZ.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace std::chrono;

namespace {

TEST(ClockTest, VirtualSleepReturnsAtOnceAndMovesTimeForward) {
    // Wall time starts 1000 s after the epoch, and monotonic time starts at zero.
    plat::VirtualClock clock(system_clock::time_point(seconds(1000)));
    auto realStart = steady_clock::now();
    clock.sleepFor(milliseconds(5000));
    clock.sleepFor(milliseconds(5000));
    // The negative sleep is counted, giving 3 sleeps, but adds nothing, so the clock reads 1000 +
    // 5 + 5 = 1010 s and 10000 ms slept in total.
    clock.sleepFor(milliseconds(-20));  // counted, but time never goes back
    EXPECT_LT(steady_clock::now() - realStart, seconds(1));
    EXPECT_EQ(clock.now(), system_clock::time_point(seconds(1010)));
    EXPECT_EQ(clock.monotonic(), seconds(10));
    EXPECT_EQ(clock.totalSlept(), milliseconds(10000));
    EXPECT_EQ(clock.sleepCount(), 3);
    EXPECT_EQ(clock.time(), 1010);

    // Adding 250 ms moves 1010 s to 1010250 ms.
    clock.advance(milliseconds(250));
    EXPECT_EQ(clock.now(), system_clock::time_point(milliseconds(1010250)));
    // setNow changes only the wall time, so monotonic time stays at 10 s + 250 ms.
    clock.setNow(system_clock::time_point(seconds(5)));
    EXPECT_EQ(clock.time(), 5);
    EXPECT_EQ(clock.monotonic(), milliseconds(10250));  // unaffected by setting the wall time
}

TEST(ClockTest, HostSelectsTheProcessWideClock) {
    ASSERT_NE(dynamic_cast<plat::RealClock*>(plat::currentClock().get()), nullptr);
    {
        plat::ScopedVirtualClock scoped(system_clock::time_point(seconds(2000)));
        EXPECT_EQ(plat::currentClock().get(), &scoped.clock());
        auto realStart = steady_clock::now();
        // sleepMs goes to the current clock, the scoped virtual one, so it takes no real time and
        // moves the clock from 2000 s to 2005 s.
        plat::sleepMs(5000);
        EXPECT_LT(steady_clock::now() - realStart, seconds(1));
        EXPECT_EQ(scoped.clock().now(), system_clock::time_point(seconds(2005)));
    }
    // Leaving the scope puts the real clock back.
    EXPECT_NE(dynamic_cast<plat::RealClock*>(plat::currentClock().get()), nullptr);
    plat::setCurrentClock(nullptr);  // null means the real clock
    EXPECT_NE(dynamic_cast<plat::RealClock*>(plat::currentClock().get()), nullptr);
}

TEST(ClockTest, RealClockSleepsAndFollowsSystemTime) {
    plat::RealClock clock;
    auto before = clock.monotonic();
    clock.sleepFor(milliseconds(20));
    EXPECT_GE(clock.monotonic() - before, milliseconds(20));
    // Within 2 s of the C library's time(), allowing for crossing a second boundary.
    EXPECT_LE(std::abs(clock.time() - std::time(nullptr)), 2);
}

TEST(ClockTest, LocalDateFollowsTheTimeZone) {
    // tzset must run after changing TZ for the local time conversion to use it.
    setenv("TZ", "UTC0", 1);
    tzset();
    plat::VirtualClock clock(system_clock::time_point(milliseconds(1700000000123)));
    plat::LocalDateTime expected{2023, 11, 14, 22, 13, 20, 123, 2};
    EXPECT_EQ(clock.localNow(), expected);

    // In summer this zone is 2 hours ahead of UTC, so midnight UTC becomes 02:00 local time on the
    // same day.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    plat::LocalDateTime paris = plat::toLocalDateTime(std::time_t(1183766400));  // 2007-07-07 00:00 UTC
    EXPECT_EQ(paris.day, 7);
    EXPECT_EQ(paris.month, 7);
    EXPECT_EQ(paris.year, 2007);
    EXPECT_EQ(paris.hour, 2);
    // TZ is cleared and tzset is run again so later tests use the default zone.
    unsetenv("TZ");
    tzset();
}

}  // namespace
