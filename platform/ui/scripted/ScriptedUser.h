#pragma once
// The scripted user: a backend without display. It answers every dialog,
// message box and file dialog from a queue of user actions and records a
// transcript of everything shown. Anything shown that the next queued action
// does not answer fails at once with a ScriptFailure naming it; the failure is
// also kept (failure()) because the program under test may swallow exceptions.
//
//   ScriptedUser user;  ScopedBackend scope(user);
//   user.queue(DialogAction::type(1100, L"Atlas 1").in(167));
//   user.queue(DialogAction::ok());
//   user.answerMessageBox(IDYES, L"existe déjà");
//   runCommand();
//   user.expectTranscript(L"dialog closed 167");
//
// Text form (one step per line, for batch scripts; see parseStep):
//   [@<dialog id>] type <ctl> "<text>"     click <ctl>       check <ctl> on|off
//   [@id] select <ctl> "<text>" | #<index> [#<index>...]     dblclick <ctl> [#<index>]
//   [@id] label <ctl> <row> "<text>"|cancel                  tab <ctl> <index>
//   [@id] expand <ctl> "<path\of\items>"   selectitem <ctl> "<path>"
//   [@id] date <ctl> <yyyy-mm-dd>          spin <ctl> <delta>     focus <ctl>
//   [@id] custom <ctl> "<action>"          clickdialog      ok     cancel    close
//   answer <IDOK|IDCANCEL|IDYES|IDNO|...> ["<expected text part>"]
//   file "<path>" | file cancel            folder "<path>" | folder cancel
#include <cstddef>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Control.h"
#include "platform/ui/UiBackend.h"

namespace plat::ui {

class Dialog;

class PLAT_API ScriptFailure : public std::runtime_error {
public:
    explicit ScriptFailure(const std::wstring& line);
    // The transcript line that reports the failure.
    const std::wstring& line() const { return m_line; }

private:
    std::wstring m_line;
};

struct PLAT_API DialogAction {
    enum class Op {
        Type,
        Click,
        Check,
        Select,
        SelectIndexes,
        DoubleClick,
        EditLabel,
        Tab,
        Expand,
        SelectItem,
        Date,
        Spin,
        Focus,
        Custom,
        ClickDialog,
        Ok,
        Cancel,
        Close
    };
    Op op = Op::Ok;
    int dialogId = 0;  // 0: whichever dialog is in front
    int control = 0;
    std::wstring text;     // typed text, entry text, tree path, custom action
    bool byIndex = false;  // Select: use `index`
    int index = -1;        // Select/Tab/DoubleClick/EditLabel row
    std::vector<int> indexes;
    bool flag = true;  // Check: on/off; EditLabel: false = cancelled
    int number = 0;    // Spin delta
    DateTime date;

    DialogAction& in(int dialog) {
        dialogId = dialog;
        return *this;
    }

    static DialogAction type(int control, std::wstring text);
    static DialogAction click(int control);
    static DialogAction check(int control, bool on = true);
    static DialogAction select(int control, std::wstring entryText);
    static DialogAction selectIndex(int control, int index);
    static DialogAction selectIndexes(int control, std::vector<int> indexes);
    static DialogAction doubleClick(int control, int index = -1);
    static DialogAction editLabel(int control, int row, std::wstring text);
    static DialogAction cancelLabel(int control, int row);
    static DialogAction tab(int control, int index);
    static DialogAction expand(int control, std::wstring path);
    static DialogAction selectItem(int control, std::wstring path);
    static DialogAction setDate(int control, DateTime date);
    static DialogAction spin(int control, int delta);
    static DialogAction focus(int control);
    static DialogAction custom(int control, std::wstring action);
    static DialogAction clickDialog();
    static DialogAction ok();
    static DialogAction cancel();
    static DialogAction close();

    std::wstring describe() const;
};

struct PLAT_API MessageBoxAnswer {
    int answer = IDOK;
    std::wstring expectedText;     // must occur in the box's text when not empty
    std::wstring expectedCaption;  // must equal the caption when not empty
};

// A message box as it was shown and answered.
struct PLAT_API ShownMessageBox {
    int ownerDialogId = 0;  // template id of the owner window, 0 without owner
    std::wstring caption;
    std::wstring text;
    unsigned style = 0;
    int answer = 0;
};

struct PLAT_API FileAnswer {
    bool cancel = false;
    std::wstring path;
};

// One queued step.
struct PLAT_API ScriptStep {
    enum class Kind { Action, MessageBox, File, Folder };
    Kind kind = Kind::Action;
    DialogAction action;
    MessageBoxAnswer box;
    FileAnswer file;
    std::wstring describe() const;
};

class PLAT_API ScriptedUser : public UiBackend {
public:
    ScriptedUser();
    ~ScriptedUser() override;

