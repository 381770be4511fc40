#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/host/Finders.h"
#include "tests/addon/host/HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>

namespace {

const std::wstring kCoherence =
    L"Les valeurs choisies pour les Format, Débord et Echelle sont incohérentes pour la création d'une page."
    L"\n\nVérification à effectuer:\n\tTaille du débord par rapport à l'échelle,\n\tTaille du débord par rapport "
    L"à la taille du bandeau lorsque le bandeau est situé à l'intérieur du débord,\n\tTaille du format et de "
    L"l'échelle par rapport au débord,\n\t...";

class CatlasTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        SetFormatList({AtlFormat(L"A4", 210, 297, 10), AtlFormat(L"T", 200, 300, 10), AtlFormat(L"U", 200, 300, 1)});
        SetScaleList({AtlScale(25000), AtlScale(10000), AtlScale(10001)});
        SetCurrentBandPosition(true);
        atlas.NomAtlas = L"Nord";
        atlas.Carte = map;
    }
    void TearDown() override {
        ClearActiveAtlasRecord();
        SetFormatList({});
        SetScaleList({});
        HostFixture::TearDown();
    }

    // A4 at 1/25000 on a decimetre map: sheet 52 500 x 74 250 dm, band 2 500 dm.
    void useA4(Orientation orientation) {
        atlas.Format = *FindFormat(L"A4");
        atlas.Echelle = AtlScale(25000);
        atlas.OrientAtlas = orientation;
        atlas.Debord = 100;   // 1 000 dm
        atlas.DebordV = 200;  // 2 000 dm
    }
    // Format T at 1/10000, no overlap, no band: net page 20 000 x 30 000 dm.
    void usePlainT(uint32_t scale = 10000) {
        atlas.Format = *FindFormat(scale == 10000 ? L"T" : L"U");
        atlas.Echelle = AtlScale(scale);
        atlas.OrientAtlas = kOrientPortrait;
        atlas.Debord = atlas.DebordV = 0;
        atlas.BandeauOnNord = atlas.BandeauOnOuest = false;
    }

    CATLAS atlas;
};

TEST_F(CatlasTest, NetPageSize) {
    struct Case {
        Orientation orientation;
        const wchar_t* oriented;
        bool allBands;
        int32_t height, width;
    };
    const Case cases[] = {
        // Oriented portrait: one horizontal overlap, two vertical ones; bands north and west.
        {kOrientPortrait, L"Oui", false, 74250 - 4000 - 2500, 52500 - 1000 - 2500},
        // Oriented landscape: two horizontal overlaps, one vertical.
        {kOrientPaysage, L"Oui", false, 52500 - 2000 - 2500, 74250 - 2000 - 2500},
        // Not oriented: two overlaps both ways.
        {kOrientPortrait, L"Non", false, 74250 - 4000 - 2500, 52500 - 2000 - 2500},
        {kOrientPortrait, L"Non", true, 74250 - 4000 - 5000, 52500 - 2000 - 5000},
    };
    for (const Case& c : cases) {
        useA4(c.orientation);
        if (c.allBands) atlas.BandeauOnSud = atlas.BandeauOnEst = true;
        int32_t h = 0, w = 0;
        atlas.PAR_CalculerTailleUtile(c.oriented, h, w);
        EXPECT_EQ(h, c.height) << OrientationText(c.orientation) << " " << c.oriented;
        EXPECT_EQ(w, c.width) << OrientationText(c.orientation) << " " << c.oriented;
        atlas.BandeauOnSud = atlas.BandeauOnEst = false;
    }
    // The band position leaves the size alone, and the atlas keeps its own:
    // the add-on's current choice is only the default of a new atlas.
    SetCurrentBandPosition(false);
    int32_t h = 0, w = 0;
    atlas.PAR_CalculerTailleUtile(L"Oui", h, w);
    EXPECT_TRUE(atlas.BandeauExterieurDebord);
    EXPECT_EQ(h, 74250 - 4000 - 2500);
}

