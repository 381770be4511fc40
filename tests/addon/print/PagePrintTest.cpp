/*
 * Tests the date texts and the table of centre offsets as pure functions, then prints single pages
 * on the 3 × 3 atlas of PagePrintFixture. The fixture's clock runs its hook during the wait before
 * each sheet, and each test uses that hook to inspect the map while the sheet is printing. That is
 * how the tests check that neighbours are hidden and page-number labels are off during the sheet,
 * and that both come back afterwards. Other tests cover the print and reprint stamps, the
 * visibility and validation filter, failures that must leave the map unchanged, large pages, and a
 * pixel comparison with a reference image.
 */
#include "tests/addon/print/PagePrintFixture.h"

#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "platform/codepage/CodePage.h"
#include "tests/support/ReferenceImage.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using PagePrintTest = PagePrintFixture;

// The eight neighbours of the centre page (2, 2).
std::vector<std::pair<int, int>> Ring() {
    // The order is fixed, so the i-th value recorded during the sheet belongs to the i-th
    // neighbour.
    return {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}};
}

TEST(PrintDates, DayMonthYearWithoutZerosAndPickedDatesBefore1900GiveTimeZero) {
    std::tm t{};
    // tm_year 107 and tm_mon 2 are March 2007. Noon and tm_isdst = -1 keep the local
    // daylight-saving rule from moving the day.
    t.tm_year = 107, t.tm_mon = 2, t.tm_mday = 7, t.tm_hour = 12, t.tm_isdst = -1;
    EXPECT_EQ(PrintDateText(std::mktime(&t)), L"7/3/2007");
    struct Case {
        plat::ui::DateTime picked;
        std::time_t expected;
    };
    const Case cases[] = {
        {{1899, 12, 31, 10, 0, 0}, 0},
        {{1066, 10, 14, 0, 0, 0}, 0},
    };
    // Any date picked before 1900, even on 31 December 1899, gives time 0. Dates from 1900 on keep
    // their day, as the last two checks show.
    for (const Case& c : cases)
        EXPECT_EQ(ReprintTimeOfPickedDate(c.picked), c.expected) << c.picked.year;
    EXPECT_EQ(PrintDateText(ReprintTimeOfPickedDate({2026, 12, 13, 9, 30, 0})), L"13/12/2026");
    EXPECT_EQ(PrintDateText(ReprintTimeOfPickedDate({1900, 1, 2, 12, 0, 0})), L"2/1/1900");
}

// A side with a band moves the centre by half the band, 200.5, and opposite sides cancel out. In
// oriented mode the overlap joins in: (401 + 1001) / 2 = 701 and (401 + 2001) / 2 = 1201. Without
// the band, the test expects the truncated half overlap, 500 or 1000. A large page scales the
// small offset by its ratio and truncates toward zero: 3 × -200.5 = -601.5 gives -601.
TEST(CentreOffsets, SmallAndLargePagesFollowTheTable) {
    struct Case {
        const char* what;
        CentreOffsetInputs in;
        double dx, dy;     // small page
        int64_t ldx, ldy;  // large page of ratio 3
    };
    // b = 401 (odd, so that truncations show), h = 1001, v = 2001.
    const auto in = [](bool n, bool s, bool e, bool w, bool oriented, bool portrait, bool first) {
        CentreOffsetInputs i;
        i.band = 401, i.overlapH = 1001, i.overlapV = 2001;
        i.north = n, i.south = s, i.east = e, i.west = w;
        i.oriented = oriented, i.portrait = portrait, i.firstPage = first;
        return i;
    };
    const Case cases[] = {
        {"worked example: west and north", in(true, false, false, true, false, false, false), -200.5, 200.5, -601, 601},
        {"all four sides cancel", in(true, true, true, true, false, false, false), 0, 0, 0, 0},
        {"east and south", in(false, true, true, false, false, true, true), 200.5, -200.5, 601, -601},
        {"portrait A, west", in(true, false, false, true, true, true, true), -701, 200.5, -2103, 601},
        {"portrait A, no west", in(true, false, false, false, true, true, true), -500, 200.5, -1500, 601},
        {"portrait B, west", in(false, false, false, true, true, true, false), 701, 0, 2103, 0},
        {"portrait B, no west", in(false, false, true, false, true, true, false), 500, 0, 1500, 0},
        {"landscape A, north", in(true, false, true, false, true, false, true), 200.5, 1201, 601, 3603},
        {"landscape A, no north", in(false, true, false, true, true, false, true), -200.5, 1000, -601, 3000},
        {"landscape B, north", in(true, false, false, false, true, false, false), 0, -1201, 0, -3603},
        {"landscape B, no north", in(false, false, false, false, true, false, false), 0, -1000, 0, -3000},
    };
    for (const Case& c : cases) {
        double dx = 0, dy = 0;
        SmallPageCentreOffset(c.in, dx, dy);
        EXPECT_DOUBLE_EQ(dx, c.dx) << c.what;
        EXPECT_DOUBLE_EQ(dy, c.dy) << c.what;
        int64_t ldx = 0, ldy = 0;
        LargePageCentreOffset(c.in, 3, ldx, ldy);
        EXPECT_EQ(ldx, c.ldx) << c.what;
        EXPECT_EQ(ldy, c.ldy) << c.what;
    }
}

