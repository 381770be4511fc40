// Large tiles on small hand-checked grids: the rectangle with its bands and
// cells, command 1306 from a selection and the whole-atlas concatenation of
// command 1307. Format T (200 x 300 mm, band 10 mm) at 1/10000 on a decimetre
// map: a small page nets W = 17 000 by H = 25 000, 4 x 5 cells of 4 200 by
// 5 000, overlaps oh = 1 000 and ov = 2 000 (see GenerationTest).
#include "tests/addon/generation/GenerationFixture.h"

#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/res/LargeTileDialogTemplates.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/LargeTile.h"
#include "addon/tiles/LargeTileBatch.h"
#include "addon/tiles/LargeTileFromSelection.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using plat::ui::DialogAction;

const std::wstring kLetters[] = {L"A", L"B", L"C", L"D", L"E"};
const std::wstring kAbort = L"\n\nLa procédure en cours va être abandonnée !";

class LargeTileTest : public GenerationFixture {
protected:
    // A 5 x 5 grid of small pages numbered from `first` (row, column):
    // page (r, c) (1-based) is the rectangle x c-1..c x 17 000, y 100 000 -
    // r x 25 000 .. + 25 000.
    void grid5x5(int first = 10) {
        atlas.PremiereColonne = atlas.PremiereLigne = first;
        generate(0, 0, 68000, 100000);
        SetCurrentMap(map, atlas.NomAtlas);
    }
    std::wstring pageNumber(int row, int column, int first = 10) const {
        return std::to_wstring(first + row - 1) + std::to_wstring(first + column - 1);
    }
    std::vector<XGOOBJECT*> largeTiles() const { return objectsOf(L"SousTypeGD"); }
    XGOOBJECT* largeTile(const std::wstring& number) const {
        for (XGOOBJECT* o : largeTiles())
            if (field(o, L"ChampGDNumPage") == number) return o;
        return nullptr;
    }
    XGORECT box(XGOOBJECT* o) const {
        XGORECT r{};
        XgoGetObjectBox(map, o, &r.x1, &r.y1, &r.x2, &r.y2);
        return r;
    }
    bool shown(XGOOBJECT* o) const { return XgoHostGetObjectVisible(map, o) == 1; }
    void select(std::initializer_list<XGOOBJECT*> objects) {
        for (XGOOBJECT* o : objects)
            XgoHostSelectObject(map, o, 1);
    }
    // Command 1306 with the number typed in dialog 185, the user answering
    // the final box (if any) with OK and its expected text.
    void fromSelection(const std::wstring& number, const std::wstring& expectedBox = {}) {
        testsupport::ScopedScriptedUser user;
        user.queue(DialogAction::type(IDC_NUM_GRANDE_TUILE, number));
        user.queue(DialogAction::ok());
        if (!expectedBox.empty()) user.answerMessageBox(plat::ui::IDOK, expectedBox);
        CreateLargeTileFromSelection();
        EXPECT_EQ(user.pending(), 0u);
        EXPECT_FALSE(user.failure().has_value()) << plat::toUtf8(user.failure().value_or(L""));
    }
    // How many pieces of subtype `setting` carry the owner number `number`.
    size_t piecesOf(const wchar_t* setting, const wchar_t* numberSetting, const std::wstring& number) const {
        size_t n = 0;
        for (XGOOBJECT* o : objectsOf(setting))
            n += field(o, numberSetting) == number;
        return n;
    }
};

// ---- shared helpers ----------------------------------------------------------------

TEST_F(LargeTileTest, NamesFromThePattern) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* field;  // expected field of the pattern
        const wchar_t* value;
        const wchar_t* name;
    };
    for (const Case& c : {Case{L"GD_%NumPage%", L"NumPage", L"1010", L"GD_1010"},
                          Case{L"%NumPage%-%NumPage%x", L"NumPage", L"7", L"7-7x"},
                          Case{L"P%Nom%", L"Nom", L"", L"GD_1010"},  // empty value
                          Case{L"sans champ", L"", L"v", L"GD_1010"}, Case{L"un % seul", L"", L"v", L"GD_1010"},
                          Case{L"", L"", L"", L"GD_1010"}}) {
        EXPECT_EQ(PatternField(c.pattern), c.field) << c.pattern;
        EXPECT_EQ(LargeTileName(c.pattern, PatternField(c.pattern), c.value, L"1010"), c.name) << c.pattern;
    }
}

