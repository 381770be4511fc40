/*
 * A clock abstraction whose base derives time_t and local date-time from the virtual now().
 * RealClock reads the system and steady clocks. VirtualClock keeps a wall and a monotonic time
 * under a mutex, and moves them only through sleepFor, advance or setNow. A process-wide installed
 * clock, a RealClock until replaced, serves sleepMs and localNow. ScopedVirtualClock installs a
 * virtual clock and puts the previous one back when destroyed.
 */
#include "platform/clock/Clock.h"

#include <thread>

namespace plat {

std::time_t Clock::time() const {
    return std::chrono::system_clock::to_time_t(now());
}

LocalDateTime Clock::localNow() const {
    return toLocalDateTime(now());
}

Clock::TimePoint RealClock::now() const {
    return std::chrono::system_clock::now();
}

std::chrono::nanoseconds RealClock::monotonic() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

void RealClock::sleepFor(std::chrono::milliseconds duration) {
    // Zero or negative durations return at once instead of sleeping.
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

VirtualClock::VirtualClock(TimePoint start) : wall_(start) {}

Clock::TimePoint VirtualClock::now() const {
    std::lock_guard lock(mutex_);
    return wall_;
}

std::chrono::nanoseconds VirtualClock::monotonic() const {
    std::lock_guard lock(mutex_);
    return mono_;
}

void VirtualClock::sleepFor(std::chrono::milliseconds duration) {
    std::lock_guard lock(mutex_);
    // Every call is counted, even a non-positive one, but only positive durations add to slept_
    // and move both times. For example, sleepFor(250ms) twice gives totalSlept 500ms and
    // sleepCount 2.
    ++sleeps_;
    if (duration.count() <= 0) return;
    slept_ += duration;
    wall_ += std::chrono::duration_cast<TimePoint::duration>(duration);
    mono_ += duration;
}

void VirtualClock::advance(std::chrono::nanoseconds duration) {
    // Non-positive steps are ignored, so advance never moves time backwards.
    if (duration.count() <= 0) return;
    std::lock_guard lock(mutex_);
    wall_ += std::chrono::duration_cast<TimePoint::duration>(duration);
    mono_ += duration;
}

void VirtualClock::setNow(TimePoint wallTime) {
    std::lock_guard lock(mutex_);
    // Only wall time changes here; monotonic stays put, so the wall may jump back while monotonic
    // never does.
    wall_ = wallTime;
}

std::chrono::milliseconds VirtualClock::totalSlept() const {
    std::lock_guard lock(mutex_);
    return slept_;
}

int VirtualClock::sleepCount() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

LocalDateTime toLocalDateTime(std::time_t when) {
    std::tm tm{};
    // A failed conversion yields all zeros, which the time-point overload below checks before
    // adding milliseconds.
    if (!localtime_r(&when, &tm)) return LocalDateTime{0, 0, 0, 0, 0, 0, 0, 0};
    LocalDateTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.dayOfWeek = tm.tm_wday;
    return out;
}

LocalDateTime toLocalDateTime(Clock::TimePoint when) {
    using namespace std::chrono;
    // floor rather than truncation keeps the remainder within 0 to 999 ms, even before the epoch.
    // For example, 12.345 s gives 12 s and 345 ms.
    auto secs = floor<seconds>(when);
    LocalDateTime out = toLocalDateTime(static_cast<std::time_t>(secs.time_since_epoch().count()));
    if (out.year != 0 || out.month != 0)
        out.millisecond = static_cast<int>(duration_cast<milliseconds>(when - secs).count());
    return out;
}

namespace {
std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Clock>& installedClock() {
    static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
    return clock;
}
}  // namespace

std::shared_ptr<Clock> currentClock() {
    std::lock_guard lock(clockMutex());
    // The shared_ptr is copied under the lock, so the caller keeps its clock alive even if another
    // thread installs a new one.
    return installedClock();
}

void setCurrentClock(std::shared_ptr<Clock> clock) {
    // A null argument installs a fresh RealClock, so currentClock never returns null.
    if (!clock) clock = std::make_shared<RealClock>();
    std::lock_guard lock(clockMutex());
    installedClock() = std::move(clock);
}

void sleepMs(int64_t milliseconds) {
    currentClock()->sleepFor(std::chrono::milliseconds(milliseconds));
}

LocalDateTime localNow() {
    return currentClock()->localNow();
}

ScopedVirtualClock::ScopedVirtualClock(Clock::TimePoint start)
    : clock_(std::make_shared<VirtualClock>(start)), previous_(currentClock()) {
    setCurrentClock(clock_);
}

ScopedVirtualClock::~ScopedVirtualClock() {
    setCurrentClock(previous_);
}

}  // namespace plat