TEST_F(PagePrintTest, NeighboursAreHiddenWhileTheSheetPrintsAndShownAfter) {
    // The corner page is hidden beforehand, the same way a page inside a large page is hidden. It
    // must stay hidden after the sheet, so the restore puts back each page's own earlier state
    // rather than showing every page.
    XGOOBJECT* centre = at(2, 2);
    XGOOBJECT* alreadyHidden = at(3, 3);  // as a page inside a large page is
    XgoSetObjectVisible(map, alreadyHidden, 0);
    SetObjectField(map, alreadyHidden, L"ChampDIsInvisible", KvText::Invisible);

    std::vector<std::wstring> during;
    // The hook runs during the one wait before the sheet. It records each neighbour's visibility
    // flag followed by its field, so "0Invisible" means hidden on both counts while the sheet
    // prints.
    clock->onSleep = [&] {
        for (auto [r, c] : Ring())
            during.push_back(std::to_wstring(visible(at(r, c))) + field(at(r, c), L"ChampDIsInvisible"));
    };
    PrintRunSettings settings;
    settings.printDate = 1700000000;
    settings.reprintDate = 0;
    SetPrintRunSettings(settings);
    ASSERT_TRUE(begin());
    EXPECT_TRUE(PrintSmallPage(centre));
    EXPECT_EQ(clock->sleeps, 1);
    ASSERT_EQ(during.size(), 8u);
    for (const std::wstring& d : during)
        EXPECT_EQ(d, L"0Invisible");
    for (auto [r, c] : Ring()) {
        const bool keptHidden = at(r, c) == alreadyHidden;
        EXPECT_EQ(visible(at(r, c)), !keptHidden) << r << c;
        EXPECT_EQ(field(at(r, c), L"ChampDIsInvisible"), keptHidden ? L"Invisible" : L"Visible") << r << c;
    }
    EXPECT_TRUE(visible(centre));
    // The first print writes both dates. The reprint date comes from the settings and is 0 here.
    EXPECT_EQ(field(centre, L"ChampDTuileImpression"), PrintDateText(1700000000));
    EXPECT_EQ(field(centre, L"ChampDTuileReedition"), PrintDateText(0));
    // The working copy is gone; the template stays.
    EXPECT_EQ(XgoFindLayout(map, (plat::toAnsi(field(centre, L"ChampDNumPage")) + " - ").c_str()), 0);
    EXPECT_NE(XgoFindLayout(map, "Modele_Page_A4_Portrait"), 0);
    EXPECT_EQ(XgoEndUpdate(map), 0) << "update batch left open";

    // Printed again: only the reprint date changes.
    settings.printDate = 1800000000;
    settings.reprintDate = 1750000000;
    SetPrintRunSettings(settings);
    EXPECT_TRUE(PrintSmallPage(centre));
    EXPECT_EQ(field(centre, L"ChampDTuileImpression"), PrintDateText(1700000000));
    EXPECT_EQ(field(centre, L"ChampDTuileReedition"), PrintDateText(1750000000));
    EXPECT_EQ(end(), 2);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PagePrintTest, InvisibleOrNotValidatedPagesAreNeitherStampedNorPrinted) {
    struct Case {
        const wchar_t* visibility;
        bool filter;
        const wchar_t* validation;
        bool printed;
    };
    // With the filter on, only validation "1" prints. The visibility field has to be exactly
    // "Visible", so the lowercase "visible" is refused. No refusal shows a box.
    const Case cases[] = {
        {L"Visible", false, L"", true},   {L"Visible", true, L"1", true}, {L"Visible", true, L"0", false},
        {L"Visible", true, L"2", false},  {L"Visible", true, L"", false}, {L"Invisible", false, L"1", false},
        {L"visible", false, L"1", false},
    };
    ASSERT_TRUE(begin());
    long sheets = 0;
    for (const Case& c : cases) {
        XGOOBJECT* p = at(1, 1);
        SetObjectField(map, p, L"ChampDIsInvisible", c.visibility);
        SetObjectField(map, p, L"ChampDTuileValideImpression", c.validation);
        SetObjectField(map, p, L"ChampDTuileImpression", L"");
        SetObjectField(map, p, L"ChampDTuileReedition", L"");
        // The braces fill PrintRunSettings in member order, with dates 0 and this case's filter.
        SetPrintRunSettings({0, 0, c.filter});
        EXPECT_EQ(PrintSmallPage(p), c.printed) << c.visibility << c.filter << c.validation;
        // The reprint field is cleared before each case, so here it shows whether the page was
        // stamped.
        EXPECT_EQ(field(p, L"ChampDTuileReedition").empty(), !c.printed) << c.visibility << c.filter << c.validation;
        sheets += c.printed;
    }
    EXPECT_EQ(end(), sheets);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PagePrintTest, FailuresAreReportedAndLeaveNeighboursAndTheMapAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const wchar_t* message;
    };
    // One case for each failure: an empty or unknown layout name, an empty scale, an exception
    // from the clock during the wait, and a stop request during the wait. A small page reports the
    // stop in a box rather than passing it on.
    const Case cases[] = {
        {"no layout name", [this] { SetObjectField(map, parameters, L"ChampPMEPPag", L""); }, kMsgEmptyLayoutName},
        {"layout missing", [this] { SetObjectField(map, parameters, L"ChampPMEPPag", L"Modele_Absent"); },
         kMsgNoLayout},
        {"empty scale", [this] { SetObjectField(map, parameters, L"ChampPEchelAtlas", L""); }, kMsgBadScale},
        {"clock fails", [this] { clock->onSleep = [] { throw std::runtime_error("clock"); }; }, kMsgWaitFailed},
        {"stopped while waiting", [this] { clock->onSleep = [] { throw KvExceptStop(L"Arrêt demandé"); }; },
         L"Arrêt demandé"},
    };
    for (const Case& c : cases) {
        restart();
        c.spoil();
        ASSERT_TRUE(begin());
        EXPECT_FALSE(PrintSmallPage(at(2, 2))) << c.what;
        EXPECT_EQ(end(), 0) << c.what;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.what;
        // Every failure gives exactly one box: "erreur :", then the failure's message, then the
        // abort sentence.
        EXPECT_EQ(ui.boxes[0].text, std::wstring(L"erreur :") + c.message + kAbortSentence) << c.what;
        for (auto [r, col] : Ring()) {
            EXPECT_TRUE(visible(at(r, col))) << c.what << r << col;
            EXPECT_EQ(field(at(r, col), L"ChampDIsInvisible"), L"Visible") << c.what << r << col;
        }
        // After a failure, neighbours, large-page objects and the map's update batch all have to
        // be back as before. Layout index 2 must hold no name, so no working copy is left behind.
        for (XGOOBJECT* o : objectsOf(L"SousTypeB"))
            ASSERT_TRUE(visible(o)) << c.what;
        EXPECT_EQ(XgoEndUpdate(map), 0) << c.what << ": update batch left open";
        EXPECT_EQ(XgoGetLayoutName(map, 2, nullptr, 0), 0) << c.what << ": working copy left in the map";
    }
}

