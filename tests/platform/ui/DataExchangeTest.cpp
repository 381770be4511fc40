// Data exchange in both directions, and a tree dialog filled on expansion
// driven modally by a script (the folder chooser's way of working).
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/scripted/ScriptedUser.h"

using namespace plat::ui;
using namespace uitest;

namespace {

// Starting values: orientation 1 is the second radio, scale 1 is "1/25000" in kComboEdit, and
// "Tuile" is item 1 of kList, as the first checks in the test confirm.
struct Members {
    std::wstring name = L"Atlas";
    int overlap = 1000;
    int orientation = 1;  // index in the radio group A, B
    int check = BST_CHECKED;
    std::wstring format = L"A3";
    int scale = 1;
    std::wstring list = L"Tuile";
    double ratio = 0.5;
};

class ExchangeDialog : public RecordingDialog {
public:
    Members m;
    // A copy of allKindsTemplate in which only the spin buddy edit's style is replaced.
    static DialogTemplate plainSpinEdit() {
        DialogTemplate t = allKindsTemplate();
        for (auto& c : t.controls)
            if (c.id == kSpinEdit) c.style = ES_AUTOHSCROLL;  // takes decimals here
        return t;
    }
    ExchangeDialog() : RecordingDialog(plainSpinEdit()) {
        init = [](RecordingDialog& d) {
            for (auto f : {L"A4", L"A3", L"A0"})
                d.addString(kCombo, f);
            for (auto s : {L"1/2500", L"1/25000"})
                d.addString(kComboEdit, s);
            for (auto t : {L"Carreau", L"Tuile"})
                d.addString(kList, t);
        };
        // Each ddvMinMax follows the ddx it checks, so a refusal stops the exchange at that
        // member.
        exchange = [this](DataExchange& dx) {
            ddxText(dx, kEdit, m.name);
            ddxInt(dx, kNumber, m.overlap);
            ddvMinMax(dx, m.overlap, 0, 30000);
            ddxRadio(dx, kRadioA, m.orientation);
            ddxCheck(dx, kCheck, m.check);
            ddxCBString(dx, kCombo, m.format);
            ddxCBIndex(dx, kComboEdit, m.scale);
            ddxLBString(dx, kList, m.list);
            ddxDouble(dx, kSpinEdit, m.ratio);
            ddvMinMax(dx, m.ratio, 0.1, 2.0);
        };
    }
    bool onInitDialog() override {
        if (init) init(*this);
        Dialog::onInitDialog();  // lists first, then the members into the controls
        return true;
    }
};

TEST(DataExchange, LoadsMembersIntoControlsAndSavesThemBack) {
    ScriptedUser user;
    ScopedBackend scope(user);
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.create());
    EXPECT_EQ(dlg.getText(kEdit), L"Atlas");
    EXPECT_EQ(dlg.getText(kNumber), L"1000");
    EXPECT_EQ(dlg.isDlgButtonChecked(kRadioB), BST_CHECKED);
    EXPECT_EQ(dlg.getText(kCombo), L"A3");
    EXPECT_EQ(dlg.getText(kComboEdit), L"1/25000");
    EXPECT_EQ(dlg.getCurSel(kList), 1);
    EXPECT_EQ(dlg.getText(kSpinEdit), L"0.5");

    dlg.events.clear();
    EXPECT_TRUE(dlg.updateData(false));  // unchanged values are not rewritten
    EXPECT_FALSE(dlg.saw("cmd 1100 EN_CHANGE"));

    UserInput::typeText(dlg, kEdit, L"Centre");
    UserInput::click(dlg, kRadioA);
    UserInput::click(dlg, kCheck);
    UserInput::selectText(dlg, kCombo, L"A0");
    UserInput::selectIndex(dlg, kComboEdit, 0);
    // The comma is accepted as the decimal separator, giving 1.5.
    UserInput::typeText(dlg, kSpinEdit, L"1,5");
    ASSERT_TRUE(dlg.updateData(true));
    EXPECT_EQ(dlg.m.name, L"Centre");
    EXPECT_EQ(dlg.m.orientation, 0);
    // The click toggled the initially checked box off.
    EXPECT_EQ(dlg.m.check, BST_UNCHECKED);
    EXPECT_EQ(dlg.m.format, L"A0");
    EXPECT_EQ(dlg.m.scale, 0);
    EXPECT_DOUBLE_EQ(dlg.m.ratio, 1.5);

    // Refusals: the standard message, the focus on the control, nothing saved past it.
    struct Case {
        int control;
        const wchar_t* typed;
        const wchar_t* message;
    };
    // Each case breaks one field: an empty value and 30001 for the integer, then "abc" and 3
    // against the 0.1 to 2.0 range, which the message writes as 2.
    const Case cases[] = {
        {kNumber, L"", L"Entrez un entier."},
        {kNumber, L"30001", L"Entrez un entier compris entre 0 et 30000."},
        {kSpinEdit, L"abc", L"Entrez un nombre."},
        {kSpinEdit, L"3", L"Entrez un nombre compris entre 0.1 et 2."},
    };
    for (const auto& c : cases) {
        // Both numeric fields are first reset to valid values so only the case's control fails,
        // and the focus is moved away so the check below shows the refusal bringing it back.
        UserInput::typeText(dlg, kNumber, L"10");
        UserInput::typeText(dlg, kSpinEdit, L"1");
        UserInput::typeText(dlg, c.control, c.typed);
        UserInput::focus(dlg, kEdit);
        // The expected text must match the box shown, or user.failure() is set.
        user.answerMessageBox(IDOK, c.message);
        EXPECT_FALSE(dlg.updateData(true));
        EXPECT_EQ(dlg.getFocus(), c.control);
        EXPECT_FALSE(user.failure());
    }
    dlg.destroyWindow();
}

