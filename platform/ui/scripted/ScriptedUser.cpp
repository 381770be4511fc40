/*
 * Stands in for the user: a FIFO queue of scripted steps (dialog actions, message box answers,
 * file and folder answers) is consumed in order as the program shows dialogs, and every event and
 * answer is written as a transcript line. Actions run through UserInput, the same calls the Qt
 * backend makes for real widgets. Any mismatch between what is shown and the next step fails with
 * ScriptFailure, and the first failure is latched so every later entry point fails too.
 * Consecutive status texts are collapsed to their first, a count and the latest kStatusTail, with
 * the collapsed lines written lazily by flushStatusRun, which every transcript reader calls first.
 */
#include "platform/ui/scripted/ScriptedUser.h"

#include <algorithm>
#include <cwchar>

#include "platform/codepage/CodePage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/StandardTexts.h"
#include "platform/ui/UserInput.h"

namespace plat::ui {

namespace {

std::wstring num(long long v) {
    return std::to_wstring(v);
}

std::wstring dialogName(const Dialog& d) {
    // Gives the form "<template id> "<caption>"" used in every dialog line.
    return num(d.templateId()) + L" " + quoteForTranscript(d.getCaption());
}

std::wstring styleName(unsigned style) {
    std::wstring out;
    // Unknown button types print as MB_OK; MB_YESNO with MB_ICONQUESTION prints
    // "MB_YESNO|MB_ICONQUESTION", and MB_ICONHAND prints as MB_ICONERROR.
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            out = L"MB_OKCANCEL";
            break;
        case MB_ABORTRETRYIGNORE:
            out = L"MB_ABORTRETRYIGNORE";
            break;
        case MB_YESNOCANCEL:
            out = L"MB_YESNOCANCEL";
            break;
        case MB_YESNO:
            out = L"MB_YESNO";
            break;
        case MB_RETRYCANCEL:
            out = L"MB_RETRYCANCEL";
            break;
        default:
            out = L"MB_OK";
            break;
    }
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            out += L"|MB_ICONERROR";
            break;
        case MB_ICONQUESTION:
            out += L"|MB_ICONQUESTION";
            break;
        case MB_ICONEXCLAMATION:
            out += L"|MB_ICONWARNING";
            break;
        case MB_ICONASTERISK:
            out += L"|MB_ICONINFORMATION";
            break;
        default:
            break;
    }
    return out;
}

std::wstring dateText(const DateTime& d) {
    wchar_t buf[32];
    // Only year, month and day are written, zero-padded as YYYY-MM-DD; any time part of the
    // DateTime is not shown.
    std::swprintf(buf, 32, L"%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Appends `text` escaped; texts without anything to escape (nearly all) are
// copied in one piece.
void appendEscaped(std::wstring& out, const std::wstring& text, bool asQuoted) {
    // One pass over the text (a long run escapes a status text for every
    // object made): find_first_of would search the set once a character.
    std::size_t from = 0;
    // Each escape flushes the unescaped run since `from` in one append: a"b followed by a newline,
    // quoted, becomes a\"b\n, while unquoted the quote stays as is and only the newline is
    // escaped.
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t* escaped = nullptr;
        switch (text[at]) {
            case L'\\':
                escaped = L"\\\\";
                break;
            case L'\n':
                escaped = L"\\n";
                break;
            case L'\t':
                escaped = L"\\t";
                break;
            case L'\r':
                // Carriage returns and double quotes are escaped only inside quoted text, where
                // they would break the quoting.
                if (asQuoted) escaped = L"\\r";
                break;
            case L'"':
                if (asQuoted) escaped = L"\\\"";
                break;
            default:
                break;
        }
        if (!escaped) continue;
        out.append(text, from, at - from);
        out += escaped;
        from = at + 1;
    }
    // Appends the tail after the last escape, which is the whole text when nothing needed
    // escaping.
    out.append(text, from, std::wstring::npos);
}

}  // namespace

