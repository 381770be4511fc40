// The host's tree list and drop-down of types, subtypes and fields, driven by
// their messages as an add-on dialog drives them and by a user's actions.
#include "platform/ui/UserInput.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"
#include "xgo_controls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace plat::ui;

// A dialog with a host tree (id 1) and a host combo (id 2). It logs every command notification it
// receives as an {id, code} pair.
class ProbeDialog : public Dialog {
public:
    ProbeDialog() : Dialog(makeTemplate()) {}
    static DialogTemplate makeTemplate() {
        DialogTemplate t;
        t.id = 100;
        t.caption = L"Contrôles";
        t.controls = {ctl::custom(1, XGOCTL_TREE_CLASS, {0, 0, 10, 10}),
                      ctl::custom(2, XGOCTL_COMBO_CLASS, {0, 20, 10, 10})};
        return t;
    }
    // The log lets tests count notifications: a user's choice adds one, and a program's
    // SET_CURRENT adds none.
    bool onCommand(int id, int code) override {
        commands.push_back({id, code});
        return true;
    }
    std::vector<std::pair<int, int>> commands;
};

// Accepts a subtype when its kind, with the 4 bit cleared, is zero. The pages kind 4 passes (4 &
// ~4 = 0), while the streets kind 2 fails (2 & ~4 = 2).
int OnlySurfaces(short type, short subtype) {
    return (XgoGetSubtypeKind(XgoGetCurrentMap(), type, subtype) & ~4) == 0;
}

class HostControlsTest : public ::testing::Test {
protected:
    // Builds a street subtype (kind 2, fields Nom and Commune) and a page subtype (kind 4, field
    // NumPage), both with field type code 1. It then creates the dialog and hands the map to both
    // controls. The expected paths in the tests follow this creation order.
    void SetUp() override {
        ASSERT_NE(map, nullptr);
        streets = testsupport::createSubtype(map, L"Rues", L"Rue", 2, {{L"Nom", 1}, {L"Commune", 1}});
        pages = testsupport::createSubtype(map, L"Atlas", L"Pages", 4, {{L"NumPage", 1}});
        ASSERT_TRUE(dialog.create());
        for (int id : {1, 2})
            dialog.sendMessage(id, XGOCTL_SET_MAP, 0, reinterpret_cast<std::intptr_t>(map));
    }

    std::wstring describe(int id) { return dialog.customControl(id)->describe(); }
    // The items of a tree as its description lists them.
    std::vector<std::wstring> paths(int id) {
        std::vector<std::wstring> out;
        // Drops the "items: " prefix and splits the rest on ", ". For example, "items: Rues,
        // Atlas" gives {Rues, Atlas}. An empty rest gives no items because the loop never runs.
        std::wstring text = describe(id).substr(std::wstring(L"items: ").size());
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t comma = text.find(L", ", start);
            out.push_back(text.substr(start, comma - start));
            // When no separator is left, find answers npos, so substr takes the remainder and
            // start jumps to the end to finish the loop.
            start = comma == std::wstring::npos ? text.size() : comma + 2;
        }
        return out;
    }
    std::vector<XGOCTLITEM> selected(int id, std::uintptr_t room = 16) {
        std::vector<XGOCTLITEM> items(room);
        // The control is told the room, the most it may write. The vector is then cut to the count
        // it answers.
        const auto n = dialog.sendMessage(id, XGOCTL_GET_SELECTED, room, reinterpret_cast<std::intptr_t>(items.data()));
        items.resize(std::size_t(n));
        return items;
    }

    // Member order matters: map is initialised from session, so session must be declared first.
    // The dialog is destroyed first, before the scripted user and the session.
    testsupport::ScopedSession session{"Ville"};
    XGOMAP map = session.map();
    testsupport::ScopedScriptedUser user;
    std::pair<short, short> streets, pages;
    ProbeDialog dialog;
};

TEST_F(HostControlsTest, ContentFlagsAndFilterChooseTheItems) {
    struct Case {
        unsigned content;
        XGOCTLFILTER filter;
        std::vector<std::wstring> paths;
    } cases[] = {
        {0, nullptr, {}},
        {XGOCTL_SHOW_TYPES | XGOCTL_SHOW_SUBTYPES, nullptr, {L"Rues", L"Rues\\Rue", L"Atlas", L"Atlas\\Pages"}},
        {35, &OnlySurfaces, {L"Rues", L"Atlas", L"Atlas\\Pages", L"Atlas\\Pages\\NumPage"}},
        {59,
         nullptr,
         {L"<Ville>", L"Rues", L"Rues\\Rue", L"Rues\\Rue\\X", L"Rues\\Rue\\Y", L"Rues\\Rue\\Nom", L"Rues\\Rue\\Commune",
          L"Atlas", L"Atlas\\Pages", L"Atlas\\Pages\\X", L"Atlas\\Pages\\Y", L"Atlas\\Pages\\NumPage"}},
    };
    // The same tree is refilled for each case, so each FILL must replace the previous items; the
    // exact-list check shows this.
    for (const Case& c : cases) {
        dialog.sendMessage(1, XGOCTL_SET_CONTENT, c.content);
        dialog.sendMessage(1, XGOCTL_SET_FILTER, 0, reinterpret_cast<std::intptr_t>(c.filter));
        dialog.sendMessage(1, XGOCTL_FILL);
        EXPECT_EQ(paths(1), c.paths) << c.content;
    }
}

