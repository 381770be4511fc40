// Text form of scripted user steps (one line each), for batch scripts.
#include <cwchar>

#include "platform/ui/StandardTexts.h"
#include "platform/ui/scripted/ScriptedUser.h"

namespace plat::ui {

namespace {

// One word of a step line; `quoted` lets parseStep tell a keyword such as cancel from the quoted
// text "cancel", which is taken literally.
struct Token {
    std::wstring text;
    bool quoted = false;
};

// Splits a line at spaces, tabs and carriage returns into tokens appended to `out`. A double quote
// starts a token only at a token's start; inside an unquoted word it is kept as an ordinary
// character. Returns false with `error` set when a quote is never closed.
bool tokenize(const std::wstring& line, std::vector<Token>& out, std::wstring* error) {
    std::size_t i = 0, n = line.size();
    while (i < n) {
        if (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\r') {
            ++i;
            continue;
        }
        Token t;
        if (line[i] == L'"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                wchar_t c = line[i++];
                if (c == L'"') {
                    closed = true;
                    break;
                }
                if (c == L'\\' && i < n) {
                    wchar_t e = line[i++];
                    switch (e) {
                        case L'n':
                            t.text.push_back(L'\n');
                            break;
                        case L't':
                            t.text.push_back(L'\t');
                            break;
                        case L'r':
                            t.text.push_back(L'\r');
                            break;
                        case L'"':
                        case L'\\':
                            t.text.push_back(e);
                            break;
                        // Any other pair is kept whole, so "\x" stays two characters.
                        default:  // not an escape: "C:\Atlas" keeps its backslash
                            t.text.push_back(L'\\');
                            t.text.push_back(e);
                            break;
                    }
                } else {
                    t.text.push_back(c);
                }
            }
            if (!closed) {
                if (error) *error = L"unterminated quoted text";
                return false;
            }
        } else {
            // An unquoted token runs to the next separator and may hold quotes or backslashes as
            // they are.
            while (i < n && line[i] != L' ' && line[i] != L'\t' && line[i] != L'\r')
                t.text.push_back(line[i++]);
        }
        out.push_back(std::move(t));
    }
    return true;
}

// Accepts an optional sign and decimal digits only, with no spaces. At most 11 characters fits
// "-2147483648", and the long long cannot overflow at 11 digits, so the range check below catches
// values such as 2147483648.
bool toInt(const std::wstring& s, int& out) {
    if (s.empty() || s.size() > 11) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == L'-' || s[0] == L'+') {
        neg = s[0] == L'-';
        i = 1;
    }
    // A lone "+" or "-" has no digits.
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < L'0' || s[i] > L'9') return false;
        v = v * 10 + (s[i] - L'0');
    }
    v = neg ? -v : v;
    if (v < -2147483648LL || v > 2147483647LL) return false;
    out = static_cast<int>(v);
    return true;
}

// Accepts "#<n>" with n of zero or more: "#3" gives 3, while "#", "#-1" and "3" are rejected.
bool toIndex(const std::wstring& s, int& out) {
    return s.size() > 1 && s[0] == L'#' && toInt(s.substr(1), out) && out >= 0;
}

// The extra %lc catches trailing text: "yyyy-mm-ddX" makes swscanf return 4, so only an exact date
// returns 3. Whether the day exists is left to DateTime::isValid.
bool toDate(const std::wstring& s, DateTime& out) {
    int y = 0, m = 0, d = 0;
    wchar_t rest = 0;
    if (std::swscanf(s.c_str(), L"%d-%d-%d%lc", &y, &m, &d, &rest) != 3) return false;
    out = DateTime{y, m, d, 0, 0, 0};
    return out.isValid();
}

}  // namespace

