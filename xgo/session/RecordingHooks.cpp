/*
 * Turns each host hook call into a transcript line, which is passed to the sink and then kept in
 * lines_. progressBegin resets the step count and stop flag that stopRequested checks, so a
 * scripted stop applies to a single run.
 */
#include "xgo/session/RecordingHooks.h"

namespace xgo {

void RecordingHooks::add(std::wstring line) {
    if (sink_) sink_(line);
    lines_.push_back(std::move(line));
}

void RecordingHooks::progressBegin(long total, const std::wstring& text, bool cancellable) {
    stepsInRun_ = 0;
    runCancellable_ = cancellable;
    stopReported_ = false;
    add(L"progress begin " + std::to_wstring(total) + L" " + text);
}

void RecordingHooks::progressStep(long current, long total, const std::wstring& text) {
    ++stepsInRun_;
    if (recordSteps_) add(L"progress " + std::to_wstring(current) + L"/" + std::to_wstring(total) + L" " + text);
}

void RecordingHooks::progressEnd() {
    add(L"progress end");
}

bool RecordingHooks::stopRequested() {
    if (stopReported_) return true;
    // Stops only a cancellable run that has taken at least stopAfter_ steps: with
    // stopAfterSteps(2), the check after the second progressStep answers true. Later checks in the
    // same run keep answering true without adding another line.
    if (!runCancellable_ || stopAfter_ < 0 || stepsInRun_ < stopAfter_) return false;
    stopReported_ = true;
    stopAfter_ = -1;  // one run only
    add(L"progress stopped");
    return true;
}

void RecordingHooks::statusText(const std::wstring& text) {
    add(L"status " + text);
}

void RecordingHooks::showMessage(const std::wstring& text) {
    add(L"message " + text);
}

long RecordingHooks::chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs) {
    // An empty chosen name matches no tab, so the answer is 0, which Services treats as a cancel.
    for (const auto& [number, name] : tabs)
        if (!tabToChoose_.empty() && name == tabToChoose_) {
            add(L"choose tab " + name);
            return number;
        }
    add(L"choose tab");
    return 0;
}

bool RecordingHooks::editAppearance() {
    add(L"appearance editor");
    return appearanceEdited_;
}

}  // namespace xgo
