// The scripted user: modal dialogs driven by a script, data exchange with
// range checks, modeless windows, message boxes and file dialogs, failing fast.
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/scripted/ScriptedUser.h"

using namespace plat::ui;
using namespace uitest;

namespace {

class ScriptedUserTest : public ::testing::Test {
protected:
    // user comes before scope, so the backend is installed for the whole test and removed before
    // user is destroyed.
    ScriptedUser user;
    ScopedBackend scope{user};
};

// First page column of an extent dialog: 10..99 through data exchange.
class ColumnDialog : public RecordingDialog {
public:
    // The exchange reads kEdit into column and checks it against 10..99 before reading kComboEdit
    // into name; the dialog shows as 500 in the transcripts below.
    ColumnDialog() {
        exchange = [this](DataExchange& dx) {
            ddxInt(dx, kEdit, column);
            ddvMinMax(dx, column, 10, 99);
            ddxText(dx, kComboEdit, name);
        };
    }
    int column = 10;
    std::wstring name = L"Atlas";
};

TEST_F(ScriptedUserTest, RangeCheckRefusesOutOfRangeAndKeepsTheDialogOpen) {
    struct Case {
        const wchar_t* typed;
        bool accepted;
        const wchar_t* message;
    };
    // 9 and 100 sit just outside the range, "1a" is not an integer, and 10 and 99 are the accepted
    // bounds.
    const Case cases[] = {
        {L"9", false, L"Entrez un entier compris entre 10 et 99."},
        {L"100", false, L"Entrez un entier compris entre 10 et 99."},
        {L"1a", false, L"Entrez un entier."},
        {L"10", true, nullptr},
        {L"99", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.typed));
        // A fresh user and backend for each case keep queues and transcripts apart; this inner
        // scope takes over from the fixture's for the case.
        ScriptedUser u;
        ScopedBackend s(u);
        // The application title becomes the box caption that the answer below expects; it is
        // cleared at the end of each case.
        setApplicationTitle(L"OrvalisV47");
        ColumnDialog dlg;
        u.queue(DialogAction::type(kEdit, c.typed));
        u.queue(DialogAction::click(IDOK));
        // A refusal shows the message box and keeps the dialog open, so the script answers the box
        // before retrying.
        if (!c.accepted) {
            u.answerMessageBox(IDOK, c.message, L"OrvalisV47");
            u.queue(DialogAction::type(kEdit, L"42"));  // the focus came back: correct the value
            u.queue(DialogAction::ok());
        }
        EXPECT_EQ(dlg.doModal(), IDOK);
        EXPECT_EQ(dlg.column, c.accepted ? std::stoi(plat::toUtf8(c.typed)) : 42);
        // Zero pending steps means every queued action was consumed.
        EXPECT_EQ(u.pending(), 0u);
        if (!c.accepted) {
            EXPECT_TRUE(dlg.saw("cmd 1100 EN_SETFOCUS"));
            // The dialog closed exactly once, so the refused OK did not close it.
            EXPECT_EQ(u.countInTranscript(L"dialog closed 500"), 1u);
        }
        setApplicationTitle(L"");
    }
}

TEST_F(ScriptedUserTest, ModalDialogDrivenByAScript) {
    ColumnDialog dlg;
    dlg.init = [](RecordingDialog& d) {
        d.setCaption(L"Paramétrage de l'atlas");
        d.addString(kCombo, L"A4");
        d.addString(kCombo, L"A3");
        d.enable(IDOK, false);
    };
    // A combo selection enables the disabled OK; the button asks a yes/no question and writes the
    // answer into kComboEdit, which the exchange on OK copies into name.
    dlg.command = [](RecordingDialog& d, int id, int code) {
        if (id == kCombo && code == CBN_SELCHANGE) {
            d.enable(IDOK, true);
            return true;
        }
        if (id == kButton && code == BN_CLICKED) {
            int answer = messageBox(&d, L"L'atlas existe déjà.\nVoulez-vous le remplacer ?", L"ATLAS",
                                    MB_YESNO | MB_ICONQUESTION);
            d.setText(kComboEdit, answer == IDYES ? L"remplacé" : L"gardé");
            return true;
        }
        return false;
    };
    // In the script text, @500 aims a step at dialog 500, and answer matches the box by a fragment
    // of its text. Click 1210 opens the box, the IDYES answer writes remplacé, and selecting A3
    // enables OK before the final ok.
    for (const wchar_t* line : {L"@500 type 1100 \"42\"", L"click 1210", L"answer IDYES \"existe déjà\"",
                                L"@500 select 1140 \"A3\"", L"ok"}) {
        std::wstring error;
        auto step = ScriptedUser::parseStep(line, &error);
        ASSERT_TRUE(step) << plat::toUtf8(error);
        user.queueStep(*step);
    }
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.column, 42);
    EXPECT_EQ(dlg.name, L"remplacé");
    EXPECT_EQ(dlg.getText(kCombo), L"A3");
    // Each search starts after the previous match, so opening, box and closing must appear in this
    // order; the box line gives caption, styles, text with the newline escaped, and the answer.
    std::size_t opened = user.expectTranscript(L"dialog opened 500 \"Paramétrage de l'atlas\"");
    std::size_t box = user.expectTranscript(
        L"message box \"ATLAS\" MB_YESNO|MB_ICONQUESTION \"L'atlas existe déjà.\\nVoulez-vous le remplacer ?\" -> "
        L"IDYES",
        opened);
    user.expectTranscript(L"dialog closed 500 \"Paramétrage de l'atlas\" -> IDOK", box);
    ASSERT_EQ(user.messageBoxes().size(), 1u);
    // The box was shown with the dialog as owner, so it records that dialog's id.
    EXPECT_EQ(user.messageBoxes()[0].ownerDialogId, 500);
    EXPECT_EQ(user.messageBoxes()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(user.failure());
}

