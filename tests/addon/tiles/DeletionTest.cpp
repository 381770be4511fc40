// Deletion of selected tiles (1309) and of the tiles outside the selection
// (1308) on hand-made grids.
#include "tests/addon/tiles/TilesFixture.h"

#include "addon/base/Settings.h"
#include "addon/host/Finders.h"
#include "addon/host/QueryText.h"
#include "addon/tiles/Deletion.h"
#include "platform/ui/Constants.h"
#include "xgo/include/xgo_host.h"
#include "xgo/include/xgo_scopes.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

class DeletionTest : public TilesFixture {
protected:
    // Compares pointers against the live object list from allObjects, so a deleted object reports
    // false without being dereferenced.
    bool exists(XGOOBJECT* o) const {
        const auto all = allObjects();
        return std::find(all.begin(), all.end(), o) != all.end();
    }
    std::vector<XGOOBJECT*> allObjects() const {
        // The host numbers objects from 1 to the count inclusive, so the loop starts at 1 and
        // stops after the count.
        std::vector<XGOOBJECT*> out;
        for (long i = 1; i <= XgoHostGetObjectCount(map); ++i)
            out.push_back(XgoHostGetObjectAt(map, i));
        return out;
    }
    void select(XGOOBJECT* o) { XgoHostSelectObject(map, o, 1); }
    // Sets both the field and the host visibility, so a test can check that deletion brings back
    // each one on its own.
    void hideObject(XGOOBJECT* o) {
        SetObjectField(map, o, L"ChampDIsInvisible", KvText::Invisible);
        XgoSetObjectVisible(map, o, 0);
    }
};

// A large tile over (2, 2)-(3, 3) of a 4 x 4 grid and the small tile (4, 4)
// are selected with a band of (4, 1): the band stays, the tiles go with
// their bands and cells, and the tiles the large one held are shown again.
TEST_F(DeletionTest, SelectedTilesGoWithTheirBandsAndReferences) {
    // Rows and columns are indexed from 1: g[r][c] is the tile at row r, column c.
    auto g = grid(4, 4);
    XGOOBJECT* large = largeTile(2, 2, 2, L"L");
    XGOOBJECT* largeBand = piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"L", L"");
    std::vector<XGOOBJECT*> insideBands;
    for (int r : {2, 3})
        for (int c : {2, 3}) {
            // The four tiles under the large tile are hidden and tied to it by "L", and so are
            // their bands. Deleting the large tile is expected to undo both.
            hideObject(g[r][c]);
            SetObjectField(map, g[r][c], L"ChampDGrandeTuileAssocie", L"L");
            insideBands.push_back(band(std::to_wstring(r) + std::to_wstring(c), ident(r, c)));
            XgoSetObjectVisible(map, insideBands.back(), 0);
        }
    // The four reference lists are stored in order and read back by sides() as four fields, each
    // followed by "|". "L" names the large tile, so it must disappear from every list.
    setSides(g[1][2], L"", L"L", L"13", L"11");
    setSides(g[3][4], L"24", L"44", L"", L"L");
    setSides(g[4][3], L"33;L", L"", L"44", L"42");
    XGOOBJECT* band44 = band(L"44", ident(4, 4));
    XGOOBJECT* cell44 = cell(L"44", ident(4, 4));
    XGOOBJECT* band41 = band(L"41", ident(4, 1));
    SetObjectField(map, large, L"ChampGDPageSud", L"42;43");
    // The selection mixes a large tile, a band and a small tile. The band checks that only tiles
    // are deleted, whatever else is selected.
    select(large);
    select(band41);
    select(g[4][4]);

    ASSERT_TRUE(DestroyAtlasSelectedPages(L""));

    // The band and cell numbered "44" and the large tile's band go with their tiles. band41 is
    // selected but must survive.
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
    // Worked example: "33;L" loses its "L" element and "44" is emptied, so g[4][3] goes from
    // "33;L", "", "44", "42" to "33|||42|".
    EXPECT_EQ(sides(g[1][2]), L"||13|11|");
    EXPECT_EQ(sides(g[3][4]), L"24||||");
    EXPECT_EQ(sides(g[4][3]), L"33|||42|");
}

