// Pages, bands and cells created in a real host map, against positions
// worked out by hand. Format T (200 x 300 mm, band 10 mm) at 1/10000 on a
// decimetre map: 1 mm of paper is 100 dm, the band t = 1 000 dm, the
// overlaps oh = 1 000 dm (100 m) and ov = 2 000 dm (200 m).
#include "tests/addon/generation/GenerationFixture.h"

#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include "xgo/session/Services.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kLetters[] = {L"A", L"B", L"C", L"D", L"E"};

class GenerationTest : public GenerationFixture {};

// Non-oriented portrait, bands north and west: W = 20 000 - 2 000 - 1 000 =
// 17 000, H = 30 000 - 4 000 - 1 000 = 25 000. Cells 4 x 5: paper 170 mm div
// 4 = 42 mm -> 4 200 dm wide, 250 div 5 = 50 mm -> 5 000 dm high; north
// pieces 17 000 div 4 = 4 250 wide.
TEST_F(GenerationTest, NormalPageBandsAndCellsWithTheBandOutsideAndInsideTheOverlap) {
    struct Case {
        bool outside;
        int32_t northBottom;  // yTop + north dy - t
        int32_t westLeft;     // x0 + west dx
    };
    // Outside: north dy = t + ov = 3 000, west dx = -t - oh = -2 000.
    // Inside: the overlaps lose t: north dy = 1 000 + 1 000, west dx = -1 000 - 0.
    for (const Case& c : {Case{true, 102000, -2000}, Case{false, 101000, -1000}}) {
        restart();
        // The atlas's own band position decides; the add-on's current one is
        // only the default of a new atlas.
        atlas.BandeauExterieurDebord = c.outside;
        SetCurrentBandPosition(!c.outside);
        generate(0, 100000, 0, 100000);

        std::vector<Piece> expectedBands, expectedCells;
        for (int col = 0; col < 4; ++col)
            expectedBands.push_back(
                {col * 4250, c.northBottom, col * 4250 + 4250, c.northBottom + 1000, std::to_wstring(col + 1)});
        for (int r = 0; r < 5; ++r)
            expectedBands.push_back({c.westLeft, 95000 - r * 5000, c.westLeft + 1000, 100000 - r * 5000, kLetters[r]});
        for (int col = 0; col < 4; ++col)
            for (int r = 0; r < 5; ++r)
                expectedCells.push_back({col * 4200, 95000 - r * 5000, col * 4200 + 4200, 100000 - r * 5000,
                                         kLetters[r] + std::to_wstring(col + 1)});
        EXPECT_EQ(bands(L"1010"), sorted(expectedBands)) << "outside " << c.outside;
        EXPECT_EQ(cells(L"1010"), sorted(expectedCells)) << "outside " << c.outside;

        // Every piece carries the page's number and internal index.
        for (XGOOBJECT* o : objectsOf(L"SousTypeB"))
            EXPECT_EQ(field(o, L"ChampBIndentInterne"), L"001001");
        for (XGOOBJECT* o : objectsOf(L"SousTypeC"))
            EXPECT_EQ(field(o, L"ChampCIndentInterne"), L"001001");
    }
}

// All four bands: W = 16 000, H = 24 000; cells 160 div 4 = 40 mm (4 000 dm)
// by 240 div 5 = 48 mm (4 800 dm). East dx = 4 000 + 1 000, south dy =
// -4 800 - 2 000.
TEST_F(GenerationTest, NormalSouthAndEastBands) {
    atlas.BandeauOnSud = atlas.BandeauOnEst = true;
    generate(0, 100000, 0, 100000);
    std::vector<Piece> south, east;
    for (const Piece& p : bands()) {
        if (p.y2 <= 74000)
            south.push_back(p);
        else if (p.x1 >= 17000)
            east.push_back(p);
    }
    std::vector<Piece> expectedSouth, expectedEast;
    for (int col = 0; col < 4; ++col)  // y = 100 000 - 6 800 - 4 x 4 800
        expectedSouth.push_back({col * 4000, 73000, col * 4000 + 4000, 74000, std::to_wstring(col + 1)});
    for (int r = 0; r < 5; ++r)  // x = 5 000 + 3 x 4 000
        expectedEast.push_back({17000, 95200 - r * 4800, 18000, 100000 - r * 4800, kLetters[r]});
    EXPECT_EQ(south, sorted(expectedSouth));
    EXPECT_EQ(east, sorted(expectedEast));
    EXPECT_EQ(bands().size(), 18u);
}