// The scale 100000 times the ratio 50000 is 5,000,000,000, which does not fit in 32 bits, so the
// product has to be computed wider.
TEST_F(PagePrintTest, LargePagesPassStopsOnAndRestoreTheirNeighbours) {
    // A large page over the four pages of the north-west corner, with the
    // ratio and scale whose product overflows 32 bits.
    int32_t x1, y1, x2, y2, u1, v1, u2, v2;
    XgoGetObjectBox(map, at(1, 1), &x1, &y1, &x2, &y2);
    XgoGetObjectBox(map, at(2, 2), &u1, &v1, &u2, &v2);
    for (auto [r, c] : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}) {
        XgoSetObjectVisible(map, at(r, c), 0);
        SetObjectField(map, at(r, c), L"ChampDIsInvisible", KvText::Invisible);
        SetObjectField(map, at(r, c), L"ChampDGrandeTuileAssocie", L"GD_1");
    }
    // The moves run from the top-left corner of page (1, 1) to the bottom-right corner of page (2,
    // 2), tracing the outline of the four covered pages.
    const int32_t moves[] = {u2 - x1, 0, 0, -(y2 - v1), -(u2 - x1), 0, 0, y2 - v1};
    XGOOBJECT* large = XgoCreateObject(map, typeNo(), subtypeNo(atlas.NomAtlas, L"SousTypeGD"), x1, y2, 4, moves);
    SetObjectField(map, large, L"ChampGDNumPage", L"GD_1");
    SetObjectField(map, large, L"ChampGDRapport", L"50000");
    SetObjectField(map, parameters, L"ChampPEchelAtlas", L"100000");
    // The listed east and south neighbours are (1, 3), (2, 3) and (3, 1). The test also expects
    // the corner page (3, 3) to be hidden during the sheet.
    SetObjectField(map, large, L"ChampGDPageEst",
                   field(at(1, 3), L"ChampDNumPage") + L";" + field(at(2, 3), L"ChampDNumPage"));
    SetObjectField(map, large, L"ChampGDPageSud", field(at(3, 1), L"ChampDNumPage"));
    SetObjectField(map, large, L"ChampGDIndentRenvoiSE", L"003003");

    std::vector<int> during;
    clock->onSleep = [&] {
        for (auto [r, c] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 1}, {3, 3}})
            during.push_back(visible(at(r, c)));
    };
    ASSERT_TRUE(begin());
    EXPECT_TRUE(PrintLargePage(large));
    EXPECT_EQ(during, (std::vector<int>{0, 0, 0, 0}));
    for (auto [r, c] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 1}, {3, 3}})
        EXPECT_TRUE(visible(at(r, c))) << r << c;
    // Pages covered by the large page were hidden before printing and stay hidden afterwards.
    EXPECT_FALSE(visible(at(1, 1))) << "inside the large page";
    EXPECT_FALSE(field(large, L"ChampGDTuileReedition").empty());

    // A stop while waiting goes to the caller; the neighbours are back.
    clock->onSleep = [] { throw KvExceptStop(L"Arrêt demandé"); };
    // Unlike a small page, a large page passes the stop on to its caller. The neighbours still
    // have to be shown again first.
    EXPECT_THROW(PrintLargePage(large), KvExceptStop);
    for (auto [r, c] : std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 1}, {3, 3}})
        EXPECT_TRUE(visible(at(r, c))) << r << c;
    // A ratio or scale that gives no positive product stops the page.
    clock->onSleep = nullptr;
    // An empty, zero or negative ratio throws before any sheet is made, which is why end() counts
    // only the first print.
    for (const wchar_t* ratio : {L"", L"0", L"-2"}) {
        SetObjectField(map, large, L"ChampGDRapport", ratio);
        EXPECT_THROW(PrintLargePage(large), KvExceptStop) << ratio;
    }
    EXPECT_EQ(end(), 1);
    EXPECT_TRUE(ui.boxes.empty());
}