// Command 1309 reads the atlas once; the straightforward way, tile after tile
// from the last selected, finds each tile's bands and cells with an "="
// query, removes the references with SupprimerRenvoiTuile and deletes the
// tile. Both must leave the same map, stopped or not.
class PageByPageTest : public DeletionTest {
protected:
    // Ends a cancellable run once it has made `stopAfter` steps.
    struct Hooks : xgo::HostHooks {
        // -1 never stops. A value n stops once n steps have been made, so 0 would stop before the
        // first.
        long stopAfter = -1;
        long steps = 0;
        // Resets the count at each run, so stopAfter counts steps from the start of that run.
        void progressBegin(long, const std::wstring&, bool) override { steps = 0; }
        void progressStep(long, long, const std::wstring&) override { ++steps; }
        bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
    };
    void SetUp() override {
        DeletionTest::SetUp();
        // The hooks are installed for the whole fixture. TearDown clears them first, so Services
        // no longer points at this member once the fixture ends.
        xgo::Services::setHooks(&hooks);
    }
    void TearDown() override {
        xgo::Services::setHooks(nullptr);
        DeletionTest::TearDown();
    }

    std::wstring number(XGOOBJECT* o) const { return field(o, L"ChampDNumPage"); }

    // Duplicated, empty and accented numbers, one the ANSI code page cannot
    // hold (its query text has "?"), one holding ";"; reference lists naming
    // several doomed pages, whole or as elements; a large tile holding four
    // hidden tiles and named by another. Answers the tiles to select, in
    // order, with a band among them.
    std::vector<XGOOBJECT*> build() {
        // The default numbers give g[3][5] the same "23" as g[2][3], and g[5][5] an empty number.
        // Both tiles are selected.
        auto g = grid(6, 6);
        SetObjectField(map, g[3][5], L"ChampDNumPage", L"23");
        SetObjectField(map, g[5][5], L"ChampDNumPage", L"");
        SetObjectField(map, g[6][1], L"ChampDNumPage", L"Été");
        SetObjectField(map, g[2][5], L"ChampDNumPage", L"Ω7");
        SetObjectField(map, g[6][6], L"ChampDNumPage", L"4;5");
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 6; ++c) {
                // Each tile gets a band carrying its identifier and a cell without one. Both are
                // matched only by the tile's current number.
                band(number(g[r][c]), ident(r, c));
                cell(number(g[r][c]), L"");
            }
        // These bands match no tile exactly: "?7" only through the query text of "Ω7", and "été"
        // only by case.
        band(L"?7", L"");
        band(L"Ω7", L"");
        band(L"23", L"");
        band(L"été", L"");
        cell(L"", L"");
        XGOOBJECT* large = largeTile(3, 2, 2, L"L");
        // The large tile's band lists the internal identifiers of two tiles outside it.
        piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"L", ident(2, 1) + L";" + ident(5, 4));
        piece(L"SousTypeCGD", L"ChampCGDNumTuile", L"ChampCGDIndentInterne", L"L", L"");
        for (int r : {3, 4})
            for (int c : {2, 3}) {
                hideObject(g[r][c]);
                SetObjectField(map, g[r][c], L"ChampDGrandeTuileAssocie", L"L");
            }
        XGOOBJECT* other = largeTile(8, 8, 2, L"M");
        piece(L"SousTypeBGD", L"ChampBGDNumTuile", L"ChampBGDIndentInterne", L"M", L"");
        // The second large tile is never selected. Its lists name doomed numbers ("L", "23") next
        // to one that stays ("12" on the north side).
        SetObjectField(map, other, L"ChampGDPageSud", L"L;23;66");
        SetObjectField(map, other, L"ChampGDPageNord", L"12");
        setSides(g[1][1], L"12;23;34", L"23", L"Été;x", L"4;5");
        setSides(g[1][3], L"4;5;6", L"L", L"12;12", L"23;Été;L");
        setSides(g[4][6], L"", L"23;Été", L"66", L"M;L");
        // Selection order matters because deletion runs from the last selected tile. The band
        // taken from objectsOf is dropped by the subtype filter in deletePageByPage.
        return {g[2][3], large, g[6][1], objectsOf(L"SousTypeB").front(), g[5][5], g[3][5], g[2][5], g[6][6], g[1][2]};
    }

    void deletePageByPage(const std::vector<XGOOBJECT*>& selected, long stopAfter) {
        const short d = subtypeNo(kAtlas, L"SousTypeD"), gd = subtypeNo(kAtlas, L"SousTypeGD");
        std::vector<XGOOBJECT*> tiles;
        for (XGOOBJECT* o : selected)
            if (XgoGetObjectSubtypeNo(map, o) == d || XgoGetObjectSubtypeNo(map, o) == gd) tiles.push_back(o);
        auto find = [](const wchar_t* subtype, const wchar_t* numberSetting, const std::wstring& value) {
            std::wstring name;  // none: every object of the subtype
            if (*numberSetting) GetTypesSettingPair(numberSetting, &name, nullptr);
            return TrouverListObjet(AtlasTypeName(), AtlasSubTypeName(kAtlas, subtype), name, value, L"=",
                                    kSpatialNone);
        };
        std::optional<xgo::ListScope> smallPieces;
        long done = 0;
        // Iterates from the last selected tile. done starts at 0 and only grows, so stopAfter -1
        // never matches and every tile goes. stopAfter 1 deletes only g[1][2], the last selected.
        for (auto it = tiles.rbegin(); it != tiles.rend() && done != stopAfter; ++it, ++done) {
            const bool large = XgoGetObjectSubtypeNo(map, *it) == gd;
            // Large tiles keep their number in a different field, and their bands and cells in
            // different subtypes.
            const std::wstring n = field(*it, large ? L"ChampGDNumPage" : L"ChampDNumPage");
            for (auto [subtype, numberSetting] :
                 large ? std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"SousTypeBGD", L"ChampBGDNumTuile"},
                                                                                {L"SousTypeCGD", L"ChampCGDNumTuile"}}
                       : std::vector<std::pair<const wchar_t*, const wchar_t*>>{{L"SousTypeB", L"ChampBNumTuile"},
                                                                                {L"SousTypeC", L"ChampCNumTuile"}}) {
                xgo::ListScope pieces(map, find(subtype, numberSetting, n));
                for (long i = 1; i <= XgoGetListCount(map, pieces.get()); ++i)
                    XgoDeleteObject(map, XgoGetListItem(map, pieces.get(), i));
            }
            // The list is built once, at the first large tile, from every band and cell still
            // present. Any later large tile reuses it, while small tiles pass 0.
            if (large && !smallPieces) {
                smallPieces.emplace(map, XgoCreateList(map));
                for (const wchar_t* subtype : {L"SousTypeB", L"SousTypeC"}) {
                    xgo::ListScope all(map, find(subtype, L"", L""));
                    XgoAppendList(map, smallPieces->get(), all.get());
                }
            }
            // References to the number are removed before the tile itself is deleted.
            SupprimerRenvoiTuile(n, large ? smallPieces->get() : 0);
            XgoDeleteObject(map, *it);
        }
    }

    // Every live object: identifier, subtype, shown or not, every field.
    std::vector<std::wstring> snapshot() const {
        std::vector<std::wstring> out;
        for (XGOOBJECT* o : allObjects()) {
            // Includes identifiers, so equal snapshots also need both builds to create their
            // objects in the same order.
            std::wstring line = std::to_wstring(XgoHostGetObjectId(map, o)) + L" " +
                                std::to_wstring(XgoGetObjectSubtypeNo(map, o)) + L" " +
                                std::to_wstring(XgoHostGetObjectVisible(map, o));
            wchar_t text[256];
            // Reads fields from index 1 until a read returns 0 or less. Each text is cut to the
            // 256-character buffer.
            for (long f = 1; XgoGetObjectFieldText(map, o, f, text, 256) > 0; ++f)
                line += L"|" + std::wstring(text);
            out.push_back(line);
        }
        return out;
    }

    Hooks hooks;
};

