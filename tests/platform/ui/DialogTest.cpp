// Dialog model: notifications on user and program changes, control state.
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "platform/clock/Clock.h"
#include "platform/ui/UiBackend.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/scripted/ScriptedUser.h"

using namespace plat::ui;
using namespace uitest;

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dlg.create()); }
    // user and scope come before dlg, so the backend exists when SetUp creates the dialog and
    // outlives it, since members are destroyed in reverse order.
    ScriptedUser user;
    ScopedBackend scope{user};
    RecordingDialog dlg;
};

TEST_F(DialogTest, EditChangeFiresForProgramAndUserButNotForTemplateText) {
    EXPECT_TRUE(dlg.events.empty() || !dlg.saw("cmd 1102 EN_CHANGE"));  // template text is silent
    dlg.setText(kEdit, L"abc");
    EXPECT_EQ(dlg.count("cmd 1100 EN_CHANGE"), 1);
    dlg.setText(kEdit, L"abc");  // the same text again still notifies, as on Windows
    EXPECT_EQ(dlg.count("cmd 1100 EN_CHANGE"), 2);

    // Events are cleared so the focus notifications below come only from the typing.
    dlg.events.clear();
    UserInput::typeText(dlg, kNumber, L"12a3");
    EXPECT_EQ(dlg.getText(kNumber), L"123");  // digits-only edit drops refused keystrokes
    EXPECT_TRUE(dlg.saw("cmd 1101 EN_SETFOCUS"));
    EXPECT_TRUE(dlg.saw("cmd 1101 EN_CHANGE"));
    // Typing into another control moves the focus, so kNumber (1101) gets EN_KILLFOCUS.
    UserInput::typeText(dlg, kEdit, L"x");
    EXPECT_TRUE(dlg.saw("cmd 1101 EN_KILLFOCUS"));
    // A read-only edit refuses user typing with UiError and keeps its text.
    EXPECT_THROW(UserInput::typeText(dlg, kReadOnly, L"y"), UiError);
    EXPECT_EQ(dlg.getText(kReadOnly), L"fixe");
}

TEST_F(DialogTest, ListAndComboSelectionNotifyOnlyForUser) {
    // The same three strings go to each control; only kListQuiet sorts, while kCombo keeps
    // insertion order, so its index 2 is Bandeau.
    for (auto t : {L"Tuile", L"Carreau", L"Bandeau"}) {
        dlg.addString(kList, t);
        dlg.addString(kListQuiet, t);
        dlg.addString(kCombo, t);
    }
    EXPECT_EQ(dlg.getItemText(kListQuiet, 0), L"Bandeau");  // LBS_SORT
    // Selections made by the program raise no notification.
    dlg.setCurSel(kList, 1);
    dlg.setCurSel(kCombo, 2);
    EXPECT_FALSE(dlg.saw("cmd 1130 LBN_SELCHANGE"));
    EXPECT_FALSE(dlg.saw("cmd 1140 CBN_SELCHANGE"));
    EXPECT_EQ(dlg.getText(kCombo), L"Bandeau");

    UserInput::selectText(dlg, kList, L"Tuile");
    UserInput::selectIndex(dlg, kListQuiet, 2);
    UserInput::selectText(dlg, kCombo, L"carreau");  // case-insensitive when no exact entry
    EXPECT_TRUE(dlg.saw("cmd 1130 LBN_SELCHANGE"));
    EXPECT_FALSE(dlg.saw("cmd 1131 LBN_SELCHANGE"));  // no LBS_NOTIFY
    EXPECT_TRUE(dlg.saw("cmd 1140 CBN_SELCHANGE"));
    // Tuile is item 0 of the unsorted kList.
    EXPECT_EQ(dlg.getCurSel(kList), 0);
    EXPECT_EQ(dlg.getText(kCombo), L"Carreau");
    EXPECT_THROW(UserInput::selectText(dlg, kCombo, L"Absent"), UiError);
    EXPECT_THROW(UserInput::typeText(dlg, kCombo, L"x"), UiError);  // drop-down list: no typing

    UserInput::typeText(dlg, kComboEdit, L"libre");
    EXPECT_TRUE(dlg.saw("cmd 1141 CBN_EDITCHANGE"));
    EXPECT_EQ(dlg.getText(kComboEdit), L"libre");
}

