// Renumbering through the table of command 1315, edited by a scripted user.
#include "tests/addon/tiles/TilesFixture.h"

#include "addon/res/RenumberingDialogTemplate.h"
#include "addon/tiles/Renumbering.h"
#include "platform/ui/Constants.h"

#include <gtest/gtest.h>

namespace {

using plat::ui::DialogAction;

constexpr wchar_t kShownDuplicate[] = L"Une tuile de l'atlas porte ce numéro de page.";
constexpr wchar_t kHiddenDuplicate[] = L"Une tuile invisible de l'atlas porte ce numéro de page.";

class RenumberingTest : public TilesFixture {
protected:
    void edit(int row, const std::wstring& text) {
        user.queue(DialogAction::editLabel(IDC_RENUM_LIST, row, text).in(IDD_RENUM_TUILE));
    }
    void quit() { user.queue(DialogAction::click(plat::ui::IDOK).in(IDD_RENUM_TUILE)); }

    testsupport::ScopedScriptedUser user;
};

// Large tile 1000 of 2 x 2 over (2, 2) in a 4 x 4 grid, its four tiles
// hidden; renumbered 2000.
TEST_F(RenumberingTest, RenumberingALargeTileFollowsEverywhere) {
    auto g = grid(4, 4);
    XGOOBJECT* large = largeTile(2, 2, 2, L"1000");
    for (int r : {2, 3})
        for (int c : {2, 3}) {
            SetObjectField(map, g[r][c], L"ChampDIsInvisible", KvText::Invisible);
            SetObjectField(map, g[r][c], L"ChampDGrandeTuileAssocie", L"1000");
        }
    SetObjectField(map, large, L"ChampGDPageNord", L"12;13");
    SetObjectField(map, g[1][2], L"ChampDPageSud", L"1000");
    SetObjectField(map, g[2][1], L"ChampDPageEst", L"1000;10001");  // only the whole element changes
    SetObjectField(map, g[2][2], L"ChampDPageSud", L"1000");        // a hidden tile's reference too
    XGOOBJECT* bgd = piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"1000", L"");
    XGOOBJECT* cgd = piece(L"SousTypeCGD", L"ChampCGDNumTuile", L"ChampCGDIndentInterne", L"1000", L"");
    XGOOBJECT* smallBand = band(L"1000", L"");  // a small tile's band of the same number stays

    edit(0, L"2000");  // large tiles come first
    quit();
    RenumTuile();

    EXPECT_EQ(field(large, L"ChampGDNumPage"), L"2000");
    EXPECT_EQ(field(g[2][2], L"ChampDGrandeTuileAssocie"), L"2000");
    EXPECT_EQ(field(g[3][3], L"ChampDGrandeTuileAssocie"), L"2000");
    EXPECT_EQ(field(bgd, L"ChampBGDNumTuile"), L"2000");
    EXPECT_EQ(field(cgd, L"ChampCGDNumTuile"), L"2000");
    EXPECT_EQ(field(smallBand, L"ChampBNumTuile"), L"1000");
    EXPECT_EQ(field(g[1][2], L"ChampDPageSud"), L"2000");
    EXPECT_EQ(field(g[2][1], L"ChampDPageEst"), L"2000;10001");
    EXPECT_EQ(field(g[2][2], L"ChampDPageSud"), L"2000");
    EXPECT_TRUE(user.messageBoxes().empty());
}

TEST_F(RenumberingTest, ASmallTileTakesItsBandsAndCellsAndReferences) {
    XGOOBJECT* t = tile(1, 1, L"100");
    XGOOBJECT* u = tile(1, 2, L"101");
    setSides(u, L"", L"", L"1000;1001", L"100");
    XGOOBJECT* b = band(L"100", ident(1, 1));
    XGOOBJECT* c = cell(L"100", ident(1, 1));
    XGOOBJECT* other = cell(L"1000", ident(1, 2));

    edit(0, L"300");
    quit();
    RenumTuile();

    EXPECT_EQ(field(t, L"ChampDNumPage"), L"300");
    EXPECT_EQ(field(b, L"ChampBNumTuile"), L"300");
    EXPECT_EQ(field(c, L"ChampCNumTuile"), L"300");
    EXPECT_EQ(field(other, L"ChampCNumTuile"), L"1000");
    EXPECT_EQ(sides(u), L"||1000;1001|300|");
}

