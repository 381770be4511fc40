// Cross-references on small hand-made grids. Tiles are numbered "RC" by
// their grid position; large tiles "L", "L1", "L2". Expected sides are
// written "nord|sud|est|ouest|associated large tile".
#include "tests/addon/tiles/TilesFixture.h"

#include "addon/tiles/RenvoiTables.h"
#include "xgo/include/xgo_host.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CrossReferencesTest : public TilesFixture {
protected:
    void hide(XGOOBJECT* o) { SetObjectField(map, o, L"ChampDIsInvisible", KvText::Invisible); }

    // Every side field of every small and large tile, for comparisons.
    std::map<XGOOBJECT*, std::wstring> allSides() const {
        std::map<XGOOBJECT*, std::wstring> out;
        for (XGOOBJECT* o : objectsOf(L"SousTypeD"))
            out[o] = sides(o);
        for (XGOOBJECT* o : objectsOf(L"SousTypeGD"))
            out[o] = largeSides(o);
        return out;
    }
};

TEST(RenvoiListTest, ElementsAreWholeNumbers) {
    struct Case {
        std::wstring list, number;
        bool has;
        std::wstring removed;
    };
    const Case cases[] = {
        {L"11;12;13", L"12", true, L"11;13"},
        {L"12;13", L"12", true, L"13"},
        {L"11;12", L"12", true, L"11"},
        {L"12", L"12", true, L""},
        {L"112", L"12", false, L"112"},
        {L"5000;112;12", L"12", true, L"5000;112"},
        {L"", L"12", false, L""},
        {L"10100", L"1010", false, L"10100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenvoiListHas(c.list, c.number), c.has) << c.list;
        EXPECT_EQ(RemoveRenvoi(c.list, c.number), c.removed) << c.list;
    }
    EXPECT_EQ(ReplaceRenvoi(L"112;12;12", L"12", L"5000"), L"112;5000;5000");
    EXPECT_EQ(AppendRenvoi(L"", L"7"), L"7");
    EXPECT_EQ(AppendRenvoi(L"6", L"7"), L"6;7");
    EXPECT_EQ(FormatGridIndex(3, 12), L"003012");
    EXPECT_EQ(FormatGridIndex(-5, 7), L"-05007");
    EXPECT_EQ(FormatGridIndex(1000, 1), L"1000001");
    EXPECT_EQ(ParseGridIndex(L"003012").row, 3);
    EXPECT_EQ(ParseGridIndex(L"003012").column, 12);
}

TEST_F(CrossReferencesTest, SmallTilesPointToTheirVisibleGridNeighbours) {
    auto g = grid(3, 3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            setSides(g[r][c], L"x", L"x", L"x", L"x", L"x");
    hide(g[2][3]);
    SetObjectField(map, g[3][2], L"ChampDIsInvisible", L"");  // anything but "Visible" counts as hidden
    ASSERT_TRUE(UpdateAtlasRenvois(L""));

    EXPECT_EQ(sides(g[1][1]), L"|21|12||");    // northern and western edges
    EXPECT_EQ(sides(g[1][3]), L"|||12|");      // eastern edge; south hidden
    EXPECT_EQ(sides(g[2][2]), L"12|||21|");    // hidden east and south neighbours
    EXPECT_EQ(sides(g[3][3]), L"||||");        // both neighbours hidden, southern and eastern edges
    EXPECT_EQ(sides(g[3][1]), L"21||||");      // (3, 2) has an empty visibility
    EXPECT_EQ(sides(g[2][3]), L"13|33||22|");  // a hidden tile still gets its own references
}

// A 2 x 2 large tile over rows 2-3 and columns 2-3 of a 4 x 4 grid: its ring
// is rows 1 and 4, columns 1 and 4. Three of its tiles are hidden; (3, 3)
// stays visible although it lies inside.
TEST_F(CrossReferencesTest, RingTilesPointToTheLargeTileWhereTheNeighbourIsHidden) {
    auto g = grid(4, 4);
    XGOOBJECT* l = largeTile(2, 2, 2, L"L");
    hide(g[2][2]);
    hide(g[2][3]);
    hide(g[3][2]);
    ASSERT_TRUE(UpdateAtlasRenvois(L""));

    const struct {
        int r, c;
        const wchar_t* expected;
    } cases[] = {
        {1, 1, L"|21|12||"},    // diagonal corner of the ring: no large tile
        {1, 2, L"|L|13|11|"},   // northern side of the ring
        {1, 3, L"|L|14|12|"},   //
        {1, 4, L"|24||13|"},    // diagonal corner
        {2, 1, L"11|31|L||"},   // western side
        {3, 1, L"21|41|L||"},   //
        {2, 4, L"14|34||L|"},   // eastern side, hidden neighbour
        {3, 4, L"24|44||33|"},  // eastern side, visible neighbour inside the square
        {4, 2, L"L||43|41|"},   // southern side
        {4, 3, L"33||44|42|"},  //
        {4, 4, L"34|||43|"},    // diagonal corner
        {2, 2, L"12|||21|L"},   // inside: associated
        {3, 3, L"|43|34||L"},   // inside and visible: associated too
    };
    for (const auto& c : cases)
        EXPECT_EQ(sides(g[c.r][c.c]), c.expected) << c.r << "," << c.c;
    // Visible small tiles of each side of the ring, in list order.
    EXPECT_EQ(largeSides(l), L"12;13|42;43|24;34|21;31");
}

TEST_F(CrossReferencesTest, LargeTilesSideBySideListEachOtherFirst) {
    struct Case {
        int r2;  // first row of the second large tile
        const wchar_t* first;
        const wchar_t* second;
    };
    const Case cases[] = {
        // Facing exactly: the facing sides hold only the other large tile.
        {2, L"12;13|42;43|L2|21;31", L"14;15|44;45|26;36|L1"},
        // One row lower: partly facing, the visible small tiles follow.
        {3, L"12;13|42;43|L2;24|21;31", L"24;25|54;55|36;46|L1;43"},
    };
    for (const Case& c : cases) {
        restart();
        auto g = grid(5, 6);
        XGOOBJECT* l1 = largeTile(2, 2, 2, L"L1");
        XGOOBJECT* l2 = largeTile(c.r2, 4, 2, L"L2");
        for (int r : {2, 3}) {
            hide(g[r][2]);
            hide(g[r][3]);
        }
        for (int r : {c.r2, c.r2 + 1}) {
            hide(g[r][4]);
            hide(g[r][5]);
        }
        ASSERT_TRUE(UpdateAtlasRenvois(L""));
        EXPECT_EQ(largeSides(l1), c.first) << "row " << c.r2;
        EXPECT_EQ(largeSides(l2), c.second) << "row " << c.r2;
        EXPECT_EQ(field(g[1][3], L"ChampDPageSud"), L"L1");
        EXPECT_EQ(field(g[1][4], L"ChampDPageSud"), c.r2 == 2 ? L"L2" : L"24");
    }
}

// Bands and cells follow their tile's new number: by index, or by the
// number the neighbours last recorded where the index is empty.
TEST_F(CrossReferencesTest, BandsAndCellsAreRelabelledByIndexOrPreviousNumber) {
    struct Case {
        bool neighbourRecordsOldNumber;
        const wchar_t* relabelledWithoutIndex;
    };
    for (const Case& c : {Case{true, L"N11"}, Case{false, L"11"}}) {
        restart();
        auto g = grid(2, 1);
        SetObjectField(map, g[1][1], L"ChampDNumPage", L"N11");  // renumbered by hand
        if (c.neighbourRecordsOldNumber) SetObjectField(map, g[2][1], L"ChampDPageNord", L"11");
        XGOOBJECT* byIndex = band(L"11", ident(1, 1));
        XGOOBJECT* byNumber = cell(L"11", L"");
        XGOOBJECT* other = cell(L"99", L"");
        XGOOBJECT* otherIndex = band(L"11", ident(5, 5));
        ASSERT_TRUE(UpdateAtlasRenvois(L""));
        EXPECT_EQ(field(byIndex, L"ChampBNumTuile"), L"N11");
        EXPECT_EQ(field(byNumber, L"ChampCNumTuile"), c.relabelledWithoutIndex);
        EXPECT_EQ(field(byNumber, L"ChampCIndentInterne"), c.neighbourRecordsOldNumber ? ident(1, 1) : L"");
        EXPECT_EQ(field(other, L"ChampCNumTuile"), L"99");
        EXPECT_EQ(field(otherIndex, L"ChampBNumTuile"), L"11");
    }
}

TEST_F(CrossReferencesTest, LargeTileBandsFollowItsNumberByKeyOrByItsInteriorTiles) {
    auto g = grid(4, 4);
    largeTile(2, 2, 2, L"L");
    for (int r : {2, 3})
        for (int c : {2, 3}) {
            hide(g[r][c]);
            SetObjectField(map, g[r][c], L"ChampDGrandeTuileAssocie", L"OLD");
        }
    const std::wstring key = ident(1, 1) + L";" + ident(4, 4);
    XGOOBJECT* byKey = piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"X", key);
    XGOOBJECT* byNumber = piece(L"SousTypeCGD", L"ChampCGDNumTuile", L"ChampCGDIndentInterne", L"OLD", L"");
    XGOOBJECT* other = piece(L"SousTypeCGD", L"ChampCGDNumTuile", L"ChampCGDIndentInterne", L"OLD", L"009009;012012");
    ASSERT_TRUE(UpdateAtlasRenvois(L""));
    EXPECT_EQ(field(byKey, L"ChampBGDNumTuile"), L"L");
    EXPECT_EQ(field(byNumber, L"ChampCGDNumTuile"), L"L");
    EXPECT_EQ(field(byNumber, L"ChampCGDIndentInterne"), key);
    EXPECT_EQ(field(other, L"ChampCGDNumTuile"), L"OLD");
    EXPECT_EQ(field(g[2][2], L"ChampDGrandeTuileAssocie"), L"L");
}

// The rules on host lists (used by the large tile commands) give what the
// full update gives.
TEST_F(CrossReferencesTest, HostListRulesAgreeWithTheFullUpdate) {
    auto g = grid(4, 5);
    largeTile(2, 2, 2, L"L1");
    largeTile(1, 4, 2, L"L2");
    for (auto [r, c] : {std::pair{2, 2}, {3, 3}, {1, 4}, {2, 5}})
        hide(g[r][c]);
    // A damaged grid: a second tile at (4, 2), an index with a blank that
    // reads as (1, 1) without being written so.
    tile(4, 2, L"D42");
    SetObjectField(map, tile(1, 1, L"B11"), L"ChampDIndentInterne", L" 01001");
    ASSERT_TRUE(UpdateAtlasRenvois(L""));
    const auto expected = allSides();
    for (XGOOBJECT* o : objectsOf(L"SousTypeD"))
        setSides(o, L"", L"", L"", L"");
    for (XGOOBJECT* o : objectsOf(L"SousTypeGD"))
        for (const wchar_t* s : {L"ChampGDPageNord", L"ChampGDPageSud", L"ChampGDPageEst", L"ChampGDPageOuest"})
            SetObjectField(map, o, s, L"?");

    const long large = listOf(objectsOf(L"SousTypeGD"));
    const long pending = listOf(objectsOf(L"SousTypeD"));
    const long done = XgoCreateList(map);
    for (XGOOBJECT* o : objectsOf(L"SousTypeGD"))
        UpdateLargeTileRenvois(o, large, pending);
    std::wstring previous;
    int processed = 0;
    while (UpdateTileRenvois(pending, done, large, previous))
        ++processed;
    EXPECT_EQ(processed, 22);
    EXPECT_EQ(XgoGetListCount(map, done), 22);
    EXPECT_EQ(allSides(), expected);
    for (long list : {large, pending, done})
        XgoFreeList(map, list);
}

// Stops the run whose text is `text` once `steps` steps were made.
class StoppingHooks : public xgo::HostHooks {
public:
    StoppingHooks(std::wstring text, long steps) : m_text(std::move(text)), m_steps(steps) {
        xgo::Services::setHooks(this);
    }
    ~StoppingHooks() override { xgo::Services::setHooks(nullptr); }
    void progressBegin(long, const std::wstring& text, bool cancellable) override {
        m_active = text == m_text && cancellable;
        m_done = 0;
        runs.push_back(text);
    }
    void progressStep(long, long, const std::wstring&) override { ++m_done; }
    bool stopRequested() override { return m_active && m_done >= m_steps; }
    std::vector<std::wstring> runs;

private:
    std::wstring m_text;
    long m_steps;
    bool m_active = false;
    long m_done = 0;
};

TEST_F(CrossReferencesTest, AStopKeepsWhatWasWrittenAndSkipsWhatFollows) {
    struct Case {
        const wchar_t* stoppedRun;
        long steps;
        const wchar_t* firstLarge;   // sides of the first large tile
        const wchar_t* firstSmall;   // sides of tile (1, 1), first in list order
        const wchar_t* secondSmall;  // sides of tile (2, 1), second
    };
    const Case cases[] = {
        {L"Mise à jour des renvois des grandes tuiles", 1, L"|||", L"?|?|?|?|?", L"?|?|?|?|?"},
        {L"Mise à jour des renvois des tuiles", 1, L"|||", L"|21|12||", L"?|?|?|?|?"},
    };
    for (const Case& c : cases) {
        restart();
        auto g = grid(3, 3);
        XGOOBJECT* l1 = largeTile(5, 5, 1, L"L1");
        largeTile(8, 8, 1, L"L2");
        SetObjectField(map, l1, L"ChampGDPageNord", L"?");
        for (int r = 1; r <= 3; ++r)
            for (int col = 1; col <= 3; ++col)
                setSides(g[r][col], L"?", L"?", L"?", L"?", L"?");
        StoppingHooks hooks(c.stoppedRun, c.steps);
        EXPECT_TRUE(UpdateAtlasRenvois(L""));
        EXPECT_EQ(largeSides(l1), c.firstLarge);
        EXPECT_EQ(sides(g[1][1]), c.firstSmall);
        EXPECT_EQ(sides(g[2][1]), c.secondSmall);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, L"La renumérotation des tuiles a été interrompue !");
        ui.boxes.clear();
    }
}