TEST_F(DialogTest, MultiSelectionListAndSearches) {
    for (auto t : {L"a/b", L"A/C", L"d"})
        dlg.addString(kMulti, t);
    UserInput::selectIndexes(dlg, kMulti, {0, 2});
    EXPECT_EQ(dlg.getSelItems(kMulti), (std::vector<int>{0, 2}));
    // After item 0 is removed, the item formerly at 2 sits at 1 and stays selected. The searches
    // below run over "A/C" and "d", matching prefixes or exact text regardless of case, with -1
    // meaning from the start.
    dlg.deleteString(kMulti, 0);
    EXPECT_EQ(dlg.getSelItems(kMulti), (std::vector<int>{1}));
    EXPECT_EQ(dlg.findString(kMulti, -1, L"a/"), 0);
    EXPECT_EQ(dlg.findStringExact(kMulti, -1, L"a/c"), 0);
    // Starting after item 0, the search passes "d", wraps, and finds "A/C" again.
    EXPECT_EQ(dlg.findString(kMulti, 0, L"a/"), 0);  // wraps around
    EXPECT_EQ(dlg.findString(kMulti, -1, L"z"), LB_ERR);
}

TEST_F(DialogTest, RadioGroupsAndCheckBoxes) {
    UserInput::click(dlg, kRadioB);
    EXPECT_EQ(dlg.isDlgButtonChecked(kRadioB), BST_CHECKED);
    // kRadioC belongs to another group than A and B, so checking it from the program leaves them
    // alone, and clicking A unchecks only B.
    dlg.checkDlgButton(kRadioC, BST_CHECKED);
    UserInput::click(dlg, kRadioA);
    EXPECT_EQ(dlg.isDlgButtonChecked(kRadioB), BST_UNCHECKED);
    EXPECT_EQ(dlg.isDlgButtonChecked(kRadioC), BST_CHECKED);  // another group
    EXPECT_EQ(dlg.getCheckedRadioButton(kRadioA, kRadioB), kRadioA);
    UserInput::click(dlg, kCheck);
    EXPECT_EQ(dlg.isDlgButtonChecked(kCheck), BST_CHECKED);
    EXPECT_TRUE(dlg.saw("cmd 1120 BN_CLICKED"));
    // A disabled check box refuses the click and keeps its state.
    dlg.enable(kCheck, false);
    EXPECT_THROW(UserInput::click(dlg, kCheck), UiError);
    EXPECT_EQ(dlg.isDlgButtonChecked(kCheck), BST_CHECKED);
}