std::wstring escapeForTranscript(const std::wstring& text, bool asQuoted) {
    std::wstring out;
    // Reserves the unescaped size; escapes grow the string beyond it.
    out.reserve(text.size());
    appendEscaped(out, text, asQuoted);
    return out;
}

std::wstring quoteForTranscript(const std::wstring& text) {
    return L"\"" + escapeForTranscript(text, true) + L"\"";
}

// what() carries the line as UTF-8, while line keeps the wide text for transcripts.
ScriptFailure::ScriptFailure(const std::wstring& line) : std::runtime_error(plat::toUtf8(line)), m_line(line) {}

// ---------------------------------------------------------------------------
// Actions

namespace {

// Sets only the operation and the control; every other field keeps its default until the named
// factories below fill it.
DialogAction make(DialogAction::Op op, int control) {
    DialogAction a;
    a.op = op;
    a.control = control;
    return a;
}
DialogAction withText(DialogAction::Op op, int control, std::wstring text) {
    auto a = make(op, control);
    a.text = std::move(text);
    return a;
}
DialogAction withIndex(DialogAction::Op op, int control, int index) {
    auto a = make(op, control);
    a.index = index;
    return a;
}

}  // namespace

DialogAction DialogAction::type(int control, std::wstring text) {
    return withText(Op::Type, control, std::move(text));
}
DialogAction DialogAction::click(int control) {
    return make(Op::Click, control);
}
DialogAction DialogAction::check(int control, bool on) {
    auto a = make(Op::Check, control);
    a.flag = on;
    return a;
}
DialogAction DialogAction::select(int control, std::wstring entryText) {
    return withText(Op::Select, control, std::move(entryText));
}
DialogAction DialogAction::selectIndex(int control, int index) {
    // byIndex makes describe print "#index" and perform select by position instead of by entry
    // text.
    auto a = withIndex(Op::Select, control, index);
    a.byIndex = true;
    return a;
}
DialogAction DialogAction::selectIndexes(int control, std::vector<int> indexes) {
    auto a = make(Op::SelectIndexes, control);
    a.indexes = std::move(indexes);
    return a;
}
DialogAction DialogAction::doubleClick(int control, int index) {
    return withIndex(Op::DoubleClick, control, index);
}
DialogAction DialogAction::editLabel(int control, int row, std::wstring text) {
    auto a = withIndex(Op::EditLabel, control, row);
    a.text = std::move(text);
    return a;
}
DialogAction DialogAction::cancelLabel(int control, int row) {
    // Same operation as editLabel; the cleared flag is what describe prints as "cancel" and
    // perform turns into an empty optional.
    auto a = withIndex(Op::EditLabel, control, row);
    a.flag = false;
    return a;
}
DialogAction DialogAction::tab(int control, int index) {
    return withIndex(Op::Tab, control, index);
}
DialogAction DialogAction::expand(int control, std::wstring path) {
    return withText(Op::Expand, control, std::move(path));
}
DialogAction DialogAction::selectItem(int control, std::wstring path) {
    return withText(Op::SelectItem, control, std::move(path));
}
DialogAction DialogAction::setDate(int control, DateTime date) {
    auto a = make(Op::Date, control);
    a.date = date;
    return a;
}
DialogAction DialogAction::spin(int control, int delta) {
    auto a = make(Op::Spin, control);
    a.number = delta;
    return a;
}
DialogAction DialogAction::focus(int control) {
    return make(Op::Focus, control);
}
DialogAction DialogAction::custom(int control, std::wstring action) {
    return withText(Op::Custom, control, std::move(action));
}
DialogAction DialogAction::clickDialog() {
    // Dialog-wide actions carry control 0, which their descriptions do not print.
    return make(Op::ClickDialog, 0);
}
DialogAction DialogAction::ok() {
    return make(Op::Ok, 0);
}
DialogAction DialogAction::cancel() {
    return make(Op::Cancel, 0);
}
DialogAction DialogAction::close() {
    return make(Op::Close, 0);
}