// ---- rectangle, bands and cells ------------------------------------------------------

// N = 2: cells 2 x 42 mm = 8 400 by 2 x 50 mm = 10 000, band t = 2 000,
// north pieces 2 x 17 000 div 4 = 8 500 wide, west pieces 2 x 25 000 div 5
// = 10 000 high; north dy = t + 2 ov = 6 000, west dx = -t - 2 oh = -4 000.
TEST_F(LargeTileTest, BandsAndCellsAreThoseOfASmallPageTakenNTimes) {
    grid5x5();
    const short gd = subtypeNo(atlas.NomAtlas, L"SousTypeGD");
    XGOOBJECT* tile = atlas.GEN_CreerGrandeTuile(0, 100000, 50000, 34000, typeNo(), gd);
    ASSERT_NE(tile, nullptr);
    LargeTileFields f;
    f.atlasName = atlas.NomAtlas;
    f.number = L"5000";
    f.row = f.column = 1;
    f.side = 2;
    ASSERT_TRUE(WriteLargeTileFields(map, tile, f));
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiNO"), L"000000");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiNE"), L"000003");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSO"), L"003000");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSE"), L"003003");
    EXPECT_EQ(field(tile, L"ChampGDRapport"), L"2");
    ASSERT_TRUE(atlas.GEN_CreerBandeauxEtCarreauxGD(tile, box(tile), 2));

    std::vector<Piece> expectedBands, expectedCells;
    for (int c = 0; c < 4; ++c)
        expectedBands.push_back({c * 8500, 104000, c * 8500 + 8500, 106000, std::to_wstring(c + 1)});
    for (int r = 0; r < 5; ++r)
        expectedBands.push_back({-4000, 90000 - r * 10000, -2000, 100000 - r * 10000, kLetters[r]});
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 5; ++r)
            expectedCells.push_back({c * 8400, 90000 - r * 10000, c * 8400 + 8400, 100000 - r * 10000,
                                     kLetters[r] + std::to_wstring(c + 1)});
    EXPECT_EQ(pieces(L"SousTypeBGD", L"ChampBGDNumBordure", L"ChampBGDNumTuile", L"5000"), sorted(expectedBands));
    EXPECT_EQ(pieces(L"SousTypeCGD", L"ChampCGDNumCarro", L"ChampCGDNumTuile", L"5000"), sorted(expectedCells));
    // Every piece carries the large tile's key.
    for (const wchar_t* s : {L"SousTypeBGD", L"SousTypeCGD"})
        for (XGOOBJECT* o : objectsOf(s))
            EXPECT_EQ(field(o, s == std::wstring(L"SousTypeBGD") ? L"ChampBGDIndentInterne" : L"ChampCGDIndentInterne"),
                      L"000000;003003");
}

