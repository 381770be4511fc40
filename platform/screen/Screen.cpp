/*
 * Works out the display metrics by priority: a program override, then both environment variables
 * together, then a backend provider, then the fixed defaults. The override and provider live in
 * one function-local static guarded by a single mutex. The setters only change that state, and
 * screenMetrics reads it again on every call.
 */
#include "platform/screen/Screen.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

struct ScreenState {
    std::mutex mutex;
    std::optional<ScreenMetrics> override;
    ScreenMetricsProvider provider;
};

ScreenState& state() {
    static ScreenState s;
    return s;
}

bool valid(const ScreenMetrics& m) {
    return m.widthPx > 0 && m.heightPx > 0 && m.widthMm > 0 && m.heightMm > 0;
}

// "<w>x<h>" with two positive integers and nothing else.
bool parsePair(const char* text, int& w, int& h) {
    if (!text) return false;
    int a = 0, b = 0, consumed = 0;
    // %9d caps each number at nine digits so int cannot overflow, and %n records how many
    // characters were read so trailing text is refused: "1920x1080" reads 9 characters and text[9]
    // is the terminator, while "1920x1080px" fails.
    if (std::sscanf(text, "%9dx%9d%n", &a, &b, &consumed) != 2 || text[consumed] != '\0' || a <= 0 || b <= 0)
        return false;
    w = a;
    h = b;
    return true;
}

std::optional<ScreenMetrics> fromEnvironment() {
    ScreenMetrics m;
    // Both variables must parse; if only one is set or one is malformed, both are ignored and the
    // provider or the defaults are used.
    if (!parsePair(std::getenv("ATLAS_SCREEN_PX"), m.widthPx, m.heightPx) ||
        !parsePair(std::getenv("ATLAS_SCREEN_MM"), m.widthMm, m.heightMm))
        return std::nullopt;
    return m;
}

}  // namespace

ScreenMetrics defaultScreenMetrics() {
    return ScreenMetrics{};
}

ScreenMetrics screenMetrics() {
    ScreenMetricsProvider provider;
    {
        std::lock_guard lock(state().mutex);
        if (state().override) return *state().override;
        // The provider is copied under the lock and called after it is released, so it runs
        // without the mutex held.
        provider = state().provider;
    }
    if (auto env = fromEnvironment()) return *env;
    if (provider) {
        auto real = provider();
        // A provider result with any zero or negative field is discarded, and the defaults are
        // returned instead.
        if (real && valid(*real)) return *real;
    }
    return defaultScreenMetrics();
}

bool setScreenMetricsOverride(const ScreenMetrics& metrics) {
    if (!valid(metrics)) return false;
    std::lock_guard lock(state().mutex);
    state().override = metrics;
    return true;
}

void clearScreenMetricsOverride() {
    std::lock_guard lock(state().mutex);
    state().override.reset();
}

void setScreenMetricsProvider(ScreenMetricsProvider provider) {
    std::lock_guard lock(state().mutex);
    state().provider = std::move(provider);
}

}  // namespace plat
