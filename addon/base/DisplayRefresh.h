#pragma once
// Notifications around host refreshes, for the outside component that
// follows the current display.

inline constexpr char kRefreshComponent[] = "ZETA42_MAJ_COURANTE";
inline constexpr long kEventBeforeRefresh = 33068;  // 0x812C
inline constexpr long kEventAfterRefresh = 33168;   // 0x8190

// Runs a host command between the two notifications.
void RunHostCommandNotified(long command);

// The display refresh sequence: 33068, interface refresh, host command 7, 33168.
void RefreshDisplay();