// The B tile of an oriented portrait spread carries its west band on its
// east side, outside its cells.
TEST_F(LargeTileTest, TheBTileOfAPortraitSpreadHasItsBandOnTheEast) {
    atlas.AtlasOriente = true;
    atlas.SensNumerotation = NumberingDirection::Ouest;
    grid5x5();
    const short gd = subtypeNo(atlas.NomAtlas, L"SousTypeGD");
    for (const wchar_t* number : {L"5000A", L"5000B"}) {
        XGOOBJECT* tile = atlas.GEN_CreerGrandeTuile(0, 100000, 50000, 34000, typeNo(), gd);
        LargeTileFields f;
        f.atlasName = atlas.NomAtlas;
        f.number = number;
        f.row = f.column = 1;
        f.side = 2;
        ASSERT_TRUE(WriteLargeTileFields(map, tile, f));
        ASSERT_TRUE(atlas.GEN_CreerBandeauxEtCarreauxGD(tile, box(tile), 2));
        const auto bands = pieces(L"SousTypeBGD", L"ChampBGDNumBordure", L"ChampBGDNumTuile", number);
        const auto cells = pieces(L"SousTypeCGD", L"ChampCGDNumCarro", L"ChampCGDNumTuile", number);
        int32_t cellsEast = INT32_MIN;
        for (const Piece& c : cells)
            cellsEast = std::max(cellsEast, c.x2);
        size_t west = 0, east = 0;
        for (const Piece& b : bands) {
            west += b.x2 <= 0;
            east += b.x1 >= cellsEast;
        }
        const bool isB = std::wstring(number).back() == L'B';
        EXPECT_EQ(west, isB ? 0u : 5u) << number;
        EXPECT_EQ(east, isB ? 5u : 0u) << number;
    }
}

// A damaged parameter object (no cells) is refused with the coherence
// message instead of dividing by zero, by both commands.
TEST_F(LargeTileTest, AnAtlasWithoutCellsIsRefused) {
    grid5x5();
    std::wstring nameField;
    GetTypesSettingPair(L"ChampPNomAtlas", &nameField, nullptr);
    XGOOBJECT* p = objectsOf(L"SousTypeP").front();
    SetObjectField(map, p, L"ChampPCarroX", L"0");

    ConcatenateAtlasTiles(2);
    EXPECT_TRUE(largeTiles().empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, atlas.m_msgCoherence);
    EXPECT_EQ(field(page(L"1010"), L"ChampDIsInvisible"), L"Visible");

    ui.boxes.clear();
    select({page(L"1010"), page(L"1011")});
    fromSelection(L"5000", atlas.m_msgCoherence);
    EXPECT_TRUE(largeTiles().empty());
    EXPECT_EQ(field(page(L"1010"), L"ChampDGrandeTuileAssocie"), L"");
}

// ---- command 1306 ----------------------------------------------------------------

// Two tiles of one row, three columns apart: N = 4. The square of rows and
// columns 1-4 is associated, only the two selected tiles are hidden.
TEST_F(LargeTileTest, SelectionMakesTheSquareThatCoversIt) {
    grid5x5();
    select({page(L"1010"), page(L"1013")});
    fromSelection(L"5000");

    XGOOBJECT* tile = largeTile(L"5000");
    ASSERT_NE(tile, nullptr);
    const XGORECT b = box(tile);
    EXPECT_EQ(std::vector<int32_t>({b.x1, b.y1, b.x2, b.y2}), std::vector<int32_t>({0, 0, 68000, 100000}));
    EXPECT_EQ(field(tile, L"ChampGDRapport"), L"4");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiNO"), L"000000");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSE"), L"005005");
    EXPECT_EQ(field(tile, L"ChampGDNomAtlas"), atlas.NomAtlas);
    EXPECT_EQ(field(tile, L"ChampGDPageEst"), L"1014;1114;1214;1314");
    EXPECT_EQ(field(tile, L"ChampGDPageSud"), L"1410;1411;1412;1413");
    EXPECT_EQ(field(tile, L"ChampGDPageNord"), L"");
    EXPECT_EQ(field(tile, L"ChampGDPageOuest"), L"");

    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) {
            XGOOBJECT* p = page(pageNumber(r, c));
            const bool inside = r <= 4 && c <= 4;
            const bool selected = r == 1 && (c == 1 || c == 4);
            EXPECT_EQ(field(p, L"ChampDGrandeTuileAssocie"), inside ? L"5000" : L"") << r << c;
            EXPECT_EQ(field(p, L"ChampDIsInvisible"), selected ? L"Invisible" : L"Visible") << r << c;
            EXPECT_EQ(shown(p), !selected) << r << c;
        }
    for (XGOOBJECT* o : objectsOf(L"SousTypeB"))
        EXPECT_EQ(shown(o), field(o, L"ChampBNumTuile") != L"1010" && field(o, L"ChampBNumTuile") != L"1013");
    EXPECT_EQ(piecesOf(L"SousTypeCGD", L"ChampCGDNumTuile", L"5000"), 20u);
    EXPECT_EQ(piecesOf(L"SousTypeBGD", L"ChampBGDNumTuile", L"5000"), 9u);
    EXPECT_EQ(XgoGetSelectionCount(map), 0);

    // The absorption update: a hidden neighbour gives way to the large tile
    // (or to nothing inside it), a visible one is followed by it.
    EXPECT_EQ(field(page(L"1014"), L"ChampDPageOuest"), L"5000");
    EXPECT_EQ(field(page(L"1410"), L"ChampDPageNord"), L"1310;5000");
    EXPECT_EQ(field(page(L"1011"), L"ChampDPageOuest"), L"");
    EXPECT_EQ(field(page(L"1011"), L"ChampDPageEst"), L"1012");
}

