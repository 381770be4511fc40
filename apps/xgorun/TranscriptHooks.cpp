/*
 * Connects the host's C hook table to a TranscriptHooks object and turns progress, status, message
 * and chooser callbacks into lines of the scripted user's transcript. hostHooks fills each hook
 * with a capture-free lambda that casts the context pointer back to this object, so the object
 * must outlive any use of the hooks. progressBegin resets the step count and stop flag.
 * progressEnd clears stopAfter once a stop was reported. When progressOut is set, texts are also
 * echoed there, at most one line per 250 ms unless forced.
 */
#include "apps/xgorun/TranscriptHooks.h"

#include "platform/codepage/CodePage.h"

namespace xgorun {

using plat::ui::quoteForTranscript;

namespace {

TranscriptHooks& self(void* context) {
    return *static_cast<TranscriptHooks*>(context);
}

// A null C string becomes an empty text.
std::wstring wide(const char* utf8) {
    return plat::fromUtf8(utf8 ? utf8 : "");
}

}  // namespace

XgoHostHooks TranscriptHooks::hostHooks() {
    XgoHostHooks h{};
    h.context = this;
    h.progressBegin = [](void* c, long total, const char* text, int cancellable) {
        self(c).progressBegin(total, wide(text), cancellable != 0);
    };
    h.progressStep = [](void* c, long current, long total, const char* text) {
        self(c).progressStep(current, total, wide(text));
    };
    h.progressEnd = [](void* c) { self(c).progressEnd(); };
    h.stopRequested = [](void* c) { return self(c).stopRequested() ? 1 : 0; };
    h.statusText = [](void* c, const char* text) { self(c).statusTextUtf8(text ? text : ""); };
    h.showMessage = [](void* c, const char* text) { self(c).showMessage(wide(text)); };
    // Reads `count` entries from the parallel arrays `numbers` and `names`; a count of zero or
    // less gives an empty list.
    h.chooseDisplayTab = [](void* c, long count, const long* numbers, const char* const* names) {
        std::vector<std::pair<long, std::wstring>> tabs;
        for (long i = 0; i < count; ++i)
            tabs.emplace_back(numbers[i], wide(names[i]));
        return self(c).chooseDisplayTab(tabs);
    };
    h.editAppearance = [](void* c) { return self(c).editAppearance() ? 1 : 0; };
    return h;
}

void TranscriptHooks::mirror(const std::wstring& text, bool force) {
    if (!progressOut) return;
    const auto now = std::chrono::steady_clock::now();
    // For example, texts at 0, 100 and 300 ms print only the first and the last.
    if (!force && now - m_lastMirror < std::chrono::milliseconds(250)) return;
    m_lastMirror = now;
    std::fprintf(progressOut, "  %s\n", plat::toUtf8(text).c_str());
    std::fflush(progressOut);
}

void TranscriptHooks::progressBegin(long total, const std::wstring& text, bool cancellable) {
    m_steps = 0;
    m_stopSent = false;
    m_progressText = text;
    // The begin text is forced, so it is never dropped by the throttle.
    if (!text.empty()) mirror(text, true);
    m_user.progressLine(L"begin " + quoteForTranscript(text) + L" total " + std::to_wstring(total) +
                        (cancellable ? L" cancellable" : L""));
}

void TranscriptHooks::progressStep(long current, long total, const std::wstring&) {
    ++m_steps;
    // The percentage is an integer: step 37 of 200 shows 18 %. The last step (current >= total) is
    // forced so 100 % appears. A total of zero is skipped, which avoids dividing by zero.
    if (progressOut && total > 0)
        mirror(m_progressText + L" " + std::to_wstring(current * 100 / total) + L" %", current >= total);
}

void TranscriptHooks::progressEnd() {
    m_user.progressLine(L"end after " + std::to_wstring(m_steps) + L" steps");
    // stopAfter is cleared only if a stop was actually sent; otherwise it carries over to the next
    // run.
    if (m_stopSent) stopAfter.reset();
}

bool TranscriptHooks::stopRequested() {
    // Once m_steps reaches stopAfter, every call returns true, but only the first writes a
    // transcript line.
    if (!stopAfter || m_steps < *stopAfter) return false;
    if (!m_stopSent) m_user.progressLine(L"stop requested after " + std::to_wstring(m_steps) + L" steps");
    m_stopSent = true;
    return true;
}

void TranscriptHooks::statusText(const std::wstring& text) {
    m_user.statusText(text);
    mirror(text, false);
}

void TranscriptHooks::statusTextUtf8(std::string_view text) {
    m_user.statusTextUtf8(text);
    if (progressOut) mirror(plat::fromUtf8(text), false);
}

void TranscriptHooks::showMessage(const std::wstring& text) {
    plat::ui::MessageBoxRequest request;
    request.text = text;
    request.caption = L"xgorun";
    request.style = plat::ui::MB_OK | plat::ui::MB_ICONINFORMATION;
    m_user.messageBox(request);
}

long TranscriptHooks::chooseDisplayTab(const std::vector<std::pair<long, std::wstring>>& tabs) {
    const std::wstring shown = L"host display tab chooser (" + std::to_wstring(tabs.size()) + L" tabs) -> ";
    for (const auto& [number, name] : tabs) {
        // The first tab whose name equals tabToChoose exactly is taken. An empty tabToChoose never
        // matches, and then 0 is returned and "none" is noted.
        if (tabToChoose.empty() || name != tabToChoose) continue;
        m_user.note(shown + quoteForTranscript(name));
        return number;
    }
    m_user.note(shown + L"none");
    return 0;
}

bool TranscriptHooks::editAppearance() {
    m_user.note(std::wstring(L"host appearance editor -> ") + (appearanceEdited ? L"changed" : L"unchanged"));
    return appearanceEdited;
}

}  // namespace xgorun