// Oriented landscape, "Nord": sheet 30 000 x 20 000; W = 30 000 - 2 000 -
// 1 000 = 27 000, H = 20 000 - 2 000 - 1 000 = 17 000. Cells 3 x 2: 270 div 3
// = 90 mm, 170 div 2 = 85 mm. Two rows of pages: 1010A on top of 1010B.
TEST_F(GenerationTest, LandscapeSpreadPutsTheBPageNorthBandOnItsSouthEdge) {
    struct Case {
        bool outside;
        int32_t aNorthBottom, bNorthBottom, westLeft;
    };
    // Outside: A north dy = t + ov = 3 000; B north dy = -H - ov = -19 000;
    // west dx = -t - ov = -3 000. Inside: ov = 1 000.
    for (const Case& c : {Case{true, 102000, 63000, -3000}, Case{false, 101000, 64000, -2000}}) {
        restart();
        atlas.BandeauExterieurDebord = c.outside;
        atlas.OrientAtlas = kOrientPaysage;
        atlas.AtlasOriente = true;
        atlas.SensNumerotation = NumberingDirection::Nord;
        atlas.CarroX = 3;
        atlas.CarroY = 2;
        generate(0, 80000, 1000, 100000);
        ASSERT_NE(page(L"1010A"), nullptr);
        ASSERT_NE(page(L"1010B"), nullptr);

        std::vector<Piece> a, b;
        for (int col = 0; col < 3; ++col) {
            a.push_back(
                {col * 9000, c.aNorthBottom, col * 9000 + 9000, c.aNorthBottom + 1000, std::to_wstring(col + 1)});
            b.push_back(
                {col * 9000, c.bNorthBottom, col * 9000 + 9000, c.bNorthBottom + 1000, std::to_wstring(col + 1)});
        }
        // B page (top at 83 000) letters its rows from the south.
        for (int r = 0; r < 2; ++r) {
            a.push_back({c.westLeft, 91500 - r * 8500, c.westLeft + 1000, 100000 - r * 8500, kLetters[r]});
            b.push_back({c.westLeft, 74500 - r * 8500, c.westLeft + 1000, 83000 - r * 8500, kLetters[1 - r]});
        }
        EXPECT_EQ(bands(L"1010A"), sorted(a)) << "outside " << c.outside;
        EXPECT_EQ(bands(L"1010B"), sorted(b)) << "outside " << c.outside;
        const auto bCells = cells(L"1010B");
        ASSERT_EQ(bCells.size(), 6u);
        EXPECT_NE(std::find(bCells.begin(), bCells.end(), Piece{0, 74500, 9000, 83000, L"B1"}), bCells.end());
    }
}