TEST_F(LargeTileTest, NumberDialogRefusesTakenEmptyShortAndListNumbers) {
    grid5x5();
    select({page(L"1010"), page(L"1011")});
    testsupport::ScopedScriptedUser user;
    const std::pair<const wchar_t*, const wchar_t*> refused[] = {
        {L"1011", L"Le numéro de page existe déjà dans l'atlas."},
        {L"", L"Veuillez saisir un numéro de page."},
        {L"123", L"Veuillez saisir un numéro de page correct (au minimum 4 digits)."},
        {L"50;1", L"Veuillez saisir un numéro de page correct (au minimum 4 digits)."},
    };
    for (const auto& [typed, box] : refused) {
        user.queue(DialogAction::type(IDC_NUM_GRANDE_TUILE, typed));
        user.queue(DialogAction::ok());
        user.answerMessageBox(plat::ui::IDOK, box);
    }
    user.queue(DialogAction::type(IDC_NUM_GRANDE_TUILE, L"ABCD"));  // only the length counts
    user.queue(DialogAction::ok());
    CreateLargeTileFromSelection();
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_FALSE(user.failure().has_value()) << plat::toUtf8(user.failure().value_or(L""));
    EXPECT_NE(largeTile(L"ABCD"), nullptr);
}

// Selections refused before anything changes.
TEST_F(LargeTileTest, SelectionsThatAreNotSmallTilesAreRefused) {
    grid5x5();
    // An object of another type whose subtype has the D subtype's number.
    const short d = subtypeNo(atlas.NomAtlas, L"SousTypeD");
    short otherType = 0, otherSubtype = 0;
    for (int i = 0; i < 16 && otherSubtype != d; ++i)
        std::tie(otherType, otherSubtype) =
            testsupport::createSubtype(map, L"Autre", (L"S" + std::to_wstring(i)).c_str(), XGO_KIND_SURFACE);
    ASSERT_EQ(otherSubtype, d);
    ASSERT_NE(otherType, typeNo());
    const int32_t moves[] = {10, 0, 0, -10, -10, 0, 0, 10};
    XGOOBJECT* foreign = XgoCreateObject(map, otherType, otherSubtype, 0, 0, 4, moves);
    XGOOBJECT* band = objectsOf(L"SousTypeB").front();

    const std::wstring notSmall = L"La sélection ne contient pas que des petites tuiles.";
    struct Case {
        std::vector<XGOOBJECT*> selection;
        std::wstring box;
        bool asksNumber;
    };
    const Case cases[] = {
        {{page(L"1010")}, L"La sélection doit contenir au moins 2 tuiles.", false},
        {{page(L"1010"), band}, notSmall, true},
        {{page(L"1010"), foreign}, notSmall, true},
    };
    for (const Case& c : cases) {
        XgoClearSelection(map);
        for (XGOOBJECT* o : c.selection)
            XgoHostSelectObject(map, o, 1);
        if (c.asksNumber) {
            fromSelection(L"5000", c.box);
        } else {
            testsupport::ScopedScriptedUser user;
            user.answerMessageBox(plat::ui::IDOK, c.box);
            CreateLargeTileFromSelection();
            EXPECT_EQ(user.pending(), 0u);
        }
        EXPECT_TRUE(largeTiles().empty()) << plat::toUtf8(c.box);
        EXPECT_EQ(field(page(L"1010"), L"ChampDGrandeTuileAssocie"), L"");
    }
}