// Reads an optional @id, then a verb and its arguments, and builds one ScriptStep. Every usage
// error writes `err`, which is `*error` or a local string when `error` is null, so the checks
// below can write it without testing for null.
std::optional<ScriptStep> ScriptedUser::parseStep(const std::wstring& line, std::wstring* error) {
    std::wstring dummy;
    std::wstring& err = error ? *error : dummy;
    std::vector<Token> t;
    if (!tokenize(line, t, &err)) return std::nullopt;
    if (t.empty()) {
        err = L"empty step";
        return std::nullopt;
    }
    std::size_t k = 0;
    int dialogId = 0;
    // A quoted "@5" or a bare "@" is not a dialog id; a bare "@" is then taken as the verb and
    // reported as an unknown step.
    if (!t[0].quoted && t[0].text.size() > 1 && t[0].text[0] == L'@') {
        if (!toInt(t[0].text.substr(1), dialogId) || dialogId <= 0) {
            err = L"bad dialog id " + t[0].text;
            return std::nullopt;
        }
        ++k;
    }
    if (k >= t.size()) {
        err = L"missing action after " + t[0].text;
        return std::nullopt;
    }
    // The verb is taken from the token's text whether or not it was quoted.
    const std::wstring verb = t[k].text;
    auto args = std::vector<Token>(t.begin() + static_cast<std::ptrdiff_t>(k) + 1, t.end());
    auto bad = [&](const std::wstring& usage) -> std::optional<ScriptStep> {
        err = L"usage: " + usage;
        return std::nullopt;
    };
    ScriptStep step;

    // Answers to message boxes and file dialogs.
    if (verb == L"answer" || verb == L"file" || verb == L"folder") {
        // Message boxes and file dialogs are not addressed to a dialog, so an @id in front of them
        // is an error.
        if (dialogId) {
            err = verb + L" takes no dialog id";
            return std::nullopt;
        }
        if (verb == L"answer") {
            if (args.empty() || args.size() > 2) return bad(L"answer IDOK|IDCANCEL|IDYES|IDNO|... [\"expected text\"]");
            int id = texts::answerFromName(args[0].text);
            // A name that texts::answerFromName maps to 0 is reported as unknown.
            if (id == 0) return bad(L"answer IDOK|IDCANCEL|IDYES|IDNO|... [\"expected text\"]");
            step.kind = ScriptStep::Kind::MessageBox;
            step.box.answer = id;
            if (args.size() == 2) step.box.expectedText = args[1].text;
            return step;
        }
        if (args.size() != 1) return bad(verb + L" \"path\" | " + verb + L" cancel");
        step.kind = verb == L"file" ? ScriptStep::Kind::File : ScriptStep::Kind::Folder;
        // Only the bare word cancel cancels; file "cancel" answers with a path named cancel. An
        // empty quoted path is rejected.
        if (!args[0].quoted && args[0].text == L"cancel")
            step.file.cancel = true;
        else if (args[0].text.empty())
            return bad(verb + L" \"path\" | " + verb + L" cancel");
        else
            step.file.path = args[0].text;
        return step;
    }

    step.kind = ScriptStep::Kind::Action;
    DialogAction& a = step.action;
    int control = 0;
    // Checks the exact argument count and parses the control id from the first argument; on
    // failure it writes the usage itself, so callers that return nullopt at once keep that
    // message.
    auto needControl = [&](std::size_t count, const std::wstring& usage) {
        if (args.size() != count || !toInt(args[0].text, control)) {
            err = L"usage: " + usage;
            return false;
        }
        return true;
    };

    if (verb == L"ok" || verb == L"cancel" || verb == L"close" || verb == L"clickdialog") {
        if (!args.empty()) return bad(verb);
        a = verb == L"ok"       ? DialogAction::ok()
            : verb == L"cancel" ? DialogAction::cancel()
            : verb == L"close"  ? DialogAction::close()
                                : DialogAction::clickDialog();
    } else if (verb == L"type") {
        if (!needControl(2, L"type <control> \"text\"")) return std::nullopt;
        a = DialogAction::type(control, args[1].text);
    } else if (verb == L"click" || verb == L"focus") {
        if (!needControl(1, verb + L" <control>")) return std::nullopt;
        a = verb == L"click" ? DialogAction::click(control) : DialogAction::focus(control);
    } else if (verb == L"check") {
        if (!needControl(2, L"check <control> on|off")) return std::nullopt;
        if (args[1].text != L"on" && args[1].text != L"off") return bad(L"check <control> on|off");
        a = DialogAction::check(control, args[1].text == L"on");
    } else if (verb == L"select") {
        if (args.size() < 2 || !toInt(args[0].text, control))
            return bad(L"select <control> \"text\" | select <control> #index [#index...]");
        int index = 0;
        // With exactly one argument after the control, a quoted argument or one that is not #<n>
        // selects by entry text: select 1100 "#2" selects the text #2, and select 1100 Atlas
        // selects Atlas. select 1100 #2 selects row 2.
        if (args.size() == 2 && (args[1].quoted || !toIndex(args[1].text, index))) {
            a = DialogAction::select(control, args[1].text);
        } else {
            std::vector<int> indexes;
            for (std::size_t i = 1; i < args.size(); ++i) {
                // With two or more arguments after the control, every one of them must be an
                // unquoted #<n>.
                if (args[i].quoted || !toIndex(args[i].text, index))
                    return bad(L"select <control> \"text\" | select <control> #index [#index...]");
                indexes.push_back(index);
            }
            // One index gives selectIndex and several give selectIndexes; a repeated index is kept
            // as given.
            a = indexes.size() == 1 ? DialogAction::selectIndex(control, indexes[0])
                                    : DialogAction::selectIndexes(control, indexes);
        }
    } else if (verb == L"dblclick") {
        // Without a #index the row stays -1, the same default doubleClick has.
        int index = -1;
        if (args.empty() || args.size() > 2 || !toInt(args[0].text, control) ||
            (args.size() == 2 && !toIndex(args[1].text, index)))
            return bad(L"dblclick <control> [#index]");
        a = DialogAction::doubleClick(control, index);
    } else if (verb == L"label") {
        int row = 0;
        // The row is a plain number, not #<n>, and must not be negative.
        if (args.size() != 3 || !toInt(args[0].text, control) || !toInt(args[1].text, row) || row < 0)
            return bad(L"label <control> <row> \"text\"|cancel");
        // A quoted "cancel" is taken as the new label text, not as a cancel.
        a = (!args[2].quoted && args[2].text == L"cancel") ? DialogAction::cancelLabel(control, row)
                                                           : DialogAction::editLabel(control, row, args[2].text);
    } else if (verb == L"tab") {
        int index = 0;
        // Like label's row, the tab index is a plain number and must not be negative.
        if (!needControl(2, L"tab <control> <index>") || !toInt(args[1].text, index) || index < 0)
            return bad(L"tab <control> <index>");
        a = DialogAction::tab(control, index);
    } else if (verb == L"expand" || verb == L"selectitem") {
        if (!needControl(2, verb + L" <control> \"item\\path\"")) return std::nullopt;
        a = verb == L"expand" ? DialogAction::expand(control, args[1].text)
                              : DialogAction::selectItem(control, args[1].text);
    } else if (verb == L"date") {
        DateTime date;
        if (!needControl(2, L"date <control> yyyy-mm-dd") || !toDate(args[1].text, date))
            return bad(L"date <control> yyyy-mm-dd");
        a = DialogAction::setDate(control, date);
    } else if (verb == L"spin") {
        // The delta may be negative, as in spin 1100 -3.
        int delta = 0;
        if (!needControl(2, L"spin <control> <delta>") || !toInt(args[1].text, delta))
            return bad(L"spin <control> <delta>");
        a = DialogAction::spin(control, delta);
    } else if (verb == L"custom") {
        if (!needControl(2, L"custom <control> \"action\"")) return std::nullopt;
        a = DialogAction::custom(control, args[1].text);
    } else {
        err = L"unknown step \"" + verb + L"\"";
        return std::nullopt;
    }
    // Assigning `a` above replaces the whole action, so the @id is applied only here; it stays 0
    // (the front dialog) when none was given.
    a.dialogId = dialogId;
    return step;
}

}  // namespace plat::ui