std::wstring DialogAction::describe() const {
    // The "@id " prefix appears only when the action names a dialog: a check of control 1001 on,
    // aimed at dialog 200, reads "@200 check 1001 on".
    std::wstring prefix = dialogId ? L"@" + num(dialogId) + L" " : std::wstring{};
    std::wstring c = L" " + num(control);
    switch (op) {
        case Op::Type:
            return prefix + L"type" + c + L" " + quoteForTranscript(text);
        case Op::Click:
            return prefix + L"click" + c;
        case Op::Check:
            return prefix + L"check" + c + (flag ? L" on" : L" off");
        case Op::Select:
            return prefix + L"select" + c + L" " + (byIndex ? L"#" + num(index) : quoteForTranscript(text));
        case Op::SelectIndexes: {
            std::wstring s = prefix + L"select" + c;
            for (int i : indexes)
                s += L" #" + num(i);
            return s;
        }
        case Op::DoubleClick:
            // A negative index is left out, giving a double click on the control itself.
            return prefix + L"dblclick" + c + (index >= 0 ? L" #" + num(index) : std::wstring{});
        case Op::EditLabel:
            return prefix + L"label" + c + L" " + num(index) + L" " + (flag ? quoteForTranscript(text) : L"cancel");
        case Op::Tab:
            return prefix + L"tab" + c + L" " + num(index);
        case Op::Expand:
            return prefix + L"expand" + c + L" " + quoteForTranscript(text);
        case Op::SelectItem:
            return prefix + L"selectitem" + c + L" " + quoteForTranscript(text);
        case Op::Date:
            return prefix + L"date" + c + L" " + dateText(date);
        case Op::Spin:
            return prefix + L"spin" + c + L" " + num(number);
        case Op::Focus:
            return prefix + L"focus" + c;
        case Op::Custom:
            return prefix + L"custom" + c + L" " + quoteForTranscript(text);
        case Op::ClickDialog:
            return prefix + L"clickdialog";
        case Op::Ok:
            return prefix + L"ok";
        case Op::Cancel:
            return prefix + L"cancel";
        case Op::Close:
            return prefix + L"close";
    }
    // Reached only by an op value outside the enumeration.
    return prefix + L"?";
}

std::wstring ScriptStep::describe() const {
    switch (kind) {
        case Kind::Action:
            return action.describe();
        case Kind::MessageBox:
            return L"answer " + texts::answerName(box.answer) +
                   (box.expectedText.empty() ? std::wstring{} : L" " + quoteForTranscript(box.expectedText));
        case Kind::File:
            return file.cancel ? L"file cancel" : L"file " + quoteForTranscript(file.path);
        case Kind::Folder:
            return file.cancel ? L"folder cancel" : L"folder " + quoteForTranscript(file.path);
    }
    return L"?";
}

// ---------------------------------------------------------------------------
// Queue

ScriptedUser::ScriptedUser() = default;
ScriptedUser::~ScriptedUser() = default;

// Steps are appended to the back and consumed from the front, in the order the script queued them.
void ScriptedUser::queue(const DialogAction& action) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::Action;
    s.action = action;
    m_queue.push_back(std::move(s));
}

void ScriptedUser::answerMessageBox(int answer, std::wstring expectedText, std::wstring expectedCaption) {
    ScriptStep s;
    s.kind = ScriptStep::Kind::MessageBox;
    // An empty expected text or caption is not checked when the box is shown.
    s.box = MessageBoxAnswer{answer, std::move(expectedText), std::move(expectedCaption)};
    m_queue.push_back(std::move(s));
}

namespace {

// A file or folder dialog answer: a path, or cancel.
ScriptStep fileStep(ScriptStep::Kind kind, std::wstring path, bool cancel) {
    ScriptStep s;
    s.kind = kind;
    s.file.path = std::move(path);
    s.file.cancel = cancel;
    return s;
}

}  // namespace

void ScriptedUser::answerFile(std::wstring path) {
    m_queue.push_back(fileStep(ScriptStep::Kind::File, std::move(path), false));
}