TEST_F(CatlasTest, ExtentIsOrderedWhateverTheDrag) {
    const int32_t forward[4] = {50, 20, 100, 200};
    const int32_t backward[4] = {100, 200, 50, 20};
    for (const int32_t* rect : {forward, backward}) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(atlas.PAR_CalculerEmprise(rect, x1, y1, x2, y2));
        EXPECT_EQ(x1, 50);
        EXPECT_EQ(y1, 20);
        EXPECT_EQ(x2, 100);
        EXPECT_EQ(y2, 200);
    }
    XgoHostSetMapPrecision(map, 2);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(atlas.PAR_CalculerEmprise(backward, x1, y1, x2, y2));
    EXPECT_EQ(x1, 5000);
    EXPECT_EQ(y2, 20000);

    atlas.Carte = nullptr;
    EXPECT_FALSE(atlas.PAR_CalculerEmprise(forward, x1, y1, x2, y2));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"CATLAS::PAR_CalculerEmprise\nLa Carte GC n'est pas définie");
}

TEST_F(CatlasTest, PageGrid) {
    // Narrower and lower than one page: still one page.
    atlas.NOX = 0;
    atlas.SEX = 10000;
    atlas.NOY = 0;
    atlas.SEY = 5000;
    int32_t columns = 0, rows = 0;
    ASSERT_TRUE(atlas.PAR_CalculerGrille(20000, 30000, columns, rows));
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 1);

    // 4.5 page widths and 3.2 page heights: a 5 x 4 grid.
    atlas.NOX = 1000;
    atlas.SEX = 1000 + 90000;
    atlas.NOY = -2000;
    atlas.SEY = -2000 + 96000;
    ASSERT_TRUE(atlas.PAR_CalculerGrille(20000, 30000, columns, rows));
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 4);
    const XGOPOINT nw = atlas.PAR_OriginePage(4, 3, 20000, 30000);
    EXPECT_EQ(nw.x, 1000 + 4 * 20000);
    EXPECT_EQ(nw.y, 94000 - 3 * 30000);
    int32_t sex = 0, noy = 0;
    atlas.PAR_EmpriseCouverte(columns, rows, 20000, 30000, sex, noy);
    EXPECT_EQ(sex, 1000 + 5 * 20000);
    EXPECT_EQ(noy, 94000 - 4 * 30000);

    // A net size that is not positive cannot make a grid.
    EXPECT_FALSE(atlas.PAR_CalculerGrille(0, 30000, columns, rows));
    EXPECT_EQ(columns, 0);
}

TEST_F(CatlasTest, CellSizeGoesThroughWholePaperMillimetres) {
    useA4(kOrientPortrait);
    atlas.CarroX = 4;
    atlas.CarroY = 5;
    double w = 0, h = 0;
    // 49 000 dm = 196 mm at 1/25000: 49 mm cells, 12 250 dm.
    ASSERT_TRUE(atlas.PAR_CalculerTailleCarreau(49000, 67750, 1, w, h));
    EXPECT_DOUBLE_EQ(w, 12250.0);
    EXPECT_DOUBLE_EQ(h, 13500.0);  // 271 mm div 5 = 54 mm
    // 48 750 dm = 195 mm: 48 mm cells (12 000 dm), not a quarter of the page.
    ASSERT_TRUE(atlas.PAR_CalculerTailleCarreau(48750, 67750, 1, w, h));
    EXPECT_DOUBLE_EQ(w, 12000.0);
    // A large tile of side 2 has cells twice as large.
    ASSERT_TRUE(atlas.PAR_CalculerTailleCarreau(49000, 67750, 2, w, h));
    EXPECT_DOUBLE_EQ(w, 24500.0);
    atlas.CarroX = 0;
    EXPECT_FALSE(atlas.PAR_CalculerTailleCarreau(49000, 67750, 1, w, h));
}

struct CellCase {
    const wchar_t* in[4];  // count across, count down, size across, size down
    const wchar_t* out[4];
    bool result;
    const wchar_t* message;  // part of the message shown, nullptr when none
};