TEST_F(DialogTest, ListViewLabelEditCanBeRefusedOrAccepted) {
    dlg.lvInsertColumn(kListView, 0, L"Tuile");
    dlg.lvInsertColumn(kListView, 1, L"Type");
    for (int i = 0; i < 3; ++i) {
        dlg.lvInsertItem(kListView, i, std::to_wstring(1010 + i));
        dlg.lvSetItemText(kListView, i, 1, L"Petite");
    }
    // The handler returns 0 to refuse a new label and 1 to accept it, and refuses a null text, as
    // for Escape, without comparing. Editing item 1 to 1010 collides with item 0 and is refused,
    // while 2000 is accepted.
    dlg.notify = [](RecordingDialog& d, int, int code, NotifyInfo& info) -> std::intptr_t {
        if (code != LVN_ENDLABELEDIT) return 0;
        if (!info.text) return 0;
        for (int i = 0; i < d.lvItemCount(kListView); ++i)
            if (d.lvGetItemText(kListView, i, 0) == *info.text) return 0;  // number in use: refused
        return 1;
    };
    UserInput::editLabel(dlg, kListView, 1, std::wstring(L"1010"));
    EXPECT_EQ(dlg.lvGetItemText(kListView, 1, 0), L"1011");
    UserInput::editLabel(dlg, kListView, 1, std::wstring(L"2000"));
    EXPECT_EQ(dlg.lvGetItemText(kListView, 1, 0), L"2000");
    UserInput::editLabel(dlg, kListView, 2, std::nullopt);  // Escape
    EXPECT_EQ(dlg.lvGetItemText(kListView, 2, 0), L"1012");
    // Begin and end are both notified for each of the three edits, the cancelled one included.
    EXPECT_EQ(dlg.count("notify 1150 LVN_BEGINLABELEDIT"), 3);
    EXPECT_EQ(dlg.count("notify 1150 LVN_ENDLABELEDIT"), 3);
    EXPECT_TRUE(dlg.saw("notify 1150 NM_CLICK"));
    EXPECT_EQ(dlg.lvGetNextSelected(kListView), 2);

    // A program that refuses to begin editing keeps the label.
    dlg.notify = [](RecordingDialog&, int, int code, NotifyInfo&) -> std::intptr_t {
        return code == LVN_BEGINLABELEDIT ? 1 : 0;
    };
    EXPECT_THROW(UserInput::editLabel(dlg, kListView, 0, std::wstring(L"9")), UiError);
    EXPECT_EQ(dlg.lvGetItemText(kListView, 0, 0), L"1010");
}

TEST_F(DialogTest, ListViewEditStartedByTheProgramFromItsClickHandler) {
    dlg.lvInsertColumn(kListView, 0, L"Tuile");
    dlg.lvInsertItem(kListView, 0, L"1010");
    int begins = 0;
    // The click handler starts the edit itself; begins stays at 1, so only one edit began although
    // both the handler and the user action ask for one. The end handler rebuilds the list from the
    // new text and returns 0, so the final label comes from the rebuilt item.
    dlg.notify = [&](RecordingDialog& d, int id, int code, NotifyInfo& info) -> std::intptr_t {
        if (code == NM_CLICK) d.lvEditLabel(id, info.item);
        if (code == LVN_BEGINLABELEDIT) ++begins;
        if (code == LVN_ENDLABELEDIT) {
            d.lvDeleteAllItems(id);  // the handler rebuilds the list
            d.lvInsertItem(id, 0, *info.text);
            return 0;
        }
        return 0;
    };
    UserInput::editLabel(dlg, kListView, 0, std::wstring(L"1111"));
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(dlg.lvGetItemText(kListView, 0, 0), L"1111");
}

