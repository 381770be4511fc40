// The assembly table's extent and scale, and the three auxiliary sheets
// printed into one PDF with the pages they link to.
#include "addon/print/AssemblyTableScale.h"
#include "addon/print/AuxiliarySheets.h"
#include "addon/print/DisplayTabs.h"
#include "tests/addon/print/PrintFixture.h"
#include "tests/xgo/print/PdfInspection.h"
#include "tests/support/CommandOutput.h"
#include "tests/support/ScopedSession.h"

#include <cstdio>
#include <cstdlib>

using namespace plat::ui;

namespace {

TEST(AssemblyExtent, StartsFromTheFirstPageAndTakesTheMiddleOn64Bits) {
    struct Case {
        std::vector<XGORECT> boxes;
        std::array<int32_t, 4> extent;
        std::array<int32_t, 2> centre;
    };
    const Case cases[] = {
        // No page: the starting values, centred on their halves.
        {{}, {100000000, 300000000, 0, 0}, {50000000, 150000000}},
        // Pages beyond the starting values still give their own extent.
        {{{150000000, 350000000, 150001000, 350001000}, {150001000, 350000000, 150002000, 350001000}},
         {150000000, 350000000, 150002000, 350001000},
         {150001000, 350000500}},
        // A sum beyond 32 bits.
        {{{2000000000, -2100000000, 2100000000, -2000000000}},
         {2000000000, -2100000000, 2100000000, -2000000000},
         {2050000000, -2050000000}},
    };
    for (const Case& c : cases) {
        AtlasExtent e;
        for (const XGORECT& box : c.boxes)
            WidenAtlasExtent(e, box);
        EXPECT_EQ((std::array<int32_t, 4>{e.x1, e.y1, e.x2, e.y2}), c.extent);
        EXPECT_EQ(AtlasExtentCentre(e), c.centre);
    }
}

TEST(AssemblyScale, FitsTheExtentInTheBlockOrRefuses) {
    // 1000 x 1000 pixels of a 1920 x 1080 px, 508 x 286 mm screen: a block of 264 x 264 mm.
    const plat::ScreenMetrics screen{1920, 1080, 508, 286};
    AtlasExtent pages{0, 0, 52800, 26400, true};  // 5 280 m x 2 640 m on a decimetre map
    struct Case {
        const char* what;
        std::array<int32_t, 4> block;
        long precision;
        double mapFactor;
        AtlasExtent extent;
        std::optional<double> scale;
    };
    const Case cases[] = {
        {"decimetres", {0, 0, 1000, 1000}, 0, 0.1, pages, 1.0 / 20000},
        {"the taller side decides", {0, 0, 1000, 500}, 0, 0.1, {0, 0, 26400, 26400, true}, 1.0 / 20000},
        {"precision 1", {0, 0, 1000, 1000}, 1, 0.1, {0, 0, 528000, 264000, true}, 1.0 / 20000},
        {"metres", {0, 0, 1000, 1000}, 0, 1.0, {0, 0, 5280, 2640, true}, 1.0 / 20000},
        {"block without width", {10, 0, 10, 1000}, 0, 0.1, pages, std::nullopt},
        {"block under a millimetre high", {0, 0, 1000, 3}, 0, 0.1, pages, std::nullopt},
        {"unknown map unit", {0, 0, 1000, 1000}, 0, 0.0, pages, std::nullopt},
        {"extent of a point", {0, 0, 1000, 1000}, 0, 0.1, {5, 5, 5, 5, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        AssemblyScaleInputs in;
        in.blockPixels = c.block;
        in.screen = screen;
        in.precision = c.precision;
        in.mmFactor = 0.001;
        in.mapFactor = c.mapFactor;
        const auto scale = AssemblyTableScale(c.extent, in);
        ASSERT_EQ(scale.has_value(), c.scale.has_value()) << c.what;
        if (scale) {
            EXPECT_NEAR(*scale, *c.scale, 1e-12) << c.what;
        }
    }
}

class AuxiliarySheetsTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        layout("Modele_Legende_A4_Portrait", "CartePage", "Légende de l'atlas Nord");
        layout("Modele_ModeEmploi_A4_Portrait", "CartePage", "Mode d'emploi de l'atlas Nord");
        layout("Modele_TableauAssemblage_A4_Portrait", "CarteTA", "Tableau d'assemblage Nord");
        layout("Modele_Page_A4_Portrait", "CartePage", "Feuille de page");
        SetObjectField(map, parameters, L"ChampPMEPLeg", L"Modele_Legende_A4_Portrait");
        SetObjectField(map, parameters, L"ChampPMEPME", L"Modele_ModeEmploi_A4_Portrait");
        SetObjectField(map, parameters, L"ChampPMEPTA", L"Modele_TableauAssemblage_A4_Portrait");
    }
    XGOOBJECT* page(const std::wstring& number, int32_t x, int32_t y, const wchar_t* visibility = L"Visible") {
        const int32_t side = 5000;
        const int32_t moves[] = {side, 0, 0, -side, -side, 0, 0, side};
        XGOOBJECT* o =
            XgoCreateObject(map, GetAtlasTypeNumber(), GetAtlasSubTypeNumber(L"Nord", L"SousTypeD"), x, y, 4, moves);
        SetObjectField(map, o, L"ChampDNumPage", number);
        SetObjectField(map, o, L"ChampDIsInvisible", visibility);
        return o;
    }
    static std::string run(const std::string& command) { return testsupport::commandOutput(command); }
    // A street of the base map along y from x1 to x2 (the pages it crosses hold data).
    void street(int32_t x1, int32_t x2, int32_t y) {
        const short rue = testsupport::createSubtype(map, L"Voirie", L"Rue", XGO_KIND_LINE, {}).second;
        const int32_t east[] = {x2 - x1, 0};
        ASSERT_NE(XgoCreateObject(map, XgoGetTypeNo(map, "Voirie"), rue, x1, y, 1, east), nullptr);
    }
};

// Legend, instructions and assembly table in one PDF; the table's pages
// link to the sheets of the same run bookmarked with their numbers.
TEST_F(AuxiliarySheetsTest, SheetsPrintIntoOnePdfAndTheTableLinksToThePages) {
    page(L"11", 0, 10000);
    page(L"12", 5000, 10000);
    page(L"13", 10000, 10000, L"Invisible");
    street(1000, 14000, 8000);
    const auto pdf = folder / "atlas.pdf";
    ASSERT_TRUE(XgoHostBeginPrint(pdf.c_str(), XGO_PRINT_PDF, 0));
    PrintAssemblyTableCommand();
    PrintLegendCommand();
    PrintInstructionsCommand();
    for (const char* number : {"11", "12", "13"}) {
        XGOLAYOUT sheet = XgoOpenLayout(map, "Modele_Page_A4_Portrait");
        ASSERT_TRUE(XgoPrintLayout(sheet));
        XgoAddPrintBookmark((std::string("Page ") + number).c_str(), nullptr);
    }
    ASSERT_EQ(XgoHostEndPrint(), 6);
    EXPECT_TRUE(boxTexts().empty());

    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    const auto pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pagesAt + 6), 6);
    const std::string text = run("pdftotext '" + pdf.string() + "' -");
    const auto ta = text.find("Tableau d'assemblage Nord"), leg = text.find("Légende de l'atlas Nord"),
               me = text.find("Mode d'emploi de l'atlas Nord");
    ASSERT_NE(ta, std::string::npos) << text;
    EXPECT_TRUE(ta < leg && leg != std::string::npos && leg < me && me != std::string::npos) << text;

    const PdfSummary summary = InspectPdf(pdf.string());
    EXPECT_EQ(summary.outline, (std::vector<std::pair<std::string, int>>{{"Tableau d'assemblage", 1},
                                                                         {"Légende", 2},
                                                                         {"Mode d'emploi", 3},
                                                                         {"Page 11", 4},
                                                                         {"Page 12", 5},
                                                                         {"Page 13", 6}}));
    std::vector<int> targets;
    for (const PdfLink& link : summary.firstSheetLinks)
        targets.push_back(link.targetSheet);
    EXPECT_EQ(targets, (std::vector<int>{4, 5})) << "hidden page 13 gets no link";

    // The two visible pages and the hidden one make a 15 000 x 5 000 extent:
    // centred on the block (x 10-200 mm, y 30-280 mm from the top of the A4
    // sheet) and as wide as it, less the millimetre the screen conversion
    // truncates. Links stop at the block's edge.
    ASSERT_EQ(summary.firstSheetLinks.size(), 2u);
    const double mm = 72 / 25.4;
    const auto& a = summary.firstSheetLinks[0].rect;
    const auto& b = summary.firstSheetLinks[1].rect;
    const double width = (b[2] - a[0]) * 3 / 2, height = a[3] - a[1];
    EXPECT_NEAR(width, 189 * mm, 2 * mm);
    EXPECT_NEAR(height * 3, width, 1 * mm);
    EXPECT_NEAR(a[0] + width / 2, 105 * mm, 1 * mm);
    EXPECT_NEAR((a[1] + a[3]) / 2, (297 - 155) * mm, 1 * mm);
}

