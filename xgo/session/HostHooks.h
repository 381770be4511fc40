#pragma once
// What the host application (xgorun, xgohost, tests) plugs into the session
// services: how progress, status texts, messages and host commands reach the
// user. Texts are wide; narrow texts from add-ons are decoded from the ANSI
// code page first.
//
// Every method has a do-nothing default, so a host overrides only what it shows.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xgo {

class HostHooks {
public:
    virtual ~HostHooks() = default;

    // Progress display. `text` is already filled with current and total.
    virtual void progressBegin(long /*total*/, const std::wstring& /*text*/, bool /*cancellable*/) {}
    virtual void progressStep(long /*current*/, long /*total*/, const std::wstring& /*text*/) {}
    virtual void progressEnd() {}
    // Polled after every step of a cancellable progress run: true asks the
    // operation to stop (the add-on then sees XgoProgressStep answer 0).
    virtual bool stopRequested() { return false; }

    // Status line of the host window.
    virtual void statusText(const std::wstring& /*text*/) {}
    // The same for a text an add-on gave in the ANSI code page, `text` being
    // its decoding: a host wanting UTF-8 converts the bytes once instead of
    // the wide text (a long job sets a status text for every object made).
    virtual void statusTextFromAnsi(const std::wstring& text, std::string_view /*ansi*/) { statusText(text); }

    // XgoShowMessage: an informative message for the user.
    virtual void showMessage(const std::wstring& /*text*/) {}

    // Host command 60: let the user pick one of the current map's display tabs
    // (number, name). Answers the number chosen, 0 for none (cancel).
    virtual long chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& /*tabs*/) { return 0; }
    // Host command 50: the host's appearance editor. Answers true when the
    // user changed something (the map is then redrawn).
    virtual bool editAppearance() { return false; }

    // Repaint notifications (the desktop host repaints, the batch host logs).
    virtual void mapRedrawn() {}
    virtual void interfaceUpdated() {}
};

}  // namespace xgo