// Numbers that are taken, or that would read as several pages, are refused
// with a warning; the tile keeps its number.
TEST_F(RenumberingTest, TakenNumbersAndListsAreRefused) {
    struct Case {
        const wchar_t* text;
        const wchar_t* warning;  // null: refused silently
    };
    const Case cases[] = {
        {L"11", kShownDuplicate},      // its own number, listed
        {L"12", kShownDuplicate},      // another listed tile
        {L"21", kHiddenDuplicate},     // a hidden tile, not listed
        {L"22", kHiddenDuplicate},     // a tile of any other visibility text
        {L"12;99", kShownDuplicate},   // a list naming a listed page
        {L"21;99", kHiddenDuplicate},  // a list naming only a hidden page
        {L"98;99", kShownDuplicate},   // any list
        {L"", nullptr},
        {L"(null)", nullptr},
    };
    for (const Case& c : cases) {
        restart();
        XGOOBJECT* t = tile(1, 1, L"11");
        tile(1, 2, L"12");
        tile(2, 1, L"21", KvText::Invisible);
        tile(2, 2, L"22", L"");
        edit(0, c.text);
        if (c.warning) user.answerMessageBox(plat::ui::IDOK, c.warning);
        quit();
        RenumTuile();
        EXPECT_EQ(field(t, L"ChampDNumPage"), L"11") << c.text;
        EXPECT_EQ(user.pending(), 0u) << c.text;
    }
}

TEST_F(RenumberingTest, EscapeAndLeavingWithoutQuitterChangeNothing) {
    XGOOBJECT* t = tile(1, 1, L"11");
    user.queue(DialogAction::cancelLabel(IDC_RENUM_LIST, 0).in(IDD_RENUM_TUILE));
    user.queue(DialogAction::cancel().in(IDD_RENUM_TUILE));
    RenumTuile();
    EXPECT_EQ(field(t, L"ChampDNumPage"), L"11");
    EXPECT_EQ(user.pending(), 0u);
}

// The table: large tiles, then visible small tiles; hidden ones are not
// listed. An edited row is marked in the "Modifiée" column.
TEST_F(RenumberingTest, TableListsLargeThenVisibleTilesAndMarksTheEditedOnes) {
    tile(1, 1, L"11");
    tile(1, 2, L"12", KvText::Invisible);
    tile(1, 3, L"13");
    XGOOBJECT* large = largeTile(5, 5, 2, L"G1");
    SetObjectField(map, large, L"ChampGDPageEst", L"13");
    std::vector<RenumRow> shown = {{large, L"G1", L"", L"", L"", L"13", KvText::Grande},
                                   {objectsOf(L"SousTypeD")[0], L"11", L"", L"", L"", L"", KvText::Petite},
                                   {objectsOf(L"SousTypeD")[2], L"13", L"", L"", L"", L"", KvText::Petite}};
    AtlDlgRenumTuile dialog(shown, {{objectsOf(L"SousTypeD")[1], L"12", L"", L"", L"", L"", KvText::Petite}}, {});
    edit(2, L"14");
    user.queue(DialogAction::cancel().in(IDD_RENUM_TUILE));
    dialog.doModal();
    EXPECT_EQ(dialog.lvColumnCount(IDC_RENUM_LIST), 7);
    EXPECT_EQ(dialog.lvItemCount(IDC_RENUM_LIST), 3);
    const std::wstring row0[] = {L"G1", L"", L"", L"", L"", L"14", L"Grande"};
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(dialog.lvGetItemText(IDC_RENUM_LIST, 0, col), row0[col]) << col;
    EXPECT_EQ(dialog.lvGetItemText(IDC_RENUM_LIST, 2, 0), L"14");
    EXPECT_EQ(dialog.lvGetItemText(IDC_RENUM_LIST, 2, 1), L"X");
    EXPECT_EQ(dialog.lvGetItemText(IDC_RENUM_LIST, 1, 1), L"");
    EXPECT_EQ(field(large, L"ChampGDPageEst"), L"14");
    EXPECT_FALSE(dialog.confirmed);
}

}  // namespace