TEST_F(ScriptedUserTest, DisabledDefaultButtonCannotBePressed) {
    RecordingDialog dlg;
    dlg.init = [](RecordingDialog& d) { d.enable(IDOK, false); };
    // OK is disabled by init, so pressing it fails the script, the dialog does not stay created,
    // and the failure names the control and the dialog.
    user.queue(DialogAction::ok());
    EXPECT_THROW(dlg.doModal(), ScriptFailure);
    EXPECT_FALSE(dlg.isCreated());
    ASSERT_TRUE(user.failure());
    EXPECT_NE(user.failure()->find(L"control 1 of dialog 500 is disabled"), std::wstring::npos);
}

TEST_F(ScriptedUserTest, UnansweredDialogFailsAtOnce) {
    RecordingDialog dlg;
    try {
        dlg.doModal();
        FAIL() << "an unanswered dialog must fail";
    } catch (const ScriptFailure& f) {
        EXPECT_EQ(f.line(), L"FAILED: dialog 500 \"Essai\" is open and no scripted action answers it");
    }
    // The failure text is both the exception's line and the last transcript entry.
    EXPECT_EQ(user.transcript().back(), L"FAILED: dialog 500 \"Essai\" is open and no scripted action answers it");

    // An action meant for another dialog does not answer this one either.
    ScriptedUser other;
    ScopedBackend s(other);
    // A step meant for dialog 167 cannot answer dialog 500, and the failure names the dialog it
    // was meant for.
    other.queue(DialogAction::click(IDOK).in(167));
    RecordingDialog dlg2;
    EXPECT_THROW(dlg2.doModal(), ScriptFailure);
    EXPECT_NE(other.failure()->find(L"next scripted action is for dialog 167"), std::wstring::npos);
}

TEST_F(ScriptedUserTest, UnansweredMessageBoxFailsAtOnceAndTheFailureSticks) {
    RecordingDialog dlg;
    dlg.command = [](RecordingDialog& d, int id, int code) {
        if (id == kButton && code == BN_CLICKED) {
            try {
                // No caption is given, so the box is recorded under the default Erreur.
                messageBox(&d, L"Veuillez saisir un nom", std::nullopt, MB_OK);
            } catch (...) {
                // the program under test swallows everything, as command handlers do
            }
            return true;
        }
        return false;
    };
    user.queue(DialogAction::click(kButton));
    user.queue(DialogAction::cancel());
    // The scripted user keeps the failure, so doModal still throws, and the failure text names
    // cancel as the next step that could not answer the box.
    EXPECT_THROW(dlg.doModal(), ScriptFailure);  // the swallowed failure still ends the run
    ASSERT_TRUE(user.failure());
    EXPECT_EQ(*user.failure(),
              L"FAILED: message box \"Erreur\" MB_OK \"Veuillez saisir un nom\" has no scripted answer; the next "
              L"scripted step is: cancel");
    // A failure sticks: any later box fails at once until clearFailure is called.
    EXPECT_THROW(messageBox(nullptr, L"encore", L"x", MB_OK), ScriptFailure);
}

