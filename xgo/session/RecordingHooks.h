#pragma once
// Host hooks for hosts without a screen (xgorun, tests): every progress
// display, status text and message becomes a transcript line, and a script
// can stop the next progress run after a number of steps, pick the tab host
// command 60 selects, and answer the appearance editor of host command 50.
//
// Lines: "progress begin <total> <text>", "progress <current>/<total> <text>",
// "progress stopped", "progress end", "status <text>", "message <text>",
// "choose tab <name>", "appearance editor".

#include <functional>
#include <string>
#include <vector>

#include "xgo/session/HostHooks.h"

namespace xgo {

class RecordingHooks : public HostHooks {
public:
    // Where lines go besides lines() (e.g. the scripted user's transcript).
    void setSink(std::function<void(const std::wstring&)> sink) { sink_ = std::move(sink); }
    const std::vector<std::wstring>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Only step lines are frequent: they can be left out of the transcript.
    void setRecordSteps(bool on) { recordSteps_ = on; }

    // The next cancellable progress run stops after `steps` steps (one-shot;
    // negative: never).
    void stopAfterSteps(long steps) { stopAfter_ = steps; }
    // Host command 60 picks this tab (by name); empty: cancel.
    void chooseTabNamed(const std::wstring& name) { tabToChoose_ = name; }
    // Host command 50: whether the user changes something.
    void setAppearanceEdited(bool edited) { appearanceEdited_ = edited; }

    void progressBegin(long total, const std::wstring& text, bool cancellable) override;
    void progressStep(long current, long total, const std::wstring& text) override;
    void progressEnd() override;
    bool stopRequested() override;
    void statusText(const std::wstring& text) override;
    void showMessage(const std::wstring& text) override;
    long chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs) override;
    bool editAppearance() override;

private:
    void add(std::wstring line);

    std::function<void(const std::wstring&)> sink_;
    std::vector<std::wstring> lines_;
    bool recordSteps_ = true;
    long stopAfter_ = -1;
    long stepsInRun_ = 0;
    bool runCancellable_ = false;
    bool stopReported_ = false;
    std::wstring tabToChoose_;
    bool appearanceEdited_ = false;
};

}  // namespace xgo