void ScriptedUser::cancelFile() {
    m_queue.push_back(fileStep(ScriptStep::Kind::File, {}, true));
}

void ScriptedUser::answerFolder(std::wstring path) {
    m_queue.push_back(fileStep(ScriptStep::Kind::Folder, std::move(path), false));
}

void ScriptedUser::cancelFolder() {
    m_queue.push_back(fileStep(ScriptStep::Kind::Folder, {}, true));
}

void ScriptedUser::queueStep(const ScriptStep& step) {
    m_queue.push_back(step);
}

// ---------------------------------------------------------------------------
// Transcript and failures

const std::vector<std::wstring>& ScriptedUser::transcript() const {
    // Even this const reader first writes out any collapsed status run, so the returned lines are
    // complete.
    flushStatusRun();
    return m_transcript;
}

void ScriptedUser::note(const std::wstring& line) {
    // Flushing first puts the pending status run before this line; resetting m_statusRun ends the
    // run, so the next status text starts a new one.
    flushStatusRun();
    m_transcript.push_back(line);
    m_statusRun = 0;
}

std::wstring ScriptedUser::transcriptText() const {
    flushStatusRun();
    std::wstring out;
    for (const auto& l : m_transcript)
        out += l + L"\n";
    return out;
}

std::optional<std::size_t> ScriptedUser::findInTranscript(const std::wstring& text, std::size_t from) const {
    flushStatusRun();
    // Substring match: returns the first line at or after `from` that contains the text.
    for (std::size_t i = from; i < m_transcript.size(); ++i)
        if (m_transcript[i].find(text) != std::wstring::npos) return i;
    return std::nullopt;
}

std::size_t ScriptedUser::expectTranscript(const std::wstring& text, std::size_t from) const {
    // Unlike fail, a missed expectation is neither written to the transcript nor latched.
    auto at = findInTranscript(text, from);
    if (!at) throw ScriptFailure(L"FAILED: expected in the transcript: " + quoteForTranscript(text));
    return *at;
}

std::size_t ScriptedUser::countInTranscript(const std::wstring& text) const {
    flushStatusRun();
    // Counts lines, not occurrences: a line containing the text twice counts once.
    return static_cast<std::size_t>(std::count_if(m_transcript.begin(), m_transcript.end(),
                                                  [&](const auto& l) { return l.find(text) != std::wstring::npos; }));
}

void ScriptedUser::fail(const std::wstring& message) {
    // The failure is written to the transcript, only the first one is kept for checkNotFailed, and
    // the call always throws.
    std::wstring line = L"FAILED: " + message;
    note(line);
    if (!m_failure) m_failure = line;
    throw ScriptFailure(line);
}

void ScriptedUser::checkNotFailed() const {
    // Once failed, everything fails: a caught failure must not let the run go on.
    if (m_failure) throw ScriptFailure(*m_failure);
}

// ---------------------------------------------------------------------------
// Dialogs