// A square holding a tile of another large tile is refused, even when that
// tile is not selected; nothing is written.
TEST_F(LargeTileTest, OverlappingAnotherLargeTileIsRefused) {
    grid5x5();
    select({page(L"1212"), page(L"1313")});
    fromSelection(L"5000");
    XgoClearSelection(map);
    select({page(L"1111"), page(L"1112")});  // square rows and columns 2-3: holds 1212
    fromSelection(L"6000",
                  L"La grande tuile en cours de création va se superposer à une autre grande tuile.\nCréation "
                  L"impossible." +
                      kAbort);
    EXPECT_EQ(largeTiles().size(), 1u);
    EXPECT_EQ(field(page(L"1111"), L"ChampDGrandeTuileAssocie"), L"");
    EXPECT_EQ(field(page(L"1111"), L"ChampDIsInvisible"), L"Visible");
}

// A large tile the host cannot create (its square passes the coordinate
// range) is reported; no tile is associated, so a retry gets the same
// report, not the overlap refusal.
TEST_F(LargeTileTest, ALargeTileThatCannotBeMadeLeavesNoAssociation) {
    ASSERT_TRUE(atlas.CRE_GenererStructure());
    ASSERT_TRUE(atlas.CreateAtlasPObject());
    SetCurrentMap(map, atlas.NomAtlas);
    const int32_t top = INT32_MIN + 2000;
    auto small = [&](int row, int column) {
        return createSquare(atlas.NomAtlas, L"SousTypeD", (column - 1) * 1000, top - (row - 1) * 1000, 1000,
                            {{L"ChampDNumPage", pageNumber(row, column)},
                             {L"ChampDIndentInterne", FormatGridIndex(row, column)},
                             {L"ChampDIsInvisible", L"Visible"}});
    };
    XGOOBJECT* a = small(1, 1);
    XGOOBJECT* b = small(1, 4);  // N = 4: the square reaches 4 000 below the top
    XGOOBJECT* c = small(2, 2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        XgoClearSelection(map);
        select({a, b});
        fromSelection(L"5000", L"La grande tuile n'a pu être créée." + kAbort);
        EXPECT_TRUE(largeTiles().empty());
        for (XGOOBJECT* o : {a, b, c}) {
            EXPECT_EQ(field(o, L"ChampDGrandeTuileAssocie"), L"");
            EXPECT_EQ(field(o, L"ChampDIsInvisible"), L"Visible");
        }
    }
}

// Side lists hold whole numbers: a ring tile of large tile 1010 is listed
// after one of large tile 10100.
TEST_F(LargeTileTest, RingAssociationsAreComparedAsWholeNumbers) {
    grid5x5(20);
    SetObjectField(map, page(L"2022"), L"ChampDGrandeTuileAssocie", L"10100");
    SetObjectField(map, page(L"2122"), L"ChampDGrandeTuileAssocie", L"1010");
    SetObjectField(map, page(L"2222"), L"ChampDGrandeTuileAssocie", L"10100");
    select({page(L"2020"), page(L"2121")});
    fromSelection(L"5000");
    XGOOBJECT* tile = largeTile(L"5000");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(field(tile, L"ChampGDPageEst"), L"10100;2022;1010;2122");
    EXPECT_EQ(field(tile, L"ChampGDPageSud"), L"2220;2221");
}