// Oriented portrait, "Ouest": W = 20 000 - 1 000 - 1 000 = 18 000, H = 30 000
// - 4 000 - 1 000 = 25 000. Cells 2 x 5: 180 div 2 = 90 mm, 250 div 5 = 50 mm.
// Two columns of pages: 1010A west of 1010B (x0 = 18 000).
TEST_F(GenerationTest, PortraitSpreadPutsTheBPageWestBandOnItsEastEdge) {
    struct Case {
        bool outside;
        int32_t northBottom, aWestLeft, bWestLeft;
    };
    // Outside: north dy = t + oh = 2 000, A west dx = -2 000, B west dx = W +
    // oh = 19 000. Inside: oh = 0.
    for (const Case& c : {Case{true, 101000, -2000, 37000}, Case{false, 100000, -1000, 36000}}) {
        restart();
        atlas.BandeauExterieurDebord = c.outside;
        atlas.AtlasOriente = true;
        atlas.SensNumerotation = NumberingDirection::Ouest;
        atlas.CarroX = 2;
        atlas.CarroY = 5;
        generate(0, 100000, 20000, 100000);

        std::vector<Piece> a, b;
        for (int col = 0; col < 2; ++col) {
            a.push_back({col * 9000, c.northBottom, col * 9000 + 9000, c.northBottom + 1000, std::to_wstring(col + 1)});
            // The B page numbers its columns from the east.
            b.push_back({18000 + col * 9000, c.northBottom, 27000 + col * 9000, c.northBottom + 1000,
                         std::to_wstring(2 - col)});
        }
        for (int r = 0; r < 5; ++r) {
            a.push_back({c.aWestLeft, 95000 - r * 5000, c.aWestLeft + 1000, 100000 - r * 5000, kLetters[r]});
            b.push_back({c.bWestLeft, 95000 - r * 5000, c.bWestLeft + 1000, 100000 - r * 5000, kLetters[r]});
        }
        EXPECT_EQ(bands(L"1010A"), sorted(a)) << "outside " << c.outside;
        EXPECT_EQ(bands(L"1010B"), sorted(b)) << "outside " << c.outside;
        const auto bCells = cells(L"1010B");
        EXPECT_NE(std::find(bCells.begin(), bCells.end(), Piece{18000, 95000, 27000, 100000, L"A2"}), bCells.end());
    }
}

TEST_F(GenerationTest, PageCountsForNarrowExtents) {
    // Columns = trunc(width / 17 000 + 1): a page exactly as wide as the
    // extent already needs a second column.
    const std::pair<int32_t, size_t> cases[] = {{0, 1}, {100, 1}, {16999, 1}, {17000, 2}};
    for (const auto& [width, columns] : cases) {
        restart();
        generate(5000, 50000, 5000 + width, 50000);
        const auto pages = objectsOf(L"SousTypeD");
        EXPECT_EQ(pages.size(), columns) << width;
        int32_t x1 = 0, y2 = 0;
        XgoGetObjectBox(map, pages.front(), &x1, nullptr, nullptr, &y2);
        EXPECT_EQ(x1, 5000);
        EXPECT_EQ(y2, 50000);
    }
}

TEST_F(GenerationTest, FiveByFourGridCornersNumbersAndNeighbours) {
    // Width 68 500 / 17 000 + 1 -> 5 columns; height 75 010 / 25 000 + 1 -> 4 rows.
    generate(1000, 124990, 69500, 200000);
    ASSERT_EQ(objectsOf(L"SousTypeD").size(), 20u);
    EXPECT_EQ(objectsOf(L"SousTypeC").size(), 20u * 20u);
    EXPECT_EQ(objectsOf(L"SousTypeB").size(), 20u * 9u);

    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 4; ++r) {
            const std::wstring number = std::to_wstring(10 + r) + std::to_wstring(10 + c);
            XGOOBJECT* p = page(number);
            ASSERT_NE(p, nullptr) << c << "," << r;
            Piece box{};
            XgoGetObjectBox(map, p, &box.x1, &box.y1, &box.x2, &box.y2);
            EXPECT_EQ(box.x1, 1000 + c * 17000);
            EXPECT_EQ(box.y2, 200000 - r * 25000);
            EXPECT_EQ(box.x2 - box.x1, 17000);
            EXPECT_EQ(box.y2 - box.y1, 25000);
            EXPECT_EQ(field(p, L"ChampDIsInvisible"), L"Visible");
            EXPECT_EQ(field(p, L"ChampDNomAtlas"), L"Essai");
            // Edge pages have no neighbour on their outer side.
            EXPECT_EQ(field(p, L"ChampDPageNord").empty(), r == 0);
            EXPECT_EQ(field(p, L"ChampDPageSud").empty(), r == 3);
            EXPECT_EQ(field(p, L"ChampDPageOuest").empty(), c == 0);
            EXPECT_EQ(field(p, L"ChampDPageEst").empty(), c == 4);
        }
    }
    XGOOBJECT* p = page(L"1312");
    EXPECT_EQ(field(p, L"ChampDIndentInterne"), L"004003");
    EXPECT_EQ(field(p, L"ChampDPageEst"), L"1313");
    EXPECT_EQ(field(p, L"ChampDPageOuest"), L"1311");
    EXPECT_EQ(field(p, L"ChampDPageNord"), L"1212");

    // The covered extent: SEX = 1 000 + 5 x 17 000, NOY = 200 000 - 4 x 25 000.
    XGOOBJECT* param = objectsOf(L"SousTypeP").front();
    EXPECT_EQ(field(param, L"ChampPNOX"), L"1000");
    EXPECT_EQ(field(param, L"ChampPSEY"), L"200000");
    EXPECT_EQ(field(param, L"ChampPSEX"), L"86000");
    EXPECT_EQ(field(param, L"ChampPNOY"), L"100000");
}

