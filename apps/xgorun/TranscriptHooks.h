#pragma once
// What a host without a screen (the batch host, tests) shows of progress,
// status texts and its own messages: lines of the scripted user's transcript.
// A script can have the next cancellable progress run stopped after some
// steps, pick the display tab of host command 60 and answer the appearance
// editor of host command 50.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <xgo_host.h>

#include "platform/ui/scripted/ScriptedUser.h"

namespace xgorun {

class TranscriptHooks {
public:
    explicit TranscriptHooks(plat::ui::ScriptedUser& user) : m_user(user) {}

    // The host's hooks (XgoHostSetHooks) calling this object.
    XgoHostHooks hostHooks();

    // Steps after which the next cancellable run is stopped; cleared once used.
    std::optional<long> stopAfter;
    // Host command 60 picks the display tab of this name (none when empty).
    std::wstring tabToChoose;
    // Host command 50: whether the user changes something in the editor.
    bool appearanceEdited = false;
    // Where progress and status texts are mirrored as they come (a terminal
    // watching a long job); null for none. At most a few lines a second.
    std::FILE* progressOut = nullptr;

    void progressBegin(long total, const std::wstring& text, bool cancellable);
    void progressStep(long current, long total, const std::wstring& text);
    void progressEnd();
    bool stopRequested();
    void statusText(const std::wstring& text);
    // The same as it comes through the C hook, converted only if mirrored.
    void statusTextUtf8(std::string_view text);
    // Host messages are message boxes the script answers.
    void showMessage(const std::wstring& text);
    long chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs);
    bool editAppearance();

private:
    // Mirrors one line to progressOut; a line within the throttle interval of
    // the previous one is dropped unless forced.
    void mirror(const std::wstring& text, bool force);

    plat::ui::ScriptedUser& m_user;
    std::chrono::steady_clock::time_point m_lastMirror{};
    std::wstring m_progressText;
    long m_steps = 0;
    bool m_stopSent = false;
};

}  // namespace xgorun