// Grid indexes hold three digits: a square whose ring would pass row or
// column 999 is refused before anything is written; one that ends on 999
// is made.
TEST_F(LargeTileTest, RingsPastRowOrColumn999AreRefused) {
    ASSERT_TRUE(atlas.CRE_GenererStructure());
    ASSERT_TRUE(atlas.CreateAtlasPObject());
    SetCurrentMap(map, atlas.NomAtlas);
    auto small = [&](int row, int column) {
        return createSquare(atlas.NomAtlas, L"SousTypeD", (column - 1) * 1000, -(row - 1) * 1000, 1000,
                            {{L"ChampDNumPage", L"P" + FormatGridIndex(row, column)},
                             {L"ChampDIndentInterne", FormatGridIndex(row, column)},
                             {L"ChampDIsInvisible", L"Visible"}});
    };
    const std::wstring refused =
        L"La grande tuile en cours de création dépasserait la ligne ou la colonne 999 de la grille des tuiles.\n"
        L"Création impossible." +
        kAbort;
    struct Case {
        int r1, c1, r2, c2;
        const wchar_t* number;
        std::wstring box;
        const wchar_t* se;  // of the large tile made, if any
    };
    const Case cases[] = {
        {998, 1, 999, 1, L"5000", refused, nullptr},
        {1, 998, 1, 999, L"5001", refused, nullptr},
        {997, 10, 998, 10, L"5002", L"", L"999012"},
    };
    for (const Case& c : cases) {
        XGOOBJECT* a = small(c.r1, c.c1);
        XGOOBJECT* b = small(c.r2, c.c2);
        XgoClearSelection(map);
        select({a, b});
        fromSelection(c.number, c.box);
        XGOOBJECT* tile = largeTile(c.number);
        EXPECT_EQ(tile != nullptr, c.se != nullptr) << c.number;
        if (tile) {
            EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSE"), c.se);
        }
        for (XGOOBJECT* o : {a, b})
            EXPECT_EQ(field(o, L"ChampDGrandeTuileAssocie"), tile ? c.number : L"") << c.number;
    }
    EXPECT_EQ(largeTiles().size(), 1u);
}

// ---- command 1307 ----------------------------------------------------------------

// 5 x 5 small tiles, K = 2: nine large tiles; those of the last block row
// and column reach one small tile past the grid.
TEST_F(LargeTileTest, BatchFiveByFiveWithRatioTwo) {
    grid5x5();
    ConcatenateAtlasTiles(2);
    ASSERT_EQ(largeTiles().size(), 9u);
    for (int br = 0; br < 3; ++br)
        for (int bc = 0; bc < 3; ++bc) {
            const int r = 2 * br + 1, c = 2 * bc + 1;
            XGOOBJECT* tile = largeTile(L"GD_" + pageNumber(r, c));
            ASSERT_NE(tile, nullptr) << r << c;
            const XGORECT b = box(tile);
            EXPECT_EQ(std::vector<int32_t>({b.x1, b.y1, b.x2, b.y2}),
                      std::vector<int32_t>({34000 * bc, 50000 - 50000 * br, 34000 * bc + 34000, 100000 - 50000 * br}));
            EXPECT_EQ(field(tile, L"ChampGDRapport"), L"2");
            EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiNO"), FormatGridIndex(r - 1, c - 1));
            EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiNE"), FormatGridIndex(r - 1, c + 2));
            EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSO"), FormatGridIndex(r + 2, c - 1));
            EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSE"), FormatGridIndex(r + 2, c + 2));
            EXPECT_EQ(piecesOf(L"SousTypeCGD", L"ChampCGDNumTuile", L"GD_" + pageNumber(r, c)), 20u);
        }
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) {
            XGOOBJECT* p = page(pageNumber(r, c));
            EXPECT_EQ(field(p, L"ChampDIsInvisible"), L"Invisible");
            EXPECT_FALSE(shown(p));
            // Each small tile lies strictly inside the large tile of its block.
            EXPECT_EQ(field(p, L"ChampDGrandeTuileAssocie"),
                      L"GD_" + pageNumber((r - 1) / 2 * 2 + 1, (c - 1) / 2 * 2 + 1));
        }
    // Side lists name the new large tiles only, facing side by side.
    struct Sides {
        const wchar_t* tile;
        const wchar_t *nord, *sud, *ouest, *est;
    };
    for (const Sides& e : {Sides{L"GD_1010", L"", L"GD_1210", L"", L"GD_1012"},
                           Sides{L"GD_1212", L"GD_1012", L"GD_1412", L"GD_1210", L"GD_1214"},
                           Sides{L"GD_1414", L"GD_1214", L"", L"GD_1412", L""}}) {
        XGOOBJECT* tile = largeTile(e.tile);
        EXPECT_EQ(field(tile, L"ChampGDPageNord"), e.nord) << e.tile;
        EXPECT_EQ(field(tile, L"ChampGDPageSud"), e.sud) << e.tile;
        EXPECT_EQ(field(tile, L"ChampGDPageOuest"), e.ouest) << e.tile;
        EXPECT_EQ(field(tile, L"ChampGDPageEst"), e.est) << e.tile;
    }
    for (const wchar_t* s : {L"SousTypeB", L"SousTypeC"})
        for (XGOOBJECT* o : objectsOf(s))
            EXPECT_FALSE(shown(o));
}