TEST_F(GenerationTest, BandsAndCellsOfAPageGivenByItsObject) {
    ASSERT_TRUE(atlas.CRE_GenererStructure());
    XGOOBJECT* p = createSquare(L"Essai", L"SousTypeD", 0, 100000, 17000,
                                {{L"ChampDNumPage", L"0505"}, {L"ChampDIndentInterne", L"002003"}});
    XGORECT box{};
    XgoGetObjectBox(map, p, &box.x1, &box.y1, &box.x2, &box.y2);
    ASSERT_TRUE(atlas.GEN_CreerBandeauxEtCarreaux(p, box, L"Tuile"));
    const auto c = cells(L"0505");
    ASSERT_EQ(c.size(), 20u);
    EXPECT_EQ(c.front(), (Piece{0, 75000, 4200, 80000, L"E1"}));
    EXPECT_EQ(bands(L"0505").size(), 9u);
    for (XGOOBJECT* o : objectsOf(L"SousTypeC"))
        EXPECT_EQ(field(o, L"ChampCIndentInterne"), L"002003");

    // Without the atlas's subtypes nothing is made.
    CATLAS other = atlas;
    other.NomAtlas = L"Absent";
    EXPECT_FALSE(other.GEN_CreerBandeauxEtCarreaux(p, box, L"Tuile"));
    EXPECT_EQ(ui.boxes.back().text,
              L"CATLAS::GEN_CreerBandeauxEtCarreaux\nErreur de la génération de la structure de l'Atlas");
    EXPECT_EQ(objectsOf(L"SousTypeC").size(), 20u);
}

TEST_F(GenerationTest, StatusTextsPerPageAndPerCell) {
    auto& activity = xgo::Services::current().activity();
    activity.statusTexts.clear();
    generate(0, 100000, 17000, 100000);  // two pages of 4 x 5 cells
    const auto& texts = activity.statusTexts;
    ASSERT_EQ(texts.size(), 2u * 21u);
    EXPECT_EQ(texts[0], L"Création de la tuile 1 sur 2");
    EXPECT_EQ(texts[1], L"Création de la tuile 1 sur 2 [génération des carreaux (colonne: 1 sur 4) (ligne: 1 sur 5)]");
    EXPECT_EQ(texts[20], L"Création de la tuile 1 sur 2 [génération des carreaux (colonne: 4 sur 4) (ligne: 5 sur 5)]");
    EXPECT_EQ(texts[21], L"Création de la tuile 2 sur 2");
    EXPECT_FALSE(xgo::Services::current().progress().open);
}

TEST_F(GenerationTest, ParameterObjectCarriesTheParameters) {
    atlas.MEPPag = L"Modèle pages";
    atlas.BandeauOnSud = true;
    ASSERT_TRUE(atlas.CRE_GenererStructure());
    ASSERT_TRUE(atlas.CreateAtlasPObject());
    CATLAS back;
    back.NomAtlas = L"Essai";
    back.Carte = map;
    back.GST_LireAtlas();
    EXPECT_EQ(back.Format.m_name, L"T");
    EXPECT_EQ(back.Echelle.m_denominator, 10000u);
    EXPECT_EQ(back.OrientAtlas, kOrientPortrait);
    EXPECT_EQ(back.Debord, 100);
    EXPECT_EQ(back.DebordV, 200);
    EXPECT_FALSE(back.AtlasOriente);
    EXPECT_EQ(back.CarroX, 4);
    EXPECT_EQ(back.CarroY, 5);
    EXPECT_EQ(back.MEPPag, L"Modèle pages");
    EXPECT_TRUE(back.BandeauOnNord && back.BandeauOnSud && back.BandeauOnOuest);
    EXPECT_FALSE(back.BandeauOnEst);
    EXPECT_TRUE(back.GST_IsAtlasValid());
}