// The table leaves out the pages over which the map has nothing (open sea):
// no frame, no number, no link; they are shown again after.
TEST_F(AuxiliarySheetsTest, PagesWithoutDataAreLeftOutOfTheTable) {
    XGOOBJECT* land = page(L"11", 0, 10000);
    XGOOBJECT* sea = page(L"12", 5000, 10000);
    street(1000, 4000, 8000);
    const auto pdf = folder / "table.pdf";
    ASSERT_TRUE(XgoHostBeginPrint(pdf.c_str(), XGO_PRINT_PDF, 0));
    PrintAssemblyTableCommand();
    for (const char* number : {"11", "12"}) {
        ASSERT_TRUE(XgoPrintLayout(XgoOpenLayout(map, "Modele_Page_A4_Portrait")));
        XgoAddPrintBookmark((std::string("Page ") + number).c_str(), nullptr);
    }
    ASSERT_EQ(XgoHostEndPrint(), 3);
    EXPECT_TRUE(boxTexts().empty());
    std::vector<int> targets;
    for (const PdfLink& link : InspectPdf(pdf.string()).firstSheetLinks)
        targets.push_back(link.targetSheet);
    EXPECT_EQ(targets, (std::vector<int>{2}));
    EXPECT_EQ(XgoHostGetObjectVisible(map, land), 1);
    EXPECT_EQ(XgoHostGetObjectVisible(map, sea), 1) << "the page left out is shown again";
}

// Without a layout, or with a table layout lacking its block, nothing is printed.
TEST_F(AuxiliarySheetsTest, MissingLayoutOrBlockPrintsNothing) {
    SetObjectField(map, parameters, L"ChampPMEPLeg", L"Supprimée");
    SetObjectField(map, parameters, L"ChampPMEPTA", L"Modele_Page_A4_Portrait");
    const auto pdf = folder / "rien.pdf";
    ASSERT_TRUE(XgoHostBeginPrint(pdf.c_str(), XGO_PRINT_PDF, 0));
    PrintLegendCommand();
    EXPECT_TRUE(boxTexts().empty());
    user.answerMessageBox(IDOK,
                          L"Aucun bloc carte nommé 'CarteTA' n'a été trouvé dans ce modèle de mise en page !\nLe "
                          L"choix de la mise en page est annulé.");
    PrintAssemblyTableCommand();
    EXPECT_FALSE(user.failure());
    XgoHostEndPrint();
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "no sheet, no PDF";
}

}  // namespace