TEST_F(LargeTileTest, BatchRatioIsCappedAtTheGrid) {
    grid5x5();
    ConcatenateAtlasTiles(1000000);
    ASSERT_EQ(largeTiles().size(), 1u);
    XGOOBJECT* tile = largeTiles().front();
    EXPECT_EQ(field(tile, L"ChampGDRapport"), L"5");
    EXPECT_EQ(field(tile, L"ChampGDIndentRenvoiSE"), L"006006");
    const XGORECT b = box(tile);
    EXPECT_EQ(std::vector<int32_t>({b.x1, b.y1, b.x2, b.y2}), std::vector<int32_t>({0, -25000, 85000, 100000}));
}

// The last block row of a grid 999 rows high would have its ring on row
// 1 001: the batch is refused before any change.
TEST_F(LargeTileTest, BatchRefusesRingsPastRow999) {
    ASSERT_TRUE(atlas.CRE_GenererStructure());
    ASSERT_TRUE(atlas.CreateAtlasPObject());
    SetCurrentMap(map, atlas.NomAtlas);
    std::vector<XGOOBJECT*> tiles;
    for (int row = 997; row <= 999; ++row)
        for (int column = 1; column <= 2; ++column)
            tiles.push_back(createSquare(atlas.NomAtlas, L"SousTypeD", (column - 1) * 17000, -(row - 1) * 25000, 1000,
                                         {{L"ChampDNumPage", FormatGridIndex(row, column)},
                                          {L"ChampDIndentInterne", FormatGridIndex(row, column)},
                                          {L"ChampDIsInvisible", L"Visible"}}));
    ui.boxes.clear();
    ConcatenateAtlasTiles(2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              L"La grande tuile GD_999001 dépasserait la ligne ou la colonne 999 de la grille des tuiles.\n"
              L"Concaténation impossible.");
    EXPECT_TRUE(largeTiles().empty());
    for (XGOOBJECT* t : tiles)
        EXPECT_EQ(field(t, L"ChampDIsInvisible"), L"Visible");
}