TEST_F(CrossReferencesTest, FullUpdateNeedsAMapAndAnAtlas) {
    ClearActiveAtlasRecord();
    EXPECT_FALSE(UpdateAtlasRenvois(L""));
    EXPECT_TRUE(UpdateAtlasRenvois(kAtlas));
    EXPECT_FALSE(UpdateAtlasRenvois(L"Inconnu"));
    EXPECT_TRUE(ui.boxes.empty());
}

// Absorption of tile 12 (large tile 5000): lists are matched element by
// element, so "112" and "10100" are never taken for 12 and 1010.
TEST_F(CrossReferencesTest, AbsorptionUpdateMatchesWholeElements) {
    struct LargeCase {
        const wchar_t* list;
        const wchar_t* visibility;
        const wchar_t* expected;
    };
    const LargeCase largeCases[] = {
        {L"5000;112;12", KvText::Invisible, L"5000;112"},  // was "5000;1"
        {L"112;12", KvText::Invisible, L"112;5000"},       // was "15000;5000"
        {L"112;12", KvText::Visible, L"112;12;5000"},
        {L"112", KvText::Invisible, L"112"},
    };
    for (const LargeCase& c : largeCases) {
        restart();
        XGOOBJECT* absorbed = tile(2, 2, L"12", c.visibility);
        SetObjectField(map, absorbed, L"ChampDGrandeTuileAssocie", L"5000");
        XGOOBJECT* other = largeTile(5, 5, 2, L"7000");
        SetObjectField(map, other, L"ChampGDPageOuest", c.list);
        const long a = listOf({absorbed});
        EXPECT_EQ(EnumTypeAtlasForRenumerotation(other, a), 1);
        EXPECT_EQ(field(other, L"ChampGDPageOuest"), c.expected) << c.list;
        XgoFreeList(map, a);
    }

    struct SmallCase {
        const wchar_t* number;      // of the absorbed tile
        const wchar_t* largeTile;   // that absorbed it
        const wchar_t* visibility;  // of the absorbed tile
        const wchar_t* pg;          // large tile of the neighbour
        const wchar_t* expected;    // neighbour's north side
    };
    const SmallCase smallCases[] = {
        {L"12", L"5000", KvText::Invisible, L"", L"5000"},      {L"12", L"5000", KvText::Invisible, L"5000", L""},
        {L"12", L"1010", KvText::Invisible, L"10100", L"1010"},  // was emptied
        {L"12", L"5000", KvText::Visible, L"", L"12;5000"},     {L"12", L"5000", KvText::Visible, L"5000", L"12"},
        {L"112", L"5000", KvText::Invisible, L"", L"12"},  // not its number
    };
    for (const SmallCase& c : smallCases) {
        restart();
        XGOOBJECT* absorbed = tile(2, 2, c.number, c.visibility);
        SetObjectField(map, absorbed, L"ChampDGrandeTuileAssocie", c.largeTile);
        XGOOBJECT* neighbour = tile(3, 2, L"22");
        setSides(neighbour, L"12", L"", L"", L"", c.pg);
        const long a = listOf({absorbed});
        EXPECT_EQ(EnumTypeAtlasForRenumerotation(neighbour, a), 1);
        EXPECT_EQ(field(neighbour, L"ChampDPageNord"), c.expected) << c.number << " " << c.pg;
        XgoFreeList(map, a);
    }
}