void ScriptedUser::perform(Dialog& dialog, const DialogAction& a) {
    // The action is written before it runs, so transcript lines produced by its handlers follow
    // it.
    note(L"action @" + num(dialog.templateId()) + L": " + a.describe());
    try {
        using Op = DialogAction::Op;
        switch (a.op) {
            case Op::Type:
                UserInput::typeText(dialog, a.control, a.text);
                break;
            case Op::Click:
                UserInput::click(dialog, a.control);
                break;
            case Op::Check:
                UserInput::setCheck(dialog, a.control, a.flag);
                break;
            case Op::Select:
                if (a.byIndex)
                    UserInput::selectIndex(dialog, a.control, a.index);
                else
                    UserInput::selectText(dialog, a.control, a.text);
                break;
            case Op::SelectIndexes:
                UserInput::selectIndexes(dialog, a.control, a.indexes);
                break;
            case Op::DoubleClick:
                UserInput::doubleClick(dialog, a.control, a.index);
                break;
            case Op::EditLabel:
                UserInput::editLabel(dialog, a.control, a.index,
                                     a.flag ? std::optional<std::wstring>(a.text) : std::nullopt);
                break;
            case Op::Tab:
                UserInput::chooseTab(dialog, a.control, a.index);
                break;
            case Op::Expand:
                // The textual tree path is resolved to an item before expanding; an unresolvable
                // path surfaces through the UiError handling below.
                UserInput::expandTreeItem(dialog, a.control, UserInput::findTreePath(dialog, a.control, a.text));
                break;
            case Op::SelectItem:
                UserInput::selectTreeItem(dialog, a.control, UserInput::findTreePath(dialog, a.control, a.text));
                break;
            case Op::Date:
                UserInput::setDate(dialog, a.control, a.date);
                break;
            case Op::Spin:
                UserInput::spin(dialog, a.control, a.number);
                break;
            case Op::Focus:
                UserInput::focus(dialog, a.control);
                break;
            case Op::Custom:
                UserInput::customAction(dialog, a.control, a.text);
                break;
            case Op::ClickDialog:
                UserInput::clickBackground(dialog);
                break;
            case Op::Ok:
                UserInput::pressEnter(dialog);
                break;
            case Op::Cancel:
                UserInput::pressEscape(dialog);
                break;
            case Op::Close:
                UserInput::closeWindow(dialog);
                break;
        }
    } catch (const UiError& e) {
        // A UiError, meaning the model refused the action, becomes a latched script failure; other
        // exceptions pass through unchanged.
        fail(L"action " + a.describe() + L" on dialog " + dialogName(dialog) + L" impossible: " + e.wideMessage());
    }
}

void ScriptedUser::runModal(Dialog& dialog) {
    checkNotFailed();
    note(L"dialog opened " + dialogName(dialog));
    // Each turn consumes exactly one action; any handler may end the dialog, which ends the loop.
    while (!dialog.isEnded()) {
        checkNotFailed();
        if (m_queue.empty()) fail(L"dialog " + dialogName(dialog) + L" is open and no scripted action answers it");
        const ScriptStep& next = m_queue.front();
        if (next.kind != ScriptStep::Kind::Action)
            fail(L"dialog " + dialogName(dialog) + L" is open but the next scripted step is: " + next.describe());
        // Dialog id 0 matches whatever modal dialog is open; any other id must equal its template
        // id.
        if (next.action.dialogId != 0 && next.action.dialogId != dialog.templateId())
            fail(L"dialog " + dialogName(dialog) + L" is open but the next scripted action is for dialog " +
                 num(next.action.dialogId) + L": " + next.describe());
        // Copied before popping, because `next` refers to the queue front that pop_front destroys.
        DialogAction action = next.action;
        m_queue.pop_front();
        perform(dialog, action);
    }
    // The result is written as its answer name, or as a number when it has none.
    note(L"dialog closed " + dialogName(dialog) + L" -> " +
         (texts::answerName(dialog.result()).empty() ? num(dialog.result()) : texts::answerName(dialog.result())));
}

void ScriptedUser::modelessCreated(Dialog& dialog) {
    note(L"window created " + dialogName(dialog) + (dialog.isWindowVisible() ? L"" : L" (hidden)"));
}

void ScriptedUser::windowVisibilityChanged(Dialog& dialog, bool visible) {
    note(std::wstring(visible ? L"window shown " : L"window hidden ") + dialogName(dialog));
}

void ScriptedUser::modelessDestroyed(Dialog& dialog) {
    note(L"window destroyed " + dialogName(dialog));
}

Dialog* ScriptedUser::openWindow(int dialogId) const {
    auto open = openDialogs();
    // Searches from the end of openDialogs() back, returning the first dialog whose window exists;
    // id 0 accepts any template.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if ((*it)->isCreated() && (dialogId == 0 || (*it)->templateId() == dialogId)) return *it;
    return nullptr;
}