TEST_F(GenerationTest, CreationSequenceActivatesReplacesAndOffersATestPage) {
    atlas.NOX = 0;
    atlas.NOY = 100000;
    atlas.SEX = 17000;
    atlas.SEY = 100000;
    ui.answer = plat::ui::IDNO;
    ASSERT_TRUE(atlas.CRE_CreerAtlas());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"L'Atlas a été créé avec succès.\nVoulez-vous imprimer une page de test ?");
    EXPECT_EQ(ui.boxes[0].caption, L"ATLAS");
    std::wstring active;
    ASSERT_TRUE(GetCurrentAtlas(map, active));
    EXPECT_EQ(active, L"Essai");
    EXPECT_EQ(XgoGetSubtypeVisible(map, typeNo(), subtypeNo(L"Essai", L"SousTypeD")), 1);
    EXPECT_EQ(XgoGetSubtypeVisible(map, typeNo(), subtypeNo(L"Essai", L"SousTypeB")), 0);

    // A second run replaces the first atlas instead of adding to it; Yes to
    // the test page without a page layout tells why nothing is printed.
    ui.boxes.clear();
    ui.answer = plat::ui::IDYES;
    ASSERT_TRUE(atlas.CRE_CreerAtlas());
    EXPECT_EQ(objectsOf(L"SousTypeP").size(), 1u);
    EXPECT_EQ(objectsOf(L"SousTypeD").size(), 2u);
    EXPECT_EQ(objectsOf(L"SousTypeC").size(), 40u);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(
        ui.boxes[1].text,
        L"Aucune mise en page modèle n'est définie par cet Atlas.\nL'impression d'une page de test est impossible.");

    // With a layout the first page is found and handed to page printing,
    // which reports that the atlas names no layout the map holds.
    ui.boxes.clear();
    atlas.MEPPag = L"Pages";
    SetObjectField(map, objectsOf(L"SousTypeP").at(0), L"ChampPMEPPag", L"Pages");
    atlas.GEN_ImprimerPageTest();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"erreur :La mise en page n'existe pas\n\nLa procédure en cours va être abandonnée !");
    EXPECT_NE(TrouverTuile(L"1010"), nullptr);
}

TEST_F(GenerationTest, FailuresAbandonTheCreationWithoutCrashing) {
    struct Case {
        const char* what;
        void (*spoil)(CATLAS&);
        const wchar_t* firstMessageStart;
    };
    const Case cases[] = {
        {"no cells", [](CATLAS& a) { a.CarroX = 0; }, L"Les valeurs choisies"},
        {"overlap eats the page", [](CATLAS& a) { a.Debord = 1000; }, L"Les valeurs choisies"},
        {"no scale", [](CATLAS& a) { a.Echelle = AtlScale(); }, L"Les valeurs choisies"},
        {"too many pages", [](CATLAS& a) { a.SEX = 1000000000; }, L"CATLAS::GEN_CreerTuiles\nL'emprise demande"},
    };
    for (const Case& c : cases) {
        restart();
        atlas.NOX = 0;
        atlas.NOY = atlas.SEY = 100000;
        atlas.SEX = 1000;
        c.spoil(atlas);
        EXPECT_FALSE(atlas.CRE_CreerAtlas()) << c.what;
        ASSERT_GE(ui.boxes.size(), 2u) << c.what;
        EXPECT_EQ(ui.boxes.front().text.rfind(c.firstMessageStart, 0), 0u)
            << c.what << ": " << plat::toUtf8(ui.boxes.front().text);
        EXPECT_EQ(ui.boxes.back().text, L"Abandon de la création de l'Atlas") << c.what;
        EXPECT_TRUE(objectsOf(L"SousTypeD").empty()) << c.what;
    }

    // No name: the name message, then the abandon.
    restart();
    atlas.NomAtlas.clear();
    EXPECT_FALSE(atlas.CRE_CreerAtlas());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, L"CATLAS::GST_IsAtlasValid\nLe nom de l'Atlas n'est pas défini");
}