TEST_F(CatlasTest, GridCellNormalisation) {
    usePlainT();  // net 20 000 (W) x 30 000 (H) dm
    const CellCase cases[] = {
        // All empty: one cell, as large as the page.
        {{L"", L"", L"", L""}, {L"1", L"1", L"20000", L"30000"}, true, nullptr},
        // Counts win over sizes.
        {{L"4", L"5", L"9", L"9"}, {L"4", L"5", L"5000", L"6000"}, true, nullptr},
        // One count: the other becomes 1.
        {{L"", L"3", L"", L"7"}, {L"1", L"3", L"20000", L"10000"}, true, nullptr},
        // Counts exceeding the page: the size is emptied, coherence message, still true.
        {{L"30000", L"2", L"", L""}, {L"30000", L"2", L"", L"15000"}, true, L"incohérentes"},
        // Sizes in metres; decimals are dropped (250.7 -> 250 m = 2 500 dm).
        {{L"", L"", L"250.7", L"500"}, {L"8", L"6", L"250", L"500"}, true, nullptr},
        // A height that does not divide the page is lowered to 375 m.
        {{L"", L"", L"250", L"400"},
         {L"8", L"8", L"250", L"375"},
         true,
         L"\n\nLa saisie du carroyage en hauteur n'est pas juste.\nLa taille des carreaux a été modifiée.\n"
         L"La hauteur la plus proche possible est : 375"},
        // One size: the missing one becomes 1 m.
        {{L"", L"", L"", L"1000"}, {L"2000", L"3", L"1", L"1000"}, true, nullptr},
        // Sizes larger than the page (3 000 m high) are refused at once, however
        // large: no count of 0 and no long search.
        {{L"", L"", L"250", L"3001"}, {L"", L"", L"250", L"3001"}, false, L"incohérentes"},
        {{L"", L"", L"5000000", L"500"}, {L"", L"", L"5000000", L"500"}, false, L"incohérentes"},
        // The page itself is the largest size that fits.
        {{L"", L"", L"2000", L"2990"},
         {L"1", L"2", L"2000", L"1500"},
         true,
         L"La hauteur la plus proche possible est : 1500"},
    };
    for (const CellCase& c : cases) {
        ui.boxes.clear();
        std::wstring t[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        EXPECT_EQ(atlas.PAR_CalculerNbCarro(t[0], t[1], t[2], t[3]), c.result) << c.in[0] << "," << c.in[2];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t[i], c.out[i]) << "case " << c.in[0] << "|" << c.in[1] << "|" << c.in[2] << "|" << c.in[3]
                                      << " text " << i;
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_NE(ui.boxes[0].text.find(c.message), std::wstring::npos) << ui.boxes[0].text;
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
    }
}

TEST_F(CatlasTest, GridCellsNeverDivideByZero) {
    usePlainT();
    std::wstring a = L"0", d = L"4", sa, sd;
    EXPECT_FALSE(atlas.PAR_CalculerNbCarro(a, d, sa, sd));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kCoherence);

    a = L"abc";
    d = L"4";
    ui.boxes.clear();
    EXPECT_FALSE(atlas.PAR_CalculerNbCarro(a, d, sa, sd));
    EXPECT_EQ(ui.boxes.size(), 1u);

    // A typed size of 0.
    a = d = L"";
    sa = L"0";
    sd = L"500";
    ui.boxes.clear();
    EXPECT_FALSE(atlas.PAR_CalculerNbCarro(a, d, sa, sd));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].style, 0x30u);
    EXPECT_EQ(ui.boxes[0].text,
              L"\n\nLa saisie du carroyage en largeur n'est pas valide.\nLa taille des carreaux est négative: 0");
    EXPECT_EQ(d, L"6");  // the valid direction is still counted

    // The size search reaching 0: at 1/10001 the page is 20 002 dm wide,
    // which no whole number of metres below 3 divides.
    usePlainT(10001);
    a = d = L"";
    sa = L"3";
    sd = L"";
    ui.boxes.clear();
    EXPECT_FALSE(atlas.PAR_CalculerNbCarro(a, d, sa, sd));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(L"en largeur n'est pas valide.\nLa taille des carreaux est négative: 0"),
              std::wstring::npos)
        << ui.boxes[0].text;
}

TEST_F(CatlasTest, GridCellsWithoutMapFailWithTheirMessage) {
    atlas.Carte = nullptr;
    std::wstring a, d, sa, sd;
    EXPECT_THROW(atlas.PAR_CalculerNbCarro(a, d, sa, sd), KvSilentAbort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"CATLAS::PAR_CalculerNbCarro\nLa Carte GC n'est pas définie");
}

