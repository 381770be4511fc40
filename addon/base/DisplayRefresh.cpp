/*
 * Wraps host refreshes in the before (33068) and after (33168) events sent to the outside display
 * component, always in that order around the work.
 */
#include "addon/base/DisplayRefresh.h"

#include <xgo.h>

void RunHostCommandNotified(long command) {
    XgoSendAddOnEvent(kRefreshComponent, kEventBeforeRefresh, 0);
    XgoRunHostCommand(command);
    XgoSendAddOnEvent(kRefreshComponent, kEventAfterRefresh, 0);
}

void RefreshDisplay() {
    XgoSendAddOnEvent(kRefreshComponent, kEventBeforeRefresh, 0);
    XgoUpdateInterface();
    XgoRunHostCommand(7);
    XgoSendAddOnEvent(kRefreshComponent, kEventAfterRefresh, 0);
}
