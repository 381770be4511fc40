// A minimal add-on module for the loader test: inserts one menu item at load
// and counts the events it receives.
#include "xgo.h"

namespace {
long g_events = 0;
}

extern "C" __attribute__((visibility("default"))) long GeoConceptAdd(long event, long param) {
    ++g_events;
    if (event == 4) return XgoAddMenuItem(nullptr, "Module", 99, 777, 2) ? 1 : 0;
    if (event == 1000) return g_events * 1000 + param;
    return 1;
}