TEST_F(ScriptedUserTest, MessageBoxAnswerMustFitTheBoxAndItsText) {
    struct Case {
        int answer;
        const wchar_t* expected;
        bool ok;
    };
    // IDOK is not a button of an MB_YESNO box, and "supprimer" does not occur in the text, so
    // those answers fail; an empty expected text is accepted here.
    const Case cases[] = {
        {IDYES, L"", true}, {IDOK, L"", false}, {IDNO, L"remplacer", true}, {IDNO, L"supprimer", false}};
    for (const auto& c : cases) {
        ScriptedUser u;
        ScopedBackend s(u);
        u.answerMessageBox(c.answer, c.expected);
        if (c.ok)
            EXPECT_EQ(messageBox(nullptr, L"Voulez-vous le remplacer ?", L"ATLAS", MB_YESNO), c.answer);
        else
            EXPECT_THROW(messageBox(nullptr, L"Voulez-vous le remplacer ?", L"ATLAS", MB_YESNO), ScriptFailure);
    }
}

TEST_F(ScriptedUserTest, ModelessWindowIsActedOnBetweenCommands) {
    RecordingDialog wizard(allKindsTemplate(216));
    wizard.command = [](RecordingDialog& d, int id, int code) {
        if (id == kButton && code == BN_CLICKED) {
            d.showWindow(false);  // like "Saisie à la souris"
            return true;
        }
        if (id == IDCANCEL && code == BN_CLICKED) {
            d.destroyWindow();
            return true;
        }
        return false;
    };
    ASSERT_TRUE(wizard.create());
    // Once created, the modeless window is found by its id, and act applies a step to it at once,
    // outside any modal loop.
    EXPECT_EQ(user.openWindow(216), &wizard);
    user.act(DialogAction::type(kEdit, L"Atlas 1").in(216));
    EXPECT_EQ(wizard.getText(kEdit), L"Atlas 1");

    // A modal dialog opened meanwhile takes the queue; the wizard stays open.
    RecordingDialog modal;
    // The modal dialog consumes the cancel and closes, while the modeless wizard stays open.
    user.queue(DialogAction::cancel());
    EXPECT_EQ(modal.doModal(), IDCANCEL);
    EXPECT_TRUE(wizard.isCreated());

    // Queued window actions run in order; a box one of them shows takes the next step.
    wizard.command = [inner = wizard.command](RecordingDialog& d, int id, int code) {
        if (id == kCheck && code == BN_CLICKED) {
            d.setText(kEdit, messageBox(&d, L"Continuer ?", L"ATLAS", MB_YESNO) == IDYES ? L"oui" : L"non");
            return true;
        }
        return inner(d, id, code);
    };
    // The queue holds a check for the wizard, the answer to the box that check shows, a type with
    // no target and a file answer. drainWindowActions runs the check, which uses up the box answer
    // from inside it, and the type, returns 2, and stops at the file answer.
    user.queue(DialogAction::check(kCheck, true).in(216));
    user.answerMessageBox(IDNO);
    user.queue(DialogAction::type(kNumber, L"7"));
    user.answerFile(L"/tmp/x.txt");
    EXPECT_EQ(user.drainWindowActions(), 2u);
    EXPECT_EQ(wizard.getText(kEdit), L"non");
    EXPECT_EQ(wizard.getText(kNumber), L"7");
    EXPECT_EQ(user.pending(), 1u);  // the file answer waits for its dialog
    // clearQueue drops the file answer so it cannot answer a later dialog.
    user.clearQueue();

    user.act(DialogAction::click(kButton).in(216));
    // The click hid the wizard, so acting on it fails; clearFailure is needed because a failure
    // otherwise sticks.
    EXPECT_THROW(user.act(DialogAction::type(kEdit, L"x").in(216)), ScriptFailure);  // hidden
    user.clearFailure();
    wizard.showWindow(true);
    user.act(DialogAction::click(IDCANCEL).in(216));
    EXPECT_FALSE(wizard.isCreated());
    // A destroyed window is no longer found by its id, and acting on it fails.
    EXPECT_EQ(user.openWindow(216), nullptr);
    EXPECT_THROW(user.act(DialogAction::click(IDOK).in(216)), ScriptFailure);
    std::size_t created = user.expectTranscript(L"window created 216 \"Essai\"");
    std::size_t hidden = user.expectTranscript(L"window hidden 216", created);
    user.expectTranscript(L"window destroyed 216", hidden);
}