void ScriptedUser::act(const DialogAction& action) {
    checkNotFailed();
    Dialog* window = openWindow(action.dialogId);
    // fail throws, so perform is never reached with a null window.
    if (!window)
        fail(L"action " + action.describe() + L": no " +
             (action.dialogId ? L"window " + num(action.dialogId) : std::wstring(L"window")) + L" is open");
    perform(*window, action);
}

std::size_t ScriptedUser::drainWindowActions() {
    std::size_t done = 0;
    // Runs queued actions until the queue is empty or its front is a box or file answer, which is
    // left for the next request.
    while (!m_queue.empty() && m_queue.front().kind == ScriptStep::Kind::Action) {
        DialogAction action = m_queue.front().action;
        m_queue.pop_front();
        act(action);
        ++done;
    }
    // Reports a failure latched by a handler even when no action failed directly.
    checkNotFailed();
    return done;
}

// ---------------------------------------------------------------------------
// Message boxes and file dialogs

ScriptStep ScriptedUser::takeStep(ScriptStep::Kind kind, const std::wstring& shown) {
    // The answer must be the very next step and of the requested kind; there is no searching
    // ahead.
    if (m_queue.empty()) fail(shown + L" has no scripted answer");
    if (m_queue.front().kind != kind)
        fail(shown + L" has no scripted answer; the next scripted step is: " + m_queue.front().describe());
    ScriptStep step = std::move(m_queue.front());
    m_queue.pop_front();
    return step;
}

int ScriptedUser::messageBox(const MessageBoxRequest& r) {
    checkNotFailed();
    std::wstring shown =
        L"message box " + quoteForTranscript(r.caption) + L" " + styleName(r.style) + L" " + quoteForTranscript(r.text);
    const MessageBoxAnswer answer = takeStep(ScriptStep::Kind::MessageBox, shown).box;
    auto buttons = messageBoxButtons(r.style);
    // The scripted answer must be one of the box's buttons; then the expected text is checked as a
    // substring and the caption for exact equality.
    if (std::find(buttons.begin(), buttons.end(), answer.answer) == buttons.end())
        fail(shown + L" offers no button for the scripted answer " + texts::answerName(answer.answer));
    if (!answer.expectedText.empty() && r.text.find(answer.expectedText) == std::wstring::npos)
        fail(shown + L" does not show the expected text " + quoteForTranscript(answer.expectedText));
    if (!answer.expectedCaption.empty() && r.caption != answer.expectedCaption)
        fail(shown + L" does not have the expected caption " + quoteForTranscript(answer.expectedCaption));
    note(shown + L" -> " + texts::answerName(answer.answer));
    // Each shown box is recorded with its owner's template id, 0 when it has no owner.
    m_boxes.push_back(ShownMessageBox{r.owner ? r.owner->templateId() : 0, r.caption, r.text, r.style, answer.answer});
    return answer.answer;
}

std::optional<std::wstring> ScriptedUser::fileDialog(const FileDialogRequest& r) {
    checkNotFailed();
    std::wstring shown = std::wstring(r.save ? L"file dialog save" : L"file dialog open") +
                         (r.title.empty() ? std::wstring{} : L" " + quoteForTranscript(r.title)) + L" filter " +
                         quoteForTranscript(r.filter) +
                         (r.initialName.empty() ? std::wstring{} : L" name " + quoteForTranscript(r.initialName));
    const FileAnswer answer = takeStep(ScriptStep::Kind::File, shown).file;
    // An empty scripted path counts as a cancel, like an explicit cancel.
    if (answer.cancel || answer.path.empty()) {
        note(shown + L" -> cancel");
        return std::nullopt;
    }
    // The transcript shows the path after the default extension is applied, which is what the
    // program receives.
    std::wstring path = applyDefaultExtension(answer.path, r.defaultExtension);
    note(shown + L" -> " + quoteForTranscript(path));
    return path;
}