// What a drawing backend is told.
struct ChangeLog : DialogObserver {
    std::vector<std::pair<int, Change>> changes;
    void dialogChanged(Dialog&, int id, Change what) override { changes.push_back({id, what}); }
};

TEST_F(HostControlsTest, SelectedItemsAreReadIntoTheCallersRoom) {
    ChangeLog log;
    dialog.setObserver(&log);
    dialog.sendMessage(1, XGOCTL_SET_CONTENT, 35);
    dialog.sendMessage(1, XGOCTL_FILL);
    // The observer sees one Items change from the fill and then one Selection change from the
    // click.
    UserInput::customAction(dialog, 1, L"select Atlas\\Pages");
    EXPECT_EQ(log.changes, (std::vector<std::pair<int, Change>>{{1, Change::Items}, {1, Change::Selection}}));
    dialog.setObserver(nullptr);
    // One item at a time until the style allows several.
    UserInput::customAction(dialog, 1, L"select Rues\\Rue\\Nom");
    UserInput::customAction(dialog, 1, L"select Atlas\\Pages");
    // In single-choice style, the second select replaces the first, so the count stays 1.
    EXPECT_EQ(dialog.sendMessage(1, XGOCTL_SELECTED_COUNT), 1);
    dialog.sendMessage(1, XGOCTL_SET_STYLE, XGOCTL_STYLE_MULTIPLE);
    UserInput::customAction(dialog, 1, L"select Rues\\Rue\\Nom");
    UserInput::customAction(dialog, 1, L"select Atlas\\Pages\\NumPage");
    // The count is 3: Atlas\Pages kept from before the style change, plus the two new picks.
    ASSERT_EQ(dialog.sendMessage(1, XGOCTL_SELECTED_COUNT), 3);
    const auto all = selected(1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].type, streets.first);  // display order, not the order of the clicks
    EXPECT_EQ(all[0].field, XgoGetFieldNo(map, streets.first, streets.second, "Nom"));
    EXPECT_EQ(all[1].subtype, pages.second);
    // A subtype item carries field 0.
    EXPECT_EQ(all[1].field, 0);
    EXPECT_EQ(selected(1, 2).size(), 2u);  // never more than the room given
    UserInput::customAction(dialog, 1, L"unselect Atlas\\Pages");
    EXPECT_EQ(dialog.sendMessage(1, XGOCTL_SELECTED_COUNT), 2);
    dialog.sendMessage(1, XGOCTL_CLEAR_SELECTION);
    EXPECT_EQ(dialog.sendMessage(1, XGOCTL_SELECTED_COUNT), 0);
    // A refill starts with nothing selected.
    UserInput::customAction(dialog, 1, L"select Atlas\\Pages");
    dialog.sendMessage(1, XGOCTL_FILL);
    EXPECT_EQ(dialog.sendMessage(1, XGOCTL_SELECTED_COUNT), 0);
    // Each bad action throws: an unknown subtype, a missing path, an unknown verb, and a path one
    // level below a field.
    for (const wchar_t* bad : {L"select Rues\\Ruelle", L"select", L"choose Rues", L"select Rues\\Rue\\Nom\\X"})
        EXPECT_THROW(UserInput::customAction(dialog, 1, bad), UiError) << bad;
}

TEST_F(HostControlsTest, ComboChoiceTellsTheDialogAndIsReadBack) {
    dialog.sendMessage(2, XGOCTL_SET_CONTENT, 3);
    dialog.sendMessage(2, XGOCTL_FILL);
    // Starting at -1 shows that GET_CURRENT wrote the array: with nothing chosen it answers 0 and
    // writes type 0.
    int16_t chosen[2] = {-1, -1};
    EXPECT_EQ(dialog.sendMessage(2, XGOCTL_GET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen)), 0);
    EXPECT_EQ(chosen[0], 0);
    UserInput::customAction(dialog, 2, L"select Rues\\Rue");
    ASSERT_EQ(dialog.commands.size(), 1u);
    // A user's choice sends exactly one CBN_SELCHANGE from control 2.
    EXPECT_EQ(dialog.commands[0], std::make_pair(2, int(CBN_SELCHANGE)));
    EXPECT_EQ(dialog.sendMessage(2, XGOCTL_GET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen)), 1);
    EXPECT_EQ(chosen[0], streets.first);
    EXPECT_EQ(chosen[1], streets.second);
    // rfind at position 0 checks that the description begins with this text.
    EXPECT_EQ(describe(2).rfind(L"chosen: Rues\\Rue; items: Rues, Rues\\Rue, Atlas", 0), 0u) << describe(2);
    // The program's choice does not notify; a type alone is a choice too.
    const int16_t typeOnly[2] = {pages.first, 0};
    dialog.sendMessage(2, XGOCTL_SET_CURRENT, 0, reinterpret_cast<std::intptr_t>(typeOnly));
    EXPECT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.sendMessage(2, XGOCTL_GET_CURRENT, 0, reinterpret_cast<std::intptr_t>(chosen)), 1);
    EXPECT_EQ(chosen[0], pages.first);
    EXPECT_EQ(chosen[1], 0);
    // The combo has no clear action, so it throws.
    EXPECT_THROW(UserInput::customAction(dialog, 2, L"clear"), UiError);
}

}  // namespace