TEST_F(ScriptedUserTest, FileAndFolderDialogsTakeQueuedAnswers) {
    // Answers are used in queue order: the path by the save dialog, the cancel by the open dialog
    // and the folder by the folder dialog.
    user.answerFile(L"C:\\Atlas\\index");
    user.cancelFile();
    user.answerFolder(L"D:\\Export\\");
    auto saved = saveFileDialog(L"Fichier txt|*.txt|Tous *.*|*.*||", L"txt", L"*.txt");
    EXPECT_EQ(saved, std::optional<std::wstring>(L"C:\\Atlas\\index.txt"));  // default extension added
    EXPECT_EQ(openFileDialog(L"Fichier paramétrage|*.xml|Tous *.*|*.*||", L"xml"), std::nullopt);
    FolderDialogRequest folder;
    folder.title = L"Choix du répertoire";
    EXPECT_EQ(folderDialog(folder), std::optional<std::wstring>(L"D:\\Export\\"));
    // The transcript quotes the chosen path with each backslash doubled.
    user.expectTranscript(
        L"file dialog save filter \"Fichier txt|*.txt|Tous *.*|*.*||\" name \"*.txt\" -> "
        L"\"C:\\\\Atlas\\\\index.txt\"");
    user.expectTranscript(L"file dialog open filter \"Fichier paramétrage|*.xml|Tous *.*|*.*||\" -> cancel");
    // A file dialog with no queued answer fails; so does a message box answer in its place.
    user.answerMessageBox(IDOK);
    // The head of the queue is a message box answer, which cannot answer a file dialog.
    EXPECT_THROW(openFileDialog(L"Texte (*.txt)|*.txt||"), ScriptFailure);

    // Filters come as label and patterns pairs, ended by the trailing ||, and patterns split at
    // ';', so "*.*;*" gives two.
    auto filters = parseFileFilter(L"Fichier txt (*.txt)|*.txt|Tous (*.*)|*.*;*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].label, L"Tous (*.*)");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::wstring>{L"*.*", L"*"}));
    // A dot in a folder name is not an extension, so page gets .atla, while a name with its own
    // extension is left as it is.
    EXPECT_EQ(applyDefaultExtension(L"/tmp/a.b/page", L"atla"), L"/tmp/a.b/page.atla");
    EXPECT_EQ(applyDefaultExtension(L"page.txt", L"atla"), L"page.txt");
}

TEST_F(ScriptedUserTest, HostStatusAndProgressLinesAreRecorded) {
    // Status texts go to the transcript as quoted status lines, and progress texts as unquoted
    // progress lines.
    currentBackend().statusText(L"Mise à jour des renvois");
    currentBackend().progressLine(L"3/10 Impression des pages");
    EXPECT_EQ(user.transcript(), (std::vector<std::wstring>{L"status \"Mise à jour des renvois\"",
                                                            L"progress 3/10 Impression des pages"}));
    // A line that never occurs makes expectTranscript throw.
    EXPECT_THROW(user.expectTranscript(L"absent"), ScriptFailure);
}

TEST_F(ScriptedUserTest, LongRunsOfStatusTextsKeepTheirEndsAndACount) {
    auto status = [](int i) { return L"status \"tuile " + std::to_wstring(i) + L"\""; };
    auto statuses = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            currentBackend().statusText(L"tuile " + std::to_wstring(i));
    };
    const int tail = int(ScriptedUser::kStatusTail);
    // A run of tail + 4 texts keeps its first text, counts the next 3 as left out, and keeps the
    // last tail texts, 5 to tail + 4. The note ends the run, so the two texts after it form a new
    // short run kept in full.
    statuses(1, tail + 4);
    user.note(L"dialog opened");
    statuses(1, 2);
    std::vector<std::wstring> expected{status(1), L"(3 status texts left out)"};
    for (int i = 5; i <= tail + 4; ++i)
        expected.push_back(status(i));
    expected.insert(expected.end(), {L"dialog opened", status(1), status(2)});
    EXPECT_EQ(user.transcript(), expected);

    ScriptedUser every;
    ScopedBackend backend(every);
    // With every status text kept, nothing is collapsed, and the third entry is text 3.
    every.keepEveryStatusText(true);
    statuses(1, tail + 4);
    EXPECT_EQ(every.transcript().size(), std::size_t(tail + 4));
    EXPECT_EQ(every.transcript()[2], status(3));
}