// Pages made later (command 1312, or after the add-on was loaded again) take
// the band position stored in P, whatever the add-on's current one.
TEST_F(GenerationTest, LaterPagesKeepTheStoredBandPosition) {
    atlas.BandeauExterieurDebord = false;
    generate(0, 100000, 0, 100000);
    const auto inside = bands(L"1010");
    ASSERT_EQ(inside.front().x1, -1000);  // west piece inside the overlap

    SetCurrentBandPosition(true);
    CATLAS later;
    later.NomAtlas = L"Essai";
    later.Carte = map;
    later.GST_LireAtlas();
    EXPECT_FALSE(later.BandeauExterieurDebord);
    later.SensNumerotation = NumberingDirection::Normal;
    later.PremiereColonne = later.PremiereLigne = 10;
    ASSERT_TRUE(DestroyAtlasPages(L"Essai"));
    ASSERT_TRUE(later.GEN_CreerTuiles());
    EXPECT_EQ(bands(L"1010"), inside);
}

// The same atlas has the same ground size on maps of any unit and precision:
// page, cells and band pieces scale with the stored units per metre.
// Ground: W = 2 000 - 200 - 100 = 1 700 m, H = 3 000 - 400 - 100 = 2 500 m,
// cells 42 mm = 420 m by 50 mm = 500 m, band 100 m, pieces 425 m wide.
TEST_F(GenerationTest, GroundSizesAreTheSameInEveryUnitAndPrecision) {
    struct Case {
        const char* unit;
        long precision;
        int32_t perMetre;  // stored units per metre
    };
    for (const Case& c : {Case{"dm", 0, 10}, Case{"m", 0, 1}, Case{"cm", 0, 100}, Case{"dm", 1, 100}, Case{"m", 1, 10},
                          Case{"m", 2, 100}, Case{"cm", 1, 1000}}) {
        restart();
        ASSERT_TRUE(XgoHostSetMapUnit(map, XgoGetUnitCode(c.unit)));
        ASSERT_TRUE(XgoHostSetMapPrecision(map, c.precision));
        const int32_t k = c.perMetre, top = 10000 * k;
        generate(0, top, 0, top);
        const auto pages = objectsOf(L"SousTypeD");
        ASSERT_EQ(pages.size(), 1u) << c.unit << c.precision;
        Piece box{};
        XgoGetObjectBox(map, pages.front(), &box.x1, &box.y1, &box.x2, &box.y2);
        EXPECT_EQ(box, (Piece{0, top - 2500 * k, 1700 * k, top, L""})) << c.unit << c.precision;
        const auto cellPieces = cells(L"1010");
        ASSERT_EQ(cellPieces.size(), 20u);
        EXPECT_EQ(cellPieces.front(), (Piece{0, top - 2500 * k, 420 * k, top - 2000 * k, L"E1"}))
            << c.unit << c.precision;
        const auto bandPieces = bands(L"1010");
        ASSERT_EQ(bandPieces.size(), 9u);
        // West pieces first (x from -200 m), then the north ones (200 m above).
        EXPECT_EQ(bandPieces.front(), (Piece{-200 * k, top - 2500 * k, -100 * k, top - 2000 * k, L"E"}))
            << c.unit << c.precision;
        EXPECT_EQ(bandPieces.back(), (Piece{1275 * k, top + 200 * k, 1700 * k, top + 300 * k, L"4"}))
            << c.unit << c.precision;
        XGOOBJECT* param = objectsOf(L"SousTypeP").front();
        EXPECT_EQ(field(param, L"ChampPSEX"), std::to_wstring(1700 * k));
    }
}

}  // namespace