TEST_F(CatlasTest, AtlasCheckAndLoading) {
    CATLAS unnamed;
    unnamed.Carte = map;
    EXPECT_FALSE(unnamed.GST_IsAtlasValid());
    CATLAS noMap;
    noMap.NomAtlas = L"Nord";
    EXPECT_FALSE(noMap.GST_IsAtlasValid());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, L"CATLAS::GST_IsAtlasValid\nLe nom de l'Atlas n'est pas défini");
    EXPECT_EQ(ui.boxes[1].text, L"CATLAS::GST_IsAtlasValid\nLa Carte GC n'est pas définie");
    ui.boxes.clear();

    EXPECT_FALSE(atlas.GST_IsAtlasValid());  // no structure yet, silently
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    EXPECT_TRUE(atlas.GST_IsAtlasValid());

    XGOOBJECT* p = XgoCreatePointObject(map, typeNo(), subtypeNo(L"Nord", L"SousTypeP"), 0, 0, nullptr);
    ASSERT_NE(p, nullptr);
    const std::pair<const wchar_t*, const wchar_t*> fields[] = {
        {L"ChampPNomAtlas", L"Nord"},    {L"ChampPEchelAtlas", L"10000"},
        {L"ChampPFormatAtlas", L"T"},    {L"ChampPOrientAtlas", L"Paysage"},
        {L"ChampPDebord", L"120"},       {L"ChampPDebordV", L"80"},
        {L"ChampPAtlasOriente", L"Non"}, {L"ChampPNOX", L"-500"},
        {L"ChampPNOY", L"100"},          {L"ChampPSEX", L"90000"},
        {L"ChampPSEY", L"70000"},        {L"ChampPCarroX", L"4"},
        {L"ChampPCarroY", L"6"},         {L"ChampPMEPPag", L"Page_Nord"},
        {L"ChampPMEPTA", L"TA_Nord"},    {L"ChampPBandeauOnNord", L"0"},
        {L"ChampPBandeauOnSud", L"1"},   {L"ChampPBandeauOnEst", L"1"},
        {L"ChampPBandeauOnOuest", L"0"}, {L"ChampPBandeauV_NS", L"0"},
        {L"ChampPBandeauH_OE", L"1"},    {L"ChampPBandeauExterieurDebord", L"0"},
    };
    for (const auto& [setting, text] : fields)
        ASSERT_TRUE(SetObjectField(map, p, setting, text)) << setting;

    CATLAS loaded;
    loaded.NomAtlas = L"Nord";
    loaded.Carte = map;
    loaded.GST_LireAtlas();
    EXPECT_EQ(loaded.Echelle.m_denominator, 10000u);
    EXPECT_EQ(loaded.Echelle.m_name, L"1/10000");
    EXPECT_EQ(loaded.Format.m_name, L"T");
    EXPECT_EQ(loaded.Format.m_height, 300);
    EXPECT_EQ(loaded.OrientAtlas, Orientation::Paysage);
    EXPECT_EQ(loaded.Debord, 120);
    EXPECT_EQ(loaded.DebordV, 80);
    EXPECT_FALSE(loaded.AtlasOriente);
    EXPECT_EQ(loaded.NOX, -500);
    EXPECT_EQ(loaded.NOY, 100);
    EXPECT_EQ(loaded.SEX, 90000);
    EXPECT_EQ(loaded.SEY, 70000);
    EXPECT_EQ(loaded.CarroX, 4);
    EXPECT_EQ(loaded.CarroY, 6);
    EXPECT_EQ(loaded.MEPPag, L"Page_Nord");
    EXPECT_EQ(loaded.MEPTA, L"TA_Nord");
    EXPECT_EQ(loaded.MEPLeg, L"");
    EXPECT_FALSE(loaded.BandeauOnNord);
    EXPECT_TRUE(loaded.BandeauOnSud);
    EXPECT_TRUE(loaded.BandeauOnEst);
    EXPECT_FALSE(loaded.BandeauOnOuest);
    EXPECT_FALSE(loaded.BandeauV_NS);
    EXPECT_TRUE(loaded.BandeauH_OE);
    EXPECT_FALSE(loaded.BandeauExterieurDebord);

    // An unknown format or scale leaves them empty.
    SetObjectField(map, p, L"ChampPFormatAtlas", L"t");
    SetObjectField(map, p, L"ChampPEchelAtlas", L"123");
    loaded.GST_LireAtlas();
    EXPECT_EQ(loaded.Format.m_name, L"");
    EXPECT_EQ(loaded.Echelle.m_denominator, 0u);

    // A missing P field makes the atlas invalid.
    reg.set(L"Types", L"ChampPObserv", L"Absent\\C");
    EXPECT_FALSE(loaded.GST_IsAtlasValid());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CatlasTest, ActivationShowsOnlyTheAtlasPagesAndCells) {
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    ASSERT_TRUE(CreateAtlasStructure(L"Sud"));
    CATLAS sud;
    sud.NomAtlas = L"Sud";
    sud.Carte = map;
    sud.GST_Activer();
    const short type = typeNo();
    auto visible = [&](const wchar_t* atlasName, const wchar_t* setting) {
        return XgoGetSubtypeVisible(map, type, subtypeNo(atlasName, setting));
    };
    EXPECT_EQ(visible(L"Sud", L"SousTypeD"), 1);
    EXPECT_EQ(visible(L"Sud", L"SousTypeC"), 1);
    EXPECT_EQ(visible(L"Sud", L"SousTypeGD"), 1);
    EXPECT_EQ(visible(L"Sud", L"SousTypeB"), 0);
    EXPECT_EQ(visible(L"Sud", L"SousTypeCGD"), 0);
    EXPECT_EQ(visible(L"Nord", L"SousTypeD"), 0);
    EXPECT_EQ(visible(L"Nord", L"SousTypeC"), 0);
    EXPECT_EQ(visible(L"Sud", L"SousTypeP"), 1);  // P is left alone

    XGOLAYER sudPages = XgoFindVirtualLayer(map, "NumerosPages_Sud", 16);
    XGOLAYER nordPages = XgoFindVirtualLayer(map, "NumerosPages_Nord", 16);
    ASSERT_TRUE(sudPages && nordPages);
    short lt = 0, ls = 0;
    XgoGetLayerTypeSubtype(sudPages, &lt, &ls);
    EXPECT_EQ(XgoGetSubtypeVisible(map, lt, ls), 1);
    XgoGetLayerTypeSubtype(nordPages, &lt, &ls);
    EXPECT_EQ(XgoGetSubtypeVisible(map, lt, ls), 0);
    XgoReleaseLayer(sudPages);
    XgoReleaseLayer(nordPages);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(FormatSize, OrientationSwapsSides) {
    SetFormatList({AtlFormat(L"A4", 210, 297, 10)});
    int32_t a = 0, b = 0, t = 0;
    ASSERT_TRUE(GetFormatSize(L"A4", kOrientPortrait, a, b));
    EXPECT_EQ(a, 210);
    EXPECT_EQ(b, 297);
    ASSERT_TRUE(GetFormatSize(L"A4", kOrientPaysage, a, b));
    EXPECT_EQ(a, 297);
    EXPECT_EQ(b, 210);
    EXPECT_FALSE(GetFormatSize(L"A5", kOrientPortrait, a, b));
    ASSERT_TRUE(GetFormatBandThickness(L"A4", t));
    EXPECT_EQ(t, 10);
    EXPECT_FALSE(GetFormatBandThickness(L"A5", t));
    SetFormatList({});
}

// The nearest size that fits, computed from the counts, is the one the
// metre-by-metre search finds: compared over many nets and typed sizes on
// maps of 10 and of 1 stored units per metre (and 0.001 for kilometres).
TEST(GridCellSearch, NearestFittingSizeMatchesTheMetreByMetreSearch) {
    auto hasFraction = [](double q) {
        double whole = 0;
        wchar_t text[64];
        std::swprintf(text, 64, L"%.3f", std::modf(q, &whole));
        return std::wcscmp(text, L"0.000") != 0;
    };
    for (const MapUnitFactors& f :
         {MapUnitFactors{0, 1.0, 0.1}, MapUnitFactors{0, 1.0, 1.0}, MapUnitFactors{0, 1.0, 1000.0}}) {
        auto toMap = [&](int32_t m) { return MetresToMapLength(f, m); };
        for (int32_t net : {1, 97, 1000, 6175, 25000, 30000, 51750, 74251, 99991}) {
            for (int32_t typed = 1; typed <= 700; typed += 7) {
                if (toMap(typed) > net) break;
                int32_t expected = 0;
                for (int32_t n = typed - 1; n > 0; --n) {
                    const int32_t c = toMap(n);
                    if (c > 0 && !hasFraction(static_cast<double>(net) / c)) {
                        expected = n;
                        break;
                    }
                }
                EXPECT_EQ(LargestFittingCellSize(net, typed, toMap), expected)
                    << "net " << net << " typed " << typed << " factor " << f.mapFactor;
            }
        }
    }
}

}  // namespace
