#pragma once
// The host events the add-on answers and the section name the host knows it
// by: the dispatcher answers them, the mouse procedure sends one to itself.
#include <cstdint>

// Host events the add-on answers (low 16 bits of the event code).
enum : uint16_t {
    kEventLoad = 4,
    kEventNotify5 = 5,
    kEventCommand = 7,
    kEventMapClosed = 9,
    kEventNotify17 = 17,
    kEventMenuState = 38,
    kEventNotify40 = 40,
    kEventNotify52 = 52,
    kEventHostReady = 61,
    kEventRectangleDrawn = 0x8085,
};

// Section name under which the host knows this add-on.
inline constexpr char kAddOnSection[] = "ORVALISV47";