TEST_F(PageByPageTest, SameMapAsTileAfterTile) {
    // Stopped after the first tile; after three (the large one among them);
    // not stopped.
    for (long stopAfter : {1L, 3L, -1L}) {
        // Each run starts from a fresh map, so the reference run and the command run build
        // identical objects.
        restart();
        const std::vector<XGOOBJECT*> selected = build();
        const std::vector<std::wstring> before = snapshot();
        deletePageByPage(selected, stopAfter);
        const std::vector<std::wstring> expected = snapshot();

        restart();
        for (XGOOBJECT* o : build())
            select(o);
        // The command gets the same stopping point as the reference loop. It is reset afterwards
        // so nothing later is stopped.
        hooks.stopAfter = stopAfter;
        ASSERT_TRUE(DestroyAtlasSelectedPages(L""));
        hooks.stopAfter = -1;
        EXPECT_EQ(snapshot(), expected) << "stopped after " << stopAfter;
        // Guards against a pass where neither path changed anything.
        EXPECT_NE(expected, before);
        EXPECT_TRUE(ui.boxes.empty());
    }
    // What the fixture is for: several doomed pages in one list, whole
    // numbers only, the query's "?" for a character ANSI lacks.
    const auto bands = objectsOf(L"SousTypeB");
    std::vector<std::wstring> bandNumbers;
    for (XGOOBJECT* b : bands)
        bandNumbers.push_back(field(b, L"ChampBNumTuile"));
    const std::pair<const wchar_t*, long> counts[] = {{L"12", 0}, {L"23", 0}, {L"Été", 0}, {L"", 0},   {L"4;5", 0},
                                                      {L"?7", 0}, {L"Ω7", 2}, {L"été", 1}, {L"22", 1}, {L"32", 1}};
    for (const auto& [n, count] : counts)
        EXPECT_EQ(std::count(bandNumbers.begin(), bandNumbers.end(), n), count) << n;
    // Worked example: g[1][1]'s lists "12;23;34", "23", "Été;x", "4;5" lose every doomed number.
    // "4;5" goes as one whole number, leaving "34||x||".
    EXPECT_EQ(sides(objectsOf(L"SousTypeD").front()), L"34||x||");
}

