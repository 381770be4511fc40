#pragma once
// Time source of the platform: the real clock, or a virtual one on which
// sleeping returns at once and moves time forward. The host application picks
// the process-wide clock; tests and batch runs use virtual time so that a
// 5-second wait between printed pages costs nothing.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/PlatformApi.h"

namespace plat {

// A calendar date and time of day in the local time zone.
struct PLAT_API LocalDateTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
    bool operator==(const LocalDateTime&) const = default;
};

class PLAT_API Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    virtual ~Clock() = default;

    // Wall-clock time.
    virtual TimePoint now() const = 0;
    // Time elapsed since an arbitrary fixed origin, never going backwards.
    virtual std::chrono::nanoseconds monotonic() const = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;

    // Seconds since 1 January 1970 (what time() gives).
    std::time_t time() const;
    LocalDateTime localNow() const;
};

class PLAT_API RealClock final : public Clock {
public:
    TimePoint now() const override;
    std::chrono::nanoseconds monotonic() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
};

// Starts at a given wall time; moves only when told to or when slept on.
class PLAT_API VirtualClock final : public Clock {
public:
    explicit VirtualClock(TimePoint start = TimePoint(std::chrono::seconds(1700000000)));

    TimePoint now() const override;
    std::chrono::nanoseconds monotonic() const override;
    // Returns at once; virtual time moves forward by `duration` (negative
    // durations are ignored).
    void sleepFor(std::chrono::milliseconds duration) override;

    void advance(std::chrono::nanoseconds duration);
    // Sets the wall time; the monotonic time is not moved backwards by this.
    void setNow(TimePoint wallTime);
    // Total time slept on this clock and number of sleeps.
    std::chrono::milliseconds totalSlept() const;
    int sleepCount() const;

private:
    mutable std::mutex mutex_;
    TimePoint wall_;
    std::chrono::nanoseconds mono_{0};
    std::chrono::milliseconds slept_{0};
    int sleeps_ = 0;
};

// Local calendar date and time of a moment (a time that cannot be converted
// gives all zeros).
PLAT_API LocalDateTime toLocalDateTime(Clock::TimePoint when);
PLAT_API LocalDateTime toLocalDateTime(std::time_t when);

// The process-wide clock (the real clock unless the host chose another).
PLAT_API std::shared_ptr<Clock> currentClock();
// Installs a clock for the whole process; null restores the real clock.
PLAT_API void setCurrentClock(std::shared_ptr<Clock> clock);

// Shorthands on the current clock.
PLAT_API void sleepMs(int64_t milliseconds);
PLAT_API LocalDateTime localNow();

// Installs a virtual clock for the lifetime of the object (tests, batch runs)
// and restores the previous clock afterwards.
class PLAT_API ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(Clock::TimePoint start = Clock::TimePoint(std::chrono::seconds(1700000000)));
    ~ScopedVirtualClock();
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& clock() { return *clock_; }

private:
    std::shared_ptr<VirtualClock> clock_;
    std::shared_ptr<Clock> previous_;
};

}  // namespace plat