std::optional<std::wstring> ScriptedUser::folderDialog(const FolderDialogRequest& r) {
    checkNotFailed();
    std::wstring shown = L"folder dialog" + (r.title.empty() ? std::wstring{} : L" " + quoteForTranscript(r.title));
    const FileAnswer answer = takeStep(ScriptStep::Kind::Folder, shown).file;
    if (answer.cancel || answer.path.empty()) {
        note(shown + L" -> cancel");
        return std::nullopt;
    }
    // Folder answers are returned as scripted, without extension handling.
    note(shown + L" -> " + quoteForTranscript(answer.path));
    return answer.path;
}

void ScriptedUser::statusText(const std::wstring& text) {
    // Wide and UTF-8 texts share one path; only one of the two arguments is used, chosen by
    // whether `wide` is null.
    addStatus(&text, {});
}

void ScriptedUser::statusTextUtf8(std::string_view text) {
    addStatus(nullptr, text);
}

// Trace with N texts in a run and T = kStatusTail: text 0 is written at once, texts 1 to T are
// written and also kept in ring slot (k - 1) % T, and later texts are only kept, marking the run
// pending; with N = T + 5 a flush gives text 0, "(4 status texts left out)", then texts 5 to T +
// 4.
void ScriptedUser::addStatus(const std::wstring* wide, std::string_view utf8) {
    // A long run sets one text per object made, and only the latest
    // kStatusTail stay: each text is kept as given (its storage reused) and
    // decoded and escaped into the transcript only when the transcript is
    // read.
    if (m_statusRun == 0) m_statusRunStart = m_transcript.size();
    if (m_statusRun > 0) {
        // The ring is sized on first use and overwritten in place afterwards.
        if (m_latestStatus.size() < kStatusTail) m_latestStatus.resize(kStatusTail);
        KeptStatus& kept = m_latestStatus[(m_statusRun - 1) % kStatusTail];
        kept.isUtf8 = !wide;
        if (wide)
            kept.wide.assign(*wide);
        else
            kept.utf8.assign(utf8);
    }
    // With m_keepEveryStatus every text gets its own line; flushing first writes any collapsed
    // block before the new line.
    if (m_keepEveryStatus || m_statusRun <= kStatusTail) {
        flushStatusRun();
        appendStatusLine(m_transcript.emplace_back(), wide ? *wide : plat::fromUtf8(utf8));
    } else {
        m_statusRunPending = true;
    }
    ++m_statusRun;
}

void ScriptedUser::appendStatusLine(std::wstring& line, const std::wstring& text) {
    // Reuses the line's storage instead of building a new string.
    line.assign(L"status \"");
    appendEscaped(line, text, true);
    line += L'"';
}

void ScriptedUser::flushStatusRun() const {
    if (!m_statusRunPending) return;
    m_statusRunPending = false;
    // The run is its first text, a count of those left out, then the latest
    // kStatusTail (the second text of the run is at ring slot 0).
    m_transcript.resize(m_statusRunStart + kStatusTail + 2);
    wchar_t count[64];
    std::swprintf(count, 64, L"(%zu status texts left out)", m_statusRun - kStatusTail - 1);
    m_transcript[m_statusRunStart + 1].assign(count);
    for (std::size_t i = 0; i < kStatusTail; ++i) {
        const std::size_t text = m_statusRun - kStatusTail + i;  // 0 is the run's first
        // Text k was kept at slot (k - 1) % kStatusTail when it arrived, which is the slot read
        // back here.
        const KeptStatus& kept = m_latestStatus[(text - 1) % kStatusTail];
        appendStatusLine(m_transcript[m_statusRunStart + 2 + i], kept.isUtf8 ? plat::fromUtf8(kept.utf8) : kept.wide);
    }
}

void ScriptedUser::progressLine(const std::wstring& text) {
    // Progress lines are written unescaped and unquoted, and, going through note, they end any
    // status run.
    note(L"progress " + text);
}

DateTime ScriptedUser::today() const {
    // A date set on the scripted user overrides the backend's default today.
    return m_today ? *m_today : UiBackend::today();
}

}  // namespace plat::ui