TEST_F(DialogTest, TreeExpandingNotifiesFirstProgramExpansionAndEveryUserExpansion) {
    Dialog::TreeInsert ins;
    ins.text = L"C:";
    ins.childrenMark = true;
    TreeItem c = dlg.tvInsertItem(kTree, ins);
    ins.text = L"D:";
    TreeItem d = dlg.tvInsertItem(kTree, ins);
    int fills = 0;
    dlg.notify = [&](RecordingDialog& self, int id, int code, NotifyInfo& info) -> std::intptr_t {
        if (code == TVN_ITEMEXPANDING && self.tvGetChild(id, info.treeItem) == 0) {
            ++fills;
            Dialog::TreeInsert child;
            child.parent = info.treeItem;
            child.text = L"Data";
            self.tvInsertItem(id, child);
        }
        return 0;
    };
    EXPECT_TRUE(dlg.tvExpand(kTree, c));
    EXPECT_EQ(fills, 1);
    dlg.tvExpand(kTree, c, TVE_COLLAPSE);
    dlg.tvExpand(kTree, c);  // expanded once: no notification
    EXPECT_EQ(dlg.count("notify 1160 TVN_ITEMEXPANDING"), 1);

    // A user expansion notifies even for an item already filled, raising the count to 2; the
    // handler sees a child and does not fill again.
    dlg.tvExpand(kTree, c, TVE_COLLAPSE);
    UserInput::expandTreeItem(dlg, kTree, c);
    EXPECT_EQ(dlg.count("notify 1160 TVN_ITEMEXPANDING"), 2);
    EXPECT_EQ(UserInput::findTreePath(dlg, kTree, L"c:\\data"), dlg.tvGetChild(kTree, c));
    EXPECT_THROW(UserInput::findTreePath(dlg, kTree, L"D:\\Data"), UiError);  // D: not filled yet
    UserInput::selectTreeItem(dlg, kTree, dlg.tvGetChild(kTree, c));
    EXPECT_TRUE(dlg.saw("notify 1160 TVN_SELCHANGED"));

    // Program selection notifies too; a refused change keeps the old one.
    dlg.notify = [](RecordingDialog&, int, int code, NotifyInfo&) -> std::intptr_t { return code == TVN_SELCHANGING; };
    EXPECT_FALSE(dlg.tvSelectItem(kTree, d));
    EXPECT_EQ(dlg.tvGetSelection(kTree), dlg.tvGetChild(kTree, c));

    // Expanding an item without children nor mark is impossible; deleting clears the selection.
    Dialog::TreeInsert leaf;
    leaf.text = L"E:";
    TreeItem e = dlg.tvInsertItem(kTree, leaf);
    EXPECT_THROW(UserInput::expandTreeItem(dlg, kTree, e), UiError);
    // Deleting C: removes its selected child too, leaving no selection and only D: and E:.
    EXPECT_TRUE(dlg.tvDeleteItem(kTree, c));
    EXPECT_EQ(dlg.tvGetSelection(kTree), 0u);
    EXPECT_EQ(dlg.tvItemCount(kTree), 2u);
}

TEST_F(DialogTest, TabDatePictureAndSpin) {
    // A user's tab choice notifies; the program's tabSetCurSel below does not, so the count stays
    // 1.
    UserInput::chooseTab(dlg, kTab, 1);
    EXPECT_EQ(dlg.tabGetCurSel(kTab), 1);
    EXPECT_TRUE(dlg.saw("notify 1170 TCN_SELCHANGE"));
    dlg.tabSetCurSel(kTab, 0);
    EXPECT_EQ(dlg.count("notify 1170 TCN_SELCHANGE"), 1);

    UserInput::setDate(dlg, kDate, DateTime{2007, 3, 7});
    EXPECT_TRUE(dlg.saw("notify 1180 DTN_DATETIMECHANGE"));
    EXPECT_EQ(dlg.dateGet(kDate), (DateTime{2007, 3, 7}));
    // 30 February is refused as a date.
    EXPECT_THROW(UserInput::setDate(dlg, kDate, DateTime{2007, 2, 30}), UiError);

    UserInput::click(dlg, kPicture);
    EXPECT_TRUE(dlg.saw("cmd 1200 STN_CLICKED"));
    // Unlike kPicture, kStillPicture refuses a click.
    EXPECT_THROW(UserInput::click(dlg, kStillPicture), UiError);
    dlg.setBitmap(kPicture, 212);
    EXPECT_EQ(dlg.getBitmap(kPicture), 212);

    EXPECT_EQ(dlg.spinGetBuddy(kSpin), kSpinEdit);  // auto buddy: the control before
    dlg.spinSetRange(kSpin, 0, 30000);
    // Setting the position writes it into the buddy as text, with EN_CHANGE there; spinning up by
    // 5 from 29999 stops at the range end, 30000.
    dlg.spinSetPos(kSpin, 29999);
    EXPECT_EQ(dlg.getText(kSpinEdit), L"29999");
    EXPECT_TRUE(dlg.saw("cmd 1190 EN_CHANGE"));
    UserInput::spin(dlg, kSpin, 5);
    EXPECT_EQ(dlg.spinGetPos(kSpin), 30000);
    UserInput::typeText(dlg, kSpinEdit, L"120");
    EXPECT_EQ(dlg.spinGetPos(kSpin), 120);  // read back from the buddy
}

