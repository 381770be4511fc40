/*
 * Implements the error objects and message boxes. The error-box caption is one process-wide string
 * that starts as "Exception" until SetAddOnTitle replaces it. Depending on the box, the owner is
 * the most recently opened dialog, no window, or the application.
 */
#include "addon/base/KvExcept.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace {

std::wstring& addOnTitle() {
    // A function-local static is built on first use, so it exists before any other static
    // initialiser can call SetAddOnTitle.
    static std::wstring title = L"Exception";
    return title;
}

// The active window: the most recently opened dialog, if any.
const plat::ui::Dialog* activeWindow() {
    const auto open = plat::ui::openDialogs();
    return open.empty() ? nullptr : open.back();
}

}  // namespace

KvExcept::KvExcept(std::wstring text, uint32_t style) : m_text(std::move(text)), m_style(style) {}

int KvExcept::Show() const {
    return plat::ui::messageBox(activeWindow(), m_text, GetAddOnTitle(), m_style);
}

// The abort sentence is appended here, so Text() already holds the full message.
KvExceptStop::KvExceptStop(const std::wstring& text) : KvExcept(text + kAbortSentence, kMbIconError) {}

KvExceptWarn::KvExceptWarn(const std::wstring& text) : KvExcept(text, kMbIconWarning) {}

void ThrowSilentAbort() {
    throw KvSilentAbort{};
}

void SetAddOnTitle(const std::wstring& title) {
    addOnTitle() = title;
}

std::wstring GetAddOnTitle() {
    return addOnTitle();
}

int KvAppMessageBox(const std::wstring& text, uint32_t style) {
    return plat::ui::messageBox(nullptr, text, std::wstring(kAddOnFileTitle), style);
}

int KvWarningBox(const std::wstring& text, const std::wstring& caption) {
    // An empty caption becomes nullopt so the system's default caption is shown instead of a blank
    // one.
    return plat::ui::messageBox(nullptr, text, caption.empty() ? std::nullopt : std::optional<std::wstring>(caption),
                                kMbIconWarning);
}

int KvQuestionBox(const std::wstring& text, const std::wstring& caption, uint32_t style) {
    return plat::ui::messageBox(activeWindow(), text, caption, style);
}