// A second run, or names that are already pages, are refused before any
// change.
TEST_F(LargeTileTest, BatchRefusesExistingLargeTilesAndNames) {
    struct Case {
        const wchar_t* pattern;
        bool runBefore;
        const wchar_t* box;
        size_t largeTiles;
    };
    const Case cases[] = {
        {L"GD_%NumPage%", true, L"L'atlas contient déjà des grandes tuiles.\nConcaténation impossible.", 9},
        {L"%NumPage%", false, L"La grande tuile 1010 existe déjà dans l'atlas.\nConcaténation impossible.", 0},
        // Every block would be named after the atlas.
        {L"X%NomAtlas%", false, L"La grande tuile XEssai existe déjà dans l'atlas.\nConcaténation impossible.", 0},
    };
    for (const Case& c : cases) {
        restart();
        reg.set(L"", L"NomGrandeTuile", c.pattern);
        grid5x5();
        if (c.runBefore) ConcatenateAtlasTiles(2);
        SetObjectField(map, page(L"1414"), L"ChampDIsInvisible", L"Visible");
        ui.boxes.clear();
        ConcatenateAtlasTiles(2);
        ASSERT_EQ(ui.boxes.size(), 1u) << c.pattern;
        EXPECT_EQ(ui.boxes[0].text, c.box);
        EXPECT_EQ(largeTiles().size(), c.largeTiles) << c.pattern;
        EXPECT_EQ(field(page(L"1414"), L"ChampDIsInvisible"), L"Visible") << c.pattern;
    }
}

// A block whose first small tile is missing gets no large tile: its other
// small tiles stay in view, with their bands and cells.
TEST_F(LargeTileTest, BatchKeepsTheTilesOfABlockWithoutLargeTileInView) {
    grid5x5();
    XgoDeleteObject(map, page(L"1212"));
    ConcatenateAtlasTiles(2);
    EXPECT_EQ(largeTiles().size(), 8u);
    const std::set<std::wstring> hole = {L"1213", L"1312", L"1313"};
    for (XGOOBJECT* p : objectsOf(L"SousTypeD")) {
        const bool inHole = hole.count(field(p, L"ChampDNumPage")) > 0;
        EXPECT_EQ(field(p, L"ChampDIsInvisible"), inHole ? L"Visible" : L"Invisible");
        EXPECT_EQ(shown(p), inHole);
    }
    for (XGOOBJECT* o : objectsOf(L"SousTypeC"))
        EXPECT_EQ(shown(o), hole.count(field(o, L"ChampCNumTuile")) > 0 || field(o, L"ChampCNumTuile") == L"1212");
}

// In an oriented portrait atlas and an even K, the letter of a large tile
// started in an odd block column is swapped (1011A -> 1011B); K = 3 swaps
// nothing.
TEST_F(LargeTileTest, BatchSwapsTheSpreadLetterForEvenRatios) {
    for (int k : {2, 3}) {
        restart();
        atlas.AtlasOriente = true;
        atlas.SensNumerotation = NumberingDirection::Ouest;
        atlas.PremiereColonne = atlas.PremiereLigne = 10;
        generate(0, 0, 120000, 100000);
        SetCurrentMap(map, atlas.NomAtlas);
        ConcatenateAtlasTiles(k);
        std::set<std::wstring> names;
        for (XGOOBJECT* o : largeTiles())
            names.insert(field(o, L"ChampGDNumPage"));
        // K = 2: column 3 starts with small tile 1011A; K = 3: column 4 with 1011B.
        EXPECT_TRUE(names.count(L"GD_1010A")) << k;
        EXPECT_TRUE(names.count(L"GD_1011B")) << k;
        EXPECT_FALSE(names.count(L"GD_1011A")) << k;
    }
}

TEST_F(LargeTileTest, BatchDialogAsksARatioOfAtLeastTwo) {
    grid5x5();
    testsupport::ScopedScriptedUser user;
    user.queue(DialogAction::type(IDC_CONCAT_RAPPORT, L"1"));
    user.queue(DialogAction::ok());
    user.answerMessageBox(plat::ui::IDOK,
                          L"Le rapport entre les petites tuiles et les grandes tuiles doit être supérieur ou égal à 2");
    user.queue(DialogAction::cancel());  // K = 1 stays: nothing is made
    ConcatenateTilesCommand();
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_TRUE(largeTiles().empty());

    user.queue(DialogAction::ok());  // the proposed 2
    ConcatenateTilesCommand();
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_FALSE(user.failure().has_value()) << plat::toUtf8(user.failure().value_or(L""));
    EXPECT_EQ(largeTiles().size(), 9u);
}

}  // namespace