TEST_F(CrossReferencesTest, RemovingAPageTakesItOutOfEveryList) {
    XGOOBJECT* t = tile(1, 1, L"11");
    setSides(t, L"11;12", L"12", L"11;12;13", L"12;13");
    XGOOBJECT* u = tile(1, 2, L"13");
    setSides(u, L"112", L"", L"", L"12a");
    XGOOBJECT* l = largeTile(5, 5, 2, L"L");
    SetObjectField(map, l, L"ChampGDPageNord", L"12;30");
    SetObjectField(map, l, L"ChampGDPageEst", L"312");
    SupprimerRenvoiTuile(L"12");
    EXPECT_EQ(sides(t), L"11||11;13|13|");
    EXPECT_EQ(sides(u), L"112|||12a|");
    EXPECT_EQ(largeSides(l), L"30||312|");
    EXPECT_TRUE(ui.boxes.empty());
}

// A quote in a page number is escaped in the query: the references go.
TEST_F(CrossReferencesTest, RemovingAPageWithAQuoteInItsNumber) {
    XGOOBJECT* t = tile(1, 1, L"11");
    setSides(t, L"10\"1", L"", L"7;10\"1", L"");
    SupprimerRenvoiTuile(L"10\"1");
    EXPECT_EQ(sides(t), L"||7||");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CrossReferencesTest, RemovingALargeTileShowsItsTilesAgain) {
    XGOOBJECT* inside = tile(2, 2, L"22", KvText::Invisible);
    SetObjectField(map, inside, L"ChampDGrandeTuileAssocie", L"L");
    XGOOBJECT* b = band(L"22", ident(2, 2));
    XgoSetObjectVisible(map, inside, 0);
    XgoSetObjectVisible(map, b, 0);
    XGOOBJECT* outside = tile(4, 4, L"44", KvText::Invisible);
    XgoSetObjectVisible(map, outside, 0);
    SupprimerRenvoiTuile(L"L");
    EXPECT_EQ(field(inside, L"ChampDIsInvisible"), KvText::Visible);
    EXPECT_EQ(field(inside, L"ChampDGrandeTuileAssocie"), L"");
    EXPECT_EQ(XgoHostGetObjectVisible(map, inside), 1);
    EXPECT_EQ(XgoHostGetObjectVisible(map, b), 1);
    EXPECT_EQ(XgoHostGetObjectVisible(map, outside), 0);
}

TEST_F(CrossReferencesTest, DanglingReferencesAreCleared) {
    XGOOBJECT* t = tile(2, 2, L"22");
    tile(2, 1, L"21");
    largeTile(5, 5, 2, L"L");
    setSides(t, L"L", L"99", L"7;21", L"21");
    EXPECT_EQ(EnumTuilesEtMAJRenvoi(t, 0), 1);
    // A large tile or a list names no small tile.
    EXPECT_EQ(sides(t), L"|||21|");
}

}  // namespace