// The transcript of a run read at any point (each read may write the
// latest texts out) is the run's first text, a count and its latest texts,
// escaped as any other status line, whether they came wide or in UTF-8.
TEST_F(ScriptedUserTest, StatusRunsReadMidwayMatchTheirFullRendering) {
    const std::size_t tail = ScriptedUser::kStatusTail;
    // The texts carry a non-ASCII letter and quotes, and every third ends in a backslash and a
    // newline, so the transcript escaping is exercised.
    auto text = [](std::size_t i) { return L"tuile \u00e9 \"" + std::to_wstring(i) + (i % 3 ? L"\"" : L"\"\\\n"); };
    auto line = [&](std::size_t i) { return L"status " + quoteForTranscript(text(i)); };
    for (std::size_t length : {std::size_t(1), tail, tail + 1, tail + 2, tail + 3, 2 * tail + 1, 5 * tail + 7}) {
        for (std::size_t readEvery : {std::size_t(1), std::size_t(5), length}) {
            SCOPED_TRACE(testing::Message() << length << " texts, read every " << readEvery);
            ScriptedUser run;
            ScopedBackend backend(run);
            run.note(L"before");
            for (std::size_t n = 1; n <= length; ++n) {
                // Every fourth text, starting with the first, arrives through the UTF-8 entry
                // point, and the transcript must look the same either way.
                if (n % 4 == 1)
                    run.statusTextUtf8(plat::toUtf8(text(n)));
                else
                    currentBackend().statusText(text(n));
                // The transcript is read only every readEvery texts and at the end, so reads at
                // different points must all give the same collapsed form.
                if (n % readEvery && n != length) continue;
                std::vector<std::wstring> expected{L"before", line(1)};
                // For n above tail + 1, texts 2 to n - tail are counted as left out and texts n -
                // tail + 1 to n are kept; with n = tail + 3, two texts are counted and texts 4 to
                // tail + 3 are shown.
                if (n > tail + 1) expected.push_back(L"(" + std::to_wstring(n - tail - 1) + L" status texts left out)");
                for (std::size_t i = n > tail + 1 ? n - tail + 1 : 2; i <= n; ++i)
                    expected.push_back(line(i));
                ASSERT_EQ(run.transcript(), expected);
            }
            run.note(L"after");
            EXPECT_EQ(run.transcript().back(), L"after");
            // Status lines number the first text plus at most tail latest ones.
            EXPECT_EQ(run.countInTranscript(L"status \""), std::min(length, tail + 1));
        }
    }
}

TEST(ScriptStepParser, TextFormRoundTripsAndRejectsMalformedLines) {
    const wchar_t* good[] = {
        L"@167 type 1100 \"Atlas \\\"A\\\"\"",
        L"click 1",
        L"check 1107 off",
        L"select 1104 \"A4\"",
        L"select 1002 #0 #2",
        L"@181 label 1047 3 \"1012\"",
        L"label 1047 0 cancel",
        L"tab 1177 2",
        L"expand 1201 \"C:\\\\Data\"",
        L"date 1109 2007-03-07",
        L"spin 1049 -1",
        L"custom 1001 \"select 2/3\"",
        L"answer IDYES \"remplacer\"",
        L"file \"C:\\\\a.txt\"",
        L"file cancel",
        L"folder \"D:\\\\\"",
        L"ok",
        L"close",
        L"dblclick 1047 #1",
    };
    // Each accepted line parses, and describe() gives back exactly the same text, so the text form
    // round-trips.
    for (const wchar_t* line : good) {
        std::wstring error;
        auto step = ScriptedUser::parseStep(line, &error);
        ASSERT_TRUE(step) << plat::toUtf8(line) << ": " << plat::toUtf8(error);
        EXPECT_EQ(step->describe(), line);
    }
    std::wstring error;
    // A backslash followed by neither a backslash nor a quote stays as it is, so single
    // backslashes in a path survive.
    auto path = ScriptedUser::parseStep(L"file \"C:\\Atlas\\Export\"", &error);  // single backslashes
    ASSERT_TRUE(path);
    EXPECT_EQ(path->file.path, L"C:\\Atlas\\Export");
    // Each malformed line fails with a message: missing or non-numeric arguments, an unknown
    // answer or verb, an impossible date, dialog id 0, a dialog target on an answer, a negative
    // tab, an unclosed quote and a bad check state.
    const wchar_t* bad[] = {L"",
                            L"type 1100",
                            L"type x \"a\"",
                            L"select 1104",
                            L"answer PEUT-ETRE",
                            L"date 1109 2007-02-30",
                            L"@0 click 1",
                            L"@12 answer IDOK",
                            L"tab 1177 -1",
                            L"type 1100 \"open",
                            L"frobnicate 3",
                            L"check 1107 maybe"};
    for (const wchar_t* line : bad) {
        std::wstring error;
        EXPECT_FALSE(ScriptedUser::parseStep(line, &error)) << plat::toUtf8(line);
        EXPECT_FALSE(error.empty()) << plat::toUtf8(line);
    }
}

}  // namespace
