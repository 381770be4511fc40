#pragma once
// Error objects that carry a message from the place of failure to the
// command that shows it, the silent abort, and the add-on's message boxes.
//
// Pattern of a command handler:
//   try { ... }
//   catch (const KvExcept& e) { e.Show(); }
//   catch (...) { /* silent abort or anything else: end quietly */ }
#include <cstdint>
#include <string>

// Message box styles used by the add-on (Windows values).
inline constexpr uint32_t kMbOk = 0x00;
inline constexpr uint32_t kMbOkCancel = 0x01;
inline constexpr uint32_t kMbYesNo = 0x04;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconWarning = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;

// French, the language of the buttons of the error boxes.
inline constexpr uint16_t kLangFrench = 0x040C;

class KvExcept {
public:
    KvExcept() = default;
    explicit KvExcept(std::wstring text, uint32_t style = kMbOk);
    virtual ~KvExcept() = default;
    KvExcept(const KvExcept&) = default;
    KvExcept& operator=(const KvExcept&) = default;

    // Message box owned by the active window, caption GetAddOnTitle(), the
    // object's text and style. Answers the button pressed.
    virtual int Show() const;

    const std::wstring& Text() const { return m_text; }
    uint32_t Style() const { return m_style; }

protected:
    std::wstring m_text;
    uint32_t m_style = kMbOk;
};

// The running command is abandoned: text + "\n\nLa procédure en cours va
// être abandonnée !", error icon.
class KvExceptStop : public KvExcept {
public:
    explicit KvExceptStop(const std::wstring& text);
};

// A warning after which the command may go on: text unchanged, warning icon.
class KvExceptWarn : public KvExcept {
public:
    explicit KvExceptWarn(const std::wstring& text);
};

// Thrown to leave an operation without telling the user; it carries no
// message. Commands catch it with their catch-all and end quietly.
struct KvSilentAbort {
    int code = 0;
};
[[noreturn]] void ThrowSilentAbort();

inline constexpr wchar_t kAbortSentence[] = L"\n\nLa procédure en cours va être abandonnée !";

// Caption of the error boxes: "Exception" until the host is ready, then the
// shell sets "Orvalis 4.x".
void SetAddOnTitle(const std::wstring& title);
std::wstring GetAddOnTitle();

// Caption of the plain boxes: the add-on's file name without extension.
inline constexpr wchar_t kAddOnFileTitle[] = L"OrvalisV47";

// Plain box owned by the application, caption "OrvalisV47" (confirmations,
// completion texts, "[...] Exception !" texts). Answers the button pressed.
int KvAppMessageBox(const std::wstring& text, uint32_t style = kMbOk);

// Warning box without owner window; empty caption = the system's default.
int KvWarningBox(const std::wstring& text, const std::wstring& caption = {});

// Question box owned by the active window with a fixed caption (Yes/No or
// OK/Cancel given in `style`).
int KvQuestionBox(const std::wstring& text, const std::wstring& caption, uint32_t style);

// Runs a command handler's body with the pattern above: a KvExcept shows its
// message, anything else ends the command quietly.
template <typename F>
void RunShowingErrors(F&& body) {
    try {
        body();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}
