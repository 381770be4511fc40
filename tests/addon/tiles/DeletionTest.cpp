// Deletion of selected tiles (1309) and of the tiles outside the selection
// (1308) on hand-made grids.
#include "tests/addon/tiles/TilesFixture.h"

#include "addon/tiles/Deletion.h"
#include "platform/ui/Constants.h"
#include "xgo/include/xgo_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DeletionTest : public TilesFixture {
protected:
    bool exists(XGOOBJECT* o) const {
        const auto all = allObjects();
        return std::find(all.begin(), all.end(), o) != all.end();
    }
    std::vector<XGOOBJECT*> allObjects() const {
        std::vector<XGOOBJECT*> out;
        for (long i = 1; i <= XgoHostGetObjectCount(map); ++i)
            out.push_back(XgoHostGetObjectAt(map, i));
        return out;
    }
    void select(XGOOBJECT* o) { XgoHostSelectObject(map, o, 1); }
    void hideObject(XGOOBJECT* o) {
        SetObjectField(map, o, L"ChampDIsInvisible", KvText::Invisible);
        XgoSetObjectVisible(map, o, 0);
    }
};

// A large tile over (2, 2)-(3, 3) of a 4 x 4 grid and the small tile (4, 4)
// are selected with a band of (4, 1): the band stays, the tiles go with
// their bands and cells, and the tiles the large one held are shown again.
TEST_F(DeletionTest, SelectedTilesGoWithTheirBandsAndReferences) {
    auto g = grid(4, 4);
    XGOOBJECT* large = largeTile(2, 2, 2, L"L");
    XGOOBJECT* largeBand = piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"L", L"");
    std::vector<XGOOBJECT*> insideBands;
    for (int r : {2, 3})
        for (int c : {2, 3}) {
            hideObject(g[r][c]);
            SetObjectField(map, g[r][c], L"ChampDGrandeTuileAssocie", L"L");
            insideBands.push_back(band(std::to_wstring(r) + std::to_wstring(c), ident(r, c)));
            XgoSetObjectVisible(map, insideBands.back(), 0);
        }
    setSides(g[1][2], L"", L"L", L"13", L"11");
    setSides(g[3][4], L"24", L"44", L"", L"L");
    setSides(g[4][3], L"33;L", L"", L"44", L"42");
    XGOOBJECT* band44 = band(L"44", ident(4, 4));
    XGOOBJECT* cell44 = cell(L"44", ident(4, 4));
    XGOOBJECT* band41 = band(L"41", ident(4, 1));
    SetObjectField(map, large, L"ChampGDPageSud", L"42;43");
    select(large);
    select(band41);
    select(g[4][4]);

    ASSERT_TRUE(DestroyAtlasSelectedPages(L""));

    for (XGOOBJECT* gone : {large, largeBand, g[4][4], band44, cell44})
        EXPECT_FALSE(exists(gone));
    EXPECT_TRUE(exists(band41));
    for (int r : {2, 3})
        for (int c : {2, 3}) {
            EXPECT_EQ(field(g[r][c], L"ChampDIsInvisible"), KvText::Visible);
            EXPECT_EQ(field(g[r][c], L"ChampDGrandeTuileAssocie"), L"");
            EXPECT_EQ(XgoHostGetObjectVisible(map, g[r][c]), 1);
        }
    for (XGOOBJECT* b : insideBands)
        EXPECT_EQ(XgoHostGetObjectVisible(map, b), 1);
    EXPECT_EQ(sides(g[1][2]), L"||13|11|");
    EXPECT_EQ(sides(g[3][4]), L"24||||");
    EXPECT_EQ(sides(g[4][3]), L"33|||42|");
}

class OutsideSelectionTest : public DeletionTest {
protected:
    // A surface object of another type over the given stored rectangle.
    XGOOBJECT* outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (!zone.first) zone = testsupport::createSubtype(map, L"Zones", L"Quartier", XGO_KIND_SURFACE);
        const int32_t moves[] = {x2 - x1, 0, 0, y1 - y2, x1 - x2, 0, 0, y2 - y1};
        return XgoCreateObject(map, zone.first, zone.second, x1, y2, 4, moves);
    }
    std::pair<short, short> zone{0, 0};
};

TEST_F(OutsideSelectionTest, TilesTouchingTheSelectionStayAndTheirReferencesAreCleared) {
    auto g = grid(3, 3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            band(std::to_wstring(r) + std::to_wstring(c), ident(r, c));
            setSides(g[r][c], r > 1 ? std::to_wstring(r - 1) + std::to_wstring(c) : L"",
                     r < 3 ? std::to_wstring(r + 1) + std::to_wstring(c) : L"",
                     c < 3 ? std::to_wstring(r) + std::to_wstring(c + 1) : L"",
                     c > 1 ? std::to_wstring(r) + std::to_wstring(c - 1) : L"");
        }
    // Tiles are 100 x 100 from (0, 0) eastwards and southwards: this outline
    // lies inside (1, 1) and touches nothing else.
    select(outline(10, -90, 50, -10));
    ui.answer = plat::ui::IDYES;
    ASSERT_TRUE(DestroySomeAtlasPages());

    ASSERT_EQ(objectsOf(L"SousTypeD").size(), 1u);
    EXPECT_EQ(objectsOf(L"SousTypeD")[0], g[1][1]);
    ASSERT_EQ(objectsOf(L"SousTypeB").size(), 1u);
    EXPECT_EQ(field(objectsOf(L"SousTypeB")[0], L"ChampBNumTuile"), L"11");
    EXPECT_EQ(sides(g[1][1]), L"||||");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"Voulez-vous vraiment supprimer les pages non concernées ?");
    EXPECT_EQ(ui.boxes[0].caption, L"ATLAS");
}

TEST_F(OutsideSelectionTest, NothingSelectedDeletesEverySmallTile) {
    grid(2, 2);
    band(L"11", ident(1, 1));
    cell(L"22", ident(2, 2));
    ui.answer = plat::ui::IDYES;
    ASSERT_TRUE(DestroySomeAtlasPages());
    EXPECT_TRUE(objectsOf(L"SousTypeD").empty());
    EXPECT_TRUE(objectsOf(L"SousTypeB").empty());
    EXPECT_TRUE(objectsOf(L"SousTypeC").empty());
}

TEST_F(OutsideSelectionTest, RefusedWithLargeTilesOrWithoutYes) {
    struct Case {
        bool withLargeTile;
        int answer;
        std::size_t boxes;
    };
    for (const Case& c : {Case{true, plat::ui::IDYES, 2}, Case{false, plat::ui::IDNO, 1}}) {
        restart();
        ui.boxes.clear();
        grid(2, 2);
        if (c.withLargeTile) largeTile(5, 5, 2, L"L");
        ui.answer = c.answer;
        ASSERT_TRUE(DestroySomeAtlasPages());
        EXPECT_EQ(objectsOf(L"SousTypeD").size(), 4u);
        ASSERT_EQ(ui.boxes.size(), c.boxes);
        if (c.withLargeTile) {
            EXPECT_EQ(ui.boxes[1].text,
                      L"Il existe des grandes tuiles.\nCette fonctionnalité n'est opérationnelle "
                      L"qu'avec un atlas composé de petites tuiles.");
        }
    }
}

}  // namespace