// A folder tree: drives at the root, folders inserted when an item first expands.
class FolderDialog : public Dialog {
public:
    FolderDialog() : Dialog(makeTemplate()) {}
    std::wstring path;
    int fills = 0;

    static DialogTemplate makeTemplate() {
        DialogTemplate t;
        t.id = 170;
        t.caption = L"Choix du répertoire";
        t.controls = {ctl::label(1202, L"Choix du répertoire", {5, 5, 200, 10}), ctl::treeView(1201, {5, 20, 200, 150}),
                      ctl::defButton(IDOK, L"Valider", {5, 175, 50, 14}, WS_TABSTOP | WS_DISABLED),
                      ctl::button(IDCANCEL, L"Annuler", {60, 175, 50, 14})};
        return t;
    }
    bool onInitDialog() override {
        for (auto drive : {L"C:", L"D:"}) {
            TreeInsert ins;
            ins.text = drive;
            ins.childrenMark = true;
            tvInsertItem(1201, ins);
        }
        return true;
    }
    // An item is filled only on its first expansion, while it has no child: C: gets Data and
    // Atlas, and any other drive loses its expand mark. A selection writes the item's path into
    // label 1202, each level followed by a backslash, so Atlas under C: gives C:\Atlas\, and it
    // enables OK.
    std::intptr_t onNotify(int id, int code, NotifyInfo& info) override {
        if (id != 1201) return 0;
        if (code == TVN_ITEMEXPANDING && tvGetChild(id, info.treeItem) == 0) {
            ++fills;
            if (tvGetItemText(id, info.treeItem) == L"C:") {
                for (auto name : {L"Data", L"Atlas"}) {
                    TreeInsert ins;
                    ins.parent = info.treeItem;
                    ins.text = name;
                    ins.childrenMark = true;
                    tvInsertItem(id, ins);
                }
            } else {
                tvSetChildrenMark(id, info.treeItem, false);  // empty drive
            }
        }
        if (code == TVN_SELCHANGED) {
            std::wstring p;
            for (TreeItem i = info.treeItem; i; i = tvGetParent(id, i))
                p = tvGetItemText(id, i) + L"\\" + p;
            setText(1202, p);
            enable(IDOK, true);
        }
        return 0;
    }
    void onOK() override {
        path = getText(1202);
        Dialog::onOK();
    }
};

TEST(ScriptedTree, FolderChooserDrivenModally) {
    ScriptedUser user;
    ScopedBackend scope(user);
    // Drive names match regardless of case, and the doubled backslash in the script text stands
    // for one, so the third step selects C:\atlas and reaches the item Atlas.
    for (const wchar_t* line :
         {L"expand 1201 \"c:\"", L"expand 1201 \"D:\"", L"selectitem 1201 \"C:\\\\atlas\"", L"ok"}) {
        std::wstring error;
        auto step = ScriptedUser::parseStep(line, &error);
        ASSERT_TRUE(step) << plat::toUtf8(error);
        user.queueStep(*step);
    }
    FolderDialog dlg;
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.path, L"C:\\Atlas\\");
    // Each drive was expanded once, giving two fills.
    EXPECT_EQ(dlg.fills, 2);
    EXPECT_FALSE(dlg.tvItemHasChildren(1201, dlg.tvGetNextSibling(1201, dlg.tvGetRoot(1201))));  // D: lost its button

    // Selecting inside a collapsed item is not something a user can do.
    ScriptedUser again;
    ScopedBackend scope2(again);
    // Data exists only after C: is expanded, so the unexpanded tree has no such item.
    again.queue(DialogAction::selectItem(1201, L"C:\\Data"));
    FolderDialog dlg2;
    EXPECT_THROW(dlg2.doModal(), ScriptFailure);
    EXPECT_NE(again.failure()->find(L"has no item \"Data\""), std::wstring::npos);
}

TEST(ScriptedNesting, DialogOpenedFromADialogTakesTheNextActions) {
    ScriptedUser user;
    ScopedBackend scope(user);
    RecordingDialog outer(allKindsTemplate(181));
    int innerResult = 0;
    outer.command = [&](RecordingDialog&, int id, int code) {
        if (id != kButton || code != BN_CLICKED) return false;
        RecordingDialog inner(allKindsTemplate(182));
        innerResult = inner.doModal();
        return true;
    };
    // Steps carry the id of the dialog they are for: dialog 182 takes the type and close while 181
    // waits in its click handler, and then 181 takes the cancel.
    user.queue(DialogAction::click(kButton).in(181));
    user.queue(DialogAction::type(kEdit, L"x").in(182));
    user.queue(DialogAction::close().in(182));
    user.queue(DialogAction::cancel().in(181));
    EXPECT_EQ(outer.doModal(), IDCANCEL);
    // Closing the inner dialog yields IDCANCEL.
    EXPECT_EQ(innerResult, IDCANCEL);
    // Each expectTranscript returns the match's position, and the next search starts after it, so
    // the four lines must appear in this order.
    std::size_t a = user.expectTranscript(L"dialog opened 181");
    std::size_t b = user.expectTranscript(L"dialog opened 182", a);
    std::size_t c = user.expectTranscript(L"dialog closed 182", b);
    user.expectTranscript(L"dialog closed 181", c);
}

}  // namespace