    // ---- Queue ------------------------------------------------------------
    void queue(const DialogAction& action);
    void answerMessageBox(int answer, std::wstring expectedText = {}, std::wstring expectedCaption = {});
    void answerFile(std::wstring path);
    void cancelFile();
    void answerFolder(std::wstring path);
    void cancelFolder();
    void queueStep(const ScriptStep& step);
    // Parses one line of the text form; nullopt and `error` when malformed.
    static std::optional<ScriptStep> parseStep(const std::wstring& line, std::wstring* error);
    std::size_t pending() const { return m_queue.size(); }
    const std::deque<ScriptStep>& pendingSteps() const { return m_queue; }
    void clearQueue() { m_queue.clear(); }

    // ---- Acting on open windows between host commands -------------------
    // The open modeless (or modal) window built from template `dialogId`,
    // nullptr when none is open.
    Dialog* openWindow(int dialogId) const;
    // Performs one action now on the open window it addresses (action.dialogId;
    // 0: the most recent open window). Throws ScriptFailure.
    void act(const DialogAction& action);
    // Performs the queued dialog actions at the front of the queue on the
    // open windows they address, until the front step is not a dialog action
    // (message boxes and file dialogs they cause take the following steps).
    // A batch host calls it before each host command and at the end of its
    // script, so window actions run in script order. Returns how many ran.
    std::size_t drainWindowActions();

    // ---- Transcript -------------------------------------------------------
    const std::vector<std::wstring>& transcript() const;
    std::wstring transcriptText() const;  // lines joined with '\n'
    void note(const std::wstring& line);
    // Index of the first line at or after `from` containing `text`; nullopt when none.
    std::optional<std::size_t> findInTranscript(const std::wstring& text, std::size_t from = 0) const;
    bool transcriptContains(const std::wstring& text) const { return findInTranscript(text).has_value(); }
    // Like findInTranscript but throws ScriptFailure naming the missing text.
    std::size_t expectTranscript(const std::wstring& text, std::size_t from = 0) const;
    // Number of lines containing `text`.
    std::size_t countInTranscript(const std::wstring& text) const;
    // A run of status texts with nothing else between them (a long job sets
    // one per step) keeps its first text, one line counting those left out
    // and its latest kStatusTail, so the transcript does not grow with the
    // work. `true` keeps every status text.
    void keepEveryStatusText(bool keep) { m_keepEveryStatus = keep; }
    static constexpr std::size_t kStatusTail = 16;

    // Every message box answered so far, oldest first.
    const std::vector<ShownMessageBox>& messageBoxes() const { return m_boxes; }

    // The first failure of this user (kept even when the exception was caught).
    const std::optional<std::wstring>& failure() const { return m_failure; }
    void clearFailure() { m_failure.reset(); }

    void setToday(const DateTime& date) { m_today = date; }

    // ---- UiBackend ----------------------------------------------------------
    void runModal(Dialog& dialog) override;
    void modelessCreated(Dialog& dialog) override;
    void windowVisibilityChanged(Dialog& dialog, bool visible) override;
    void modelessDestroyed(Dialog& dialog) override;
    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::wstring> fileDialog(const FileDialogRequest& request) override;
    std::optional<std::wstring> folderDialog(const FolderDialogRequest& request) override;
    void statusText(const std::wstring& text) override;
    // The same for a UTF-8 text (a host's C hook), decoded only if shown.
    void statusTextUtf8(std::string_view text);
    void progressLine(const std::wstring& text) override;
    DateTime today() const override;

private:
    [[noreturn]] void fail(const std::wstring& line);
    // Takes the next scripted step, which must be of `kind`, for what is
    // `shown`; fails the script otherwise.
    ScriptStep takeStep(ScriptStep::Kind kind, const std::wstring& shown);
    void perform(Dialog& dialog, const DialogAction& action);
    void checkNotFailed() const;

    std::deque<ScriptStep> m_queue;
    // Writes the latest texts of a long status run into the transcript.
    void flushStatusRun() const;
    void addStatus(const std::wstring* wide, std::string_view utf8);
    static void appendStatusLine(std::wstring& line, const std::wstring& text);

    mutable std::vector<std::wstring> m_transcript;
    std::size_t m_statusRun = 0;       // status texts since the last other line
    std::size_t m_statusRunStart = 0;  // the run's first line
    // Every text of the run but its first, the latest kStatusTail, as given.
    struct KeptStatus {
        std::wstring wide;
        std::string utf8;
        bool isUtf8 = false;
    };
    std::vector<KeptStatus> m_latestStatus;
    mutable bool m_statusRunPending = false;  // the transcript's run lags behind
    bool m_keepEveryStatus = false;
    std::vector<ShownMessageBox> m_boxes;
    std::optional<std::wstring> m_failure;
    std::optional<DateTime> m_today;
};

// Quotes a text for a transcript line: "..." with \n, \r, \t, \" and \\ escaped.
PLAT_API std::wstring quoteForTranscript(const std::wstring& text);
// The escapes of the transcript without the quotes: backslash, line feed and
// tab always; carriage return and double quote only with `asQuoted` (as
// quoteForTranscript writes them inside its quotes).
PLAT_API std::wstring escapeForTranscript(const std::wstring& text, bool asQuoted);

}  // namespace plat::ui