class OutsideSelectionTest : public DeletionTest {
protected:
    // A surface object of another type over the given stored rectangle.
    XGOOBJECT* outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // zone.first stays 0 until the first call creates the subtype. Later calls reuse it.
        if (!zone.first) zone = testsupport::createSubtype(map, L"Zones", L"Quartier", XGO_KIND_SURFACE);
        // Relative steps from the start corner (x1, y2). For (10, -90, 50, -10) it starts at (10,
        // -10) and moves (40, 0), (0, -80), (-40, 0), (0, 80), closing the rectangle.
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
            // Each tile names its existing neighbours by their "rc" numbers. Edge tiles leave that
            // side empty.
            setSides(g[r][c], r > 1 ? std::to_wstring(r - 1) + std::to_wstring(c) : L"",
                     r < 3 ? std::to_wstring(r + 1) + std::to_wstring(c) : L"",
                     c < 3 ? std::to_wstring(r) + std::to_wstring(c + 1) : L"",
                     c > 1 ? std::to_wstring(r) + std::to_wstring(c - 1) : L"");
        }
    // Tiles are 100 x 100 from (0, 0) eastwards and southwards: this outline
    // lies inside (1, 1) and touches nothing else.
    select(outline(10, -90, 50, -10));
    // Answers the confirmation box. Any other answer leaves the map unchanged, as
    // RefusedWithLargeTilesOrWithoutYes shows.
    ui.answer = plat::ui::IDYES;
    ASSERT_TRUE(DestroySomeAtlasPages());

    ASSERT_EQ(objectsOf(L"SousTypeD").size(), 1u);
    EXPECT_EQ(objectsOf(L"SousTypeD")[0], g[1][1]);
    ASSERT_EQ(objectsOf(L"SousTypeB").size(), 1u);
    EXPECT_EQ(field(objectsOf(L"SousTypeB")[0], L"ChampBNumTuile"), L"11");
    // Every neighbour of (1, 1) was deleted, so all four of its lists end empty.
    EXPECT_EQ(sides(g[1][1]), L"||||");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"Voulez-vous vraiment supprimer les pages non concernées ?");
    EXPECT_EQ(ui.boxes[0].caption, L"ATLAS");
}

TEST_F(OutsideSelectionTest, NothingSelectedDeletesEverySmallTile) {
    // Without any selection, no tile is concerned, so all small tiles go with their bands and
    // cells.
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
    // With a large tile even a yes deletes nothing and shows a second box. A no stops after the
    // confirmation box. The command still returns true in both cases.
    for (const Case& c : {Case{true, plat::ui::IDYES, 2}, Case{false, plat::ui::IDNO, 1}}) {
        restart();
        // Cleared for each case, so the box count is checked per case.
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