// Whether the page-number labels (each page's number in its middle) are shown.
bool PageNumbersShown(XGOMAP map) {
    // The virtual layer's subtype holds the page-number labels. The layer is released after its
    // type and subtype are read, and the labels count as shown only when that subtype's visibility
    // is 1.
    XGOLAYER layer = XgoFindVirtualLayer(map, "NumerosPages_Essai", 16);
    short type = 0, subtype = 0;
    const bool found = layer && XgoGetLayerTypeSubtype(layer, &type, &subtype);
    if (layer) XgoReleaseLayer(layer);
    return found && XgoGetSubtypeVisible(map, type, subtype) == 1;
}

TEST_F(PagePrintTest, BoxesWithNothingToSayAreLeftOffTheSheet) {
    // Read while the sheet waits for the printer: which blocks of the page's
    // working copy are drawn, and whether the page numbers are on the map.
    XGOOBJECT* printed = nullptr;
    std::map<std::string, int32_t> shown;
    bool numbersShown = true;
    clock->onSleep = [&] {
        // The working copy exists only during the wait, so the blocks are read here, through the
        // same " - " name that printing gives it.
        const std::string copyName = plat::toAnsi(field(printed, L"ChampDNumPage")) + " - ";
        XGOLAYOUT copy = XgoOpenLayout(map, copyName.c_str());
        ASSERT_NE(copy, nullptr);
        for (const char* block :
             {"RenvoiNord", "RenvoiSud", "RenvoiEst", "RenvoiOuest", "NumGrandePage", "LibelleGrandePage", "NumPage"}) {
            int32_t value = -1;
            // Each block's property is read into an int32 and then compared with 0 and 1 as
            // whether the block is drawn.
            EXPECT_TRUE(XgoGetBlockProperty(copy, XgoFindLayoutBlock(copy, block), 40, 4, &value)) << block;
            shown[block] = value;
        }
        numbersShown = PageNumbersShown(map);
    };
    struct Case {
        int r, c;
        const wchar_t* large;  // the large page the page belongs to
    };
    const Case cases[] = {{1, 1, L""}, {3, 3, L""}, {1, 2, L""}, {2, 2, L"GD_1"}};
    ASSERT_TRUE(begin());
    ASSERT_TRUE(PageNumbersShown(map));
    for (const Case& c : cases) {
        printed = at(c.r, c.c);
        SetObjectField(map, printed, L"ChampDGrandeTuileAssocie", c.large);
        shown.clear();
        ASSERT_TRUE(PrintSmallPage(printed)) << c.r << c.c;
        for (auto [block, setting] :
             {std::pair{"RenvoiNord", L"ChampDPageNord"}, std::pair{"RenvoiSud", L"ChampDPageSud"},
              std::pair{"RenvoiEst", L"ChampDPageEst"}, std::pair{"RenvoiOuest", L"ChampDPageOuest"}})
            EXPECT_EQ(shown[block], field(printed, setting).empty() ? 0 : 1) << block << " of " << c.r << c.c;
        const int32_t large = *c.large ? 1 : 0;
        // The large-page number and its label are drawn only for a page that belongs to a large
        // page, here only (2, 2).
        EXPECT_EQ(shown["NumGrandePage"], large) << c.r << c.c;
        EXPECT_EQ(shown["LibelleGrandePage"], large) << c.r << c.c;
        EXPECT_EQ(shown["NumPage"], 1);
        EXPECT_FALSE(numbersShown) << "the page's own number repeated in the middle of its map";
        EXPECT_TRUE(PageNumbersShown(map)) << "page numbers not shown again after the sheet";
    }
    // The corner pages have sides without neighbours: the table above tested both kinds.
    EXPECT_TRUE(field(at(1, 1), L"ChampDPageNord").empty() || field(at(1, 1), L"ChampDPageSud").empty());
    EXPECT_EQ(end(), long(std::size(cases)));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PagePrintTest, PrintedPageMatchesTheReferenceImage) {
    ASSERT_TRUE(begin(XGO_PRINT_PNG, 20));
    ASSERT_TRUE(PrintSmallPage(at(2, 2)));
    ASSERT_EQ(end(), 1);
    // The test reads the sheet's image from "sheet-0001.png", although begin() was given
    // "sheet.png".
    const QImage got(QString::fromStdString((folder / "sheet-0001.png").string()));
    testsupport::expectNearReferenceImage(got, QString(PRINT_PAGE_TEST_DATA) + "/page-centre-20dpi.png");
}

}  // namespace