TEST_F(DialogTest, MisuseIsReportedNotIgnored) {
    // Each misuse throws: an unknown control id, a list call on an edit, a click on a hidden
    // control, typing into a hidden window, and any call on a dialog never created.
    EXPECT_THROW(dlg.setText(4242, L"x"), UiError);
    EXPECT_THROW(dlg.addString(kEdit, L"x"), UiError);
    dlg.show(kButton, false);
    EXPECT_THROW(UserInput::click(dlg, kButton), UiError);
    dlg.showWindow(false);
    EXPECT_THROW(UserInput::typeText(dlg, kEdit, L"x"), UiError);
    RecordingDialog notCreated;
    EXPECT_THROW(notCreated.setText(kEdit, L"x"), UiError);
}

TEST(DialogWithoutBackend, ShowingFailsInsteadOfWaiting) {
    RecordingDialog dlg;
    // With no backend installed, doModal and messageBox throw rather than block, and the dialog is
    // not left created.
    EXPECT_THROW(dlg.doModal(), UiError);
    EXPECT_FALSE(dlg.isCreated());
    EXPECT_THROW(messageBox(nullptr, L"?", L"x", MB_OK), UiError);
}

TEST(DialogCustomControl, UnregisteredClassFailsCreationRegisteredOneGetsMessages) {
    ScriptedUser user;
    ScopedBackend scope(user);
    DialogTemplate t;
    t.id = 100;
    t.caption = L"Création d'index";
    t.controls = {ctl::custom(1001, L"XgoCtl TSTFList", {0, 0, 10, 10})};
    {
        Dialog dlg(t);
        // The class is not registered yet, so creation fails and doModal returns -1; the block
        // destroys this dialog before registration.
        EXPECT_EQ(dlg.doModal(), -1);
    }
    struct Probe : CustomControl {
        Dialog* owner;
        int id;
        std::intptr_t sendMessage(unsigned msg, std::uintptr_t w, std::intptr_t) override {
            // Message 1098 is answered with its parameter plus one, 41 giving 42, and any other
            // message with 0.
            return msg == 1098 ? static_cast<std::intptr_t>(w) + 1 : 0;
        }
        void userAction(const std::wstring&) override { owner->notifyParentCommand(id, CBN_SELCHANGE); }
    };
    // The class name matches regardless of case: it is registered in lower case, found from the
    // template's mixed-case name, and unregistered at the end so later tests do not see it.
    registerCustomControlClass(L"xgoctl tstflist", [](Dialog& d, int id) {
        auto p = std::make_shared<Probe>();
        p->owner = &d;
        p->id = id;
        return p;
    });
    RecordingDialog dlg(t);
    ASSERT_TRUE(dlg.create());
    EXPECT_EQ(dlg.sendMessage(1001, 1098, 41), 42);
    UserInput::customAction(dlg, 1001, L"select 1");
    // The custom control's notification is recorded under the numeric code of CBN_SELCHANGE.
    EXPECT_TRUE(dlg.saw("cmd 1001 1"));
    dlg.destroyWindow();
    unregisterCustomControlClass(L"XgoCtl TSTFList");
}

}  // namespace

namespace {

TEST(DialogDatePicker, StartsAtTodayOfThePlatformClock) {
    plat::ScopedVirtualClock clock(plat::Clock::TimePoint(std::chrono::seconds(1173268800)));  // 7 March 2007, noon UTC
    ScriptedUser user;
    ScopedBackend scope(user);
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.create());
    DateTime d = dlg.dateGet(kDate);
    EXPECT_EQ(d.year, 2007);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 7);
    // Once set, the scripted user's today, not the virtual clock, is what a newly created picker
    // starts at.
    user.setToday(DateTime{2010, 1, 2});
    RecordingDialog other;
    ASSERT_TRUE(other.create());
    EXPECT_EQ(other.dateGet(kDate), (DateTime{2010, 1, 2}));
}

}  // namespace
