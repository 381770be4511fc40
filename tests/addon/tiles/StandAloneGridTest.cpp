/*
 * Exercises the stand-alone grid command: CarroyageNumber on its own, CreateCarroyage called
 * directly through the fixture's create helper, CarroyageGeometryProblem, and the dialog opened by
 * NewCarroyage. Cells are read back by querying the Carroyage/Carreau subtype, reading their
 * column and row fields as text and their boxes in map units. Dialog tests either inspect the open
 * dialog through user.probe, which runs before any queued action, or queue typed values and a
 * closing action. user.failure() and user.pending() then show whether every scripted step matched
 * and was used.
 */
#include "addon/res/TileDialogTemplates.h"
#include "addon/tiles/StandAloneGrid.h"
#include "addon/tiles/StandAloneGridDialog.h"
#include "tests/addon/tiles/TileCommandFixture.h"
#include "xgo/include/xgo_host.h"

#include <algorithm>
#include <limits>
#include <map>

using plat::ui::DialogAction;

namespace {

// The largest 32-bit coordinate is used in two ways: to build grids that end just past the range,
// and as the starting extreme when widening a bounding box.
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr wchar_t kCellSizeText[] =
    L"La largeur et la hauteur des carreaux doivent être supérieures à 0 dans l'unité de la carte.";
constexpr wchar_t kRangeText[] = L"Le carroyage dépasse les coordonnées possibles de la carte.";

// Sets step 1 and no modulo on both axes, so each index reads as origin plus index. The origins
// keep the struct's own values, and the tests below read the corner cell as column "0", row "0".
CarroyageNumbering RunningNumbers(CarroyageCorner corner) {
    CarroyageNumbering n;
    n.corner = corner;
    n.horizontalStep = n.verticalStep = 1;
    n.horizontalModulo = n.verticalModulo = 0;
    return n;
}

class StandAloneGridTest : public TileCommandFixture {
protected:
    int64_t create(const CarroyageGeometry& g, const CarroyageNumbering& n) {
        return CreateCarroyage(map, g, kCarroyageType, kCarroyageSubtype, kCarroyageColumnField, kCarroyageRowField, n);
    }
    // Returns every cell made so far in the test, in creation order, across all CreateCarroyage
    // calls.
    std::vector<XGOOBJECT*> cells() const { return objectsOf("Carroyage", "Carreau"); }
    std::wstring column(XGOOBJECT* o) const { return fieldText(o, "Abscisse"); }
    // The field name is split into two literals so the hex escape ends before the "e". Since "e"
    // is itself a hex digit, it would otherwise be read into the escape.
    std::wstring row(XGOOBJECT* o) const {
        return fieldText(o,
                         "Ordonn\xE9"
                         "e");
    }
};

// Traced cases: origin 1, step 1, modulo 26 gives 1 + 25 = 26 at index 25, and at index 26 the
// product wraps to 0, giving 1. Step 10 under modulo 10 leaves every product at 0, so the result
// is 5 each time. Modulo -3 is ignored, so 100 + 2 x 4 = 108. kMax32 x 4 needs the 64-bit result.
TEST(CarroyageNumbers, OriginPlusStepTimesIndexWithinTheModulo) {
    struct Case {
        int32_t origin, step, modulo;
        int64_t index, expected;
    } cases[] = {
        {0, 1, 0, 0, 0},      {0, 1, 0, 7, 7},                  // no modulo: a running count
        {1, 1, 26, 0, 1},     {1, 1, 26, 25, 26},               // 1 to 26...
        {1, 1, 26, 26, 1},    {1, 1, 26, 27, 2},                // ...then 1 again
        {5, 10, 10, 3, 5},    {5, 10, 10, 99, 5},               // default step and modulo: always the origin
        {100, 2, -3, 4, 108}, {0, kMax32, 0, 4, 4LL * kMax32},  // below 1 is no modulo; 64-bit products
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarroyageNumber(c.origin, c.step, c.index, c.modulo), c.expected)
            << c.origin << " + " << c.step << " x " << c.index << " mod " << c.modulo;
}

// An extent of 300 x 10 with 10 x 10 cells makes 30 columns in one row. Columns are keyed by their
// left edge x = 10c. With origin 1 and modulo 26, columns 0 to 25 read 1 to 26 and columns 26 to
// 29 read 1 to 4.
TEST_F(StandAloneGridTest, ModuloTwentySixNumbersColumnsOneToTwentySixThenOneAgain) {
    CarroyageNumbering n = RunningNumbers(CarroyageCorner::SouthWest);
    n.columnOrigin = 1;
    n.horizontalModulo = 26;
    EXPECT_EQ(create({0, 0, 300, 10, 10, 10}, n), 30);

    auto all = cells();
    ASSERT_EQ(all.size(), 30u);
    std::map<int32_t, std::wstring> byX;
    for (XGOOBJECT* o : all) {
        byX[box(o).x1] = column(o);
        EXPECT_EQ(row(o), L"0");
    }
    for (int c = 0; c < 30; ++c)
        EXPECT_EQ(byX[c * 10], std::to_wstring(c % 26 + 1)) << "column " << c;
    EXPECT_TRUE(user.messageBoxes().empty());
}

TEST_F(StandAloneGridTest, IndexZeroIsAtTheChosenCornerAndTheLastCellsStickOut) {
    // 1000 m x 500 m (dm map) with 300 m cells: 4 columns, 2 rows; the last
    // column and row stick out on the side away from the corner.
    const CarroyageGeometry g{0, 0, 10000, 5000, 3000, 3000};
    // For NorthWest, the first cell hangs from the top edge, from y 5000 down to 2000, and the
    // second row reaches 2000 - 3000 = -1000. For SouthEast, the first cell ends at x 10000 and
    // the fourth column starts at 10000 - 4 x 3000 = -2000.
    struct Case {
        CarroyageCorner corner;
        XGORECT firstCell, all;
    } cases[] = {
        {CarroyageCorner::SouthWest, {0, 0, 3000, 3000}, {0, 0, 12000, 6000}},
        {CarroyageCorner::NorthWest, {0, 2000, 3000, 5000}, {0, -1000, 12000, 5000}},
        {CarroyageCorner::SouthEast, {7000, 0, 10000, 3000}, {-2000, 0, 10000, 6000}},
        {CarroyageCorner::NorthEast, {7000, 2000, 10000, 5000}, {-2000, -1000, 10000, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.corner));
        // The previous case's grid is deleted first, so each case sees only its own 8 cells (4
        // columns x 2 rows).
        for (XGOOBJECT* o : cells())
            XgoDeleteObject(map, o);
        EXPECT_EQ(create(g, RunningNumbers(c.corner)), 8);
        // Starts inverted so the first cell's box replaces every side; the loop then widens it to
        // the union of all boxes.
        XGORECT all{kMax32, kMax32, -kMax32, -kMax32};
        int firstCells = 0;
        for (XGOOBJECT* o : cells()) {
            const XGORECT b = box(o);
            all = {std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2), std::max(all.y2, b.y2)};
            // Only the cell numbered (0, 0) is checked for its place; firstCells then proves that
            // exactly one cell carries that number.
            if (column(o) != L"0" || row(o) != L"0") continue;
            ++firstCells;
            EXPECT_EQ(std::tie(b.x1, b.y1, b.x2, b.y2),
                      std::tie(c.firstCell.x1, c.firstCell.y1, c.firstCell.x2, c.firstCell.y2));
        }
        EXPECT_EQ(firstCells, 1);
        EXPECT_EQ(std::tie(all.x1, all.y1, all.x2, all.y2), std::tie(c.all.x1, c.all.y1, c.all.x2, c.all.y2));
    }
}

// Two 20 x 20 grids of 10 x 10 cells make 4 cells each. The second call must find the type,
// subtype and fields the first call made, keep the same subtype number, and add its cells next to
// the first 4.
TEST_F(StandAloneGridTest, TheStructureIsMadeOnceThenReused) {
    create({0, 0, 20, 20, 10, 10}, RunningNumbers(CarroyageCorner::SouthWest));
    const short type = XgoGetTypeNo(map, "Carroyage");
    const short subtype = XgoGetSubtypeNo(map, "Carroyage", "Carreau");
    // A number of 0 means the subtype was not found; the refusal test below relies on the same
    // meaning for the type.
    ASSERT_NE(subtype, 0);
    EXPECT_GT(XgoGetFieldNo(map, type, subtype, "Abscisse"), 0);
    EXPECT_GT(XgoGetFieldNo(map, type, subtype,
                            "Ordonn\xE9"
                            "e"),
              0);

    create({0, 0, 20, 20, 10, 10}, RunningNumbers(CarroyageCorner::SouthWest));
    EXPECT_EQ(XgoGetSubtypeNo(map, "Carroyage", "Carreau"), subtype);
    EXPECT_EQ(cells().size(), 8u);
    EXPECT_TRUE(user.messageBoxes().empty());
}

// A size of 0 or less used to loop for ever, and coordinates past the 32-bit
// range wrapped around (X min + c w never reached X max): both are refused
// before anything is created.
TEST_F(StandAloneGridTest, SizesOfZeroAndGridsOutsideTheMapRangeAreRefusedBeforeCreating) {
    struct Case {
        CarroyageGeometry g;
        CarroyageCorner corner;
        const wchar_t* message;
    } cases[] = {
        {{0, 0, 100, 100, 0, 10}, CarroyageCorner::SouthWest, kCellSizeText},
        {{0, 0, 100, 100, 10, -5}, CarroyageCorner::SouthWest, kCellSizeText},
        {{0, 0, int64_t{kMax32} + 1, 100, 10, 10}, CarroyageCorner::SouthWest, kRangeText},
        {{kMax32 - 15, 0, kMax32 - 1, 100, 10, 10}, CarroyageCorner::SouthWest, kRangeText},
        {{-kMax32 + 1, 0, -kMax32 + 15, 100, 10, 10}, CarroyageCorner::SouthEast, kRangeText},
        {{0, 0, 100, 100, int64_t{kMax32} + 1, 10}, CarroyageCorner::SouthWest, kRangeText},
    };
    // Traces: starting at kMax32 - 15, a width of 14 needs two 10-wide columns, so the last one
    // ends at kMax32 + 5. Counted from the south-east, the columns run left from -kMax32 + 15 to
    // -kMax32 - 5, below the lowest 32-bit value. Each case is first checked by
    // CarroyageGeometryProblem alone, then through create, which must show that text and return 0
    // cells.
    for (const Case& c : cases) {
        EXPECT_EQ(CarroyageGeometryProblem(c.g), std::optional<std::wstring>(c.message));
        user.answerMessageBox(plat::ui::IDOK, c.message);
        EXPECT_EQ(create(c.g, RunningNumbers(c.corner)), 0);
    }
    // No case may have made the Carroyage type, so it must still be unknown after all of them.
    EXPECT_EQ(XgoGetTypeNo(map, "Carroyage"), 0);
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);
}

// The hooks report a stop once three progress steps have been counted. A 10 x 100 extent with 10 x
// 10 cells is one column of ten rows, so the run ends after cells (0, 0) to (0, 2). Those three
// cells are kept and returned, and the message names the cell reached.
TEST_F(StandAloneGridTest, AStopRequestEndsTheGridAtTheCellReachedAndKeepsTheCellsMade) {
    hooks.stopAfter = 3;
    user.answerMessageBox(plat::ui::IDOK, L"La génération du carroyage a été annulée manuellement au carreau (0, 2)");
    EXPECT_EQ(create({0, 0, 10, 100, 10, 10}, RunningNumbers(CarroyageCorner::SouthWest)), 3);
    EXPECT_EQ(cells().size(), 3u);
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);
}

// ---- Dialog 129 --------------------------------------------------------------

TEST_F(StandAloneGridTest, DialogShowsTheMapExtentInMetresWithTheMapsDecimals) {
    struct Case {
        const char* unit;
        long precision;
        XGORECT extent;
        const wchar_t *xMax, *yMax, *height, *rows, *width, *columns;
    } cases[] = {
        // decimetres: one decimal; cells of (800 + 16) / 16 m
        {"dm", 0, {0, 0, 16000, 8000}, L"1600.0", L"800.0", L"51.0", L"16", L"101.0", L"16"},
        // metres at precision 2 (stored = centimetres): two decimals
        {"m", 2, {0, 0, 100000, 50000}, L"1000.00", L"500.00", L"32.25", L"16", L"63.50", L"16"},
    };
    // The proposed cells split the extent into 16 and add one metre. In metres at precision 2,
    // that gives (1000 + 16) / 16 = 63.50 wide and (500 + 16) / 16 = 32.25 high. The decimetre map
    // shows one decimal: 101.0 and 51.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(XgoHostSetMapUnit(map, XgoGetUnitCode(c.unit)));
        ASSERT_TRUE(XgoHostSetMapPrecision(map, c.precision));
        ASSERT_TRUE(XgoHostSetMapExtent(map, &c.extent));
        // The probe reads the fresh dialog before the queued Cancel closes it. It also checks the
        // defaults: south-west corner, step 10 and modulo 10.
        user.probe = [&](plat::ui::Dialog& d) {
            EXPECT_EQ(d.getCaption(), L"Création d'un carroyage");
            EXPECT_EQ(d.getText(IDC_CAR_XMAX), c.xMax);
            EXPECT_EQ(d.getText(IDC_CAR_YMAX), c.yMax);
            EXPECT_EQ(d.getText(IDC_CAR_HAUTEUR), c.height);
            EXPECT_EQ(d.getText(IDC_CAR_NB_LIGNES), c.rows);
            EXPECT_EQ(d.getText(IDC_CAR_LARGEUR), c.width);
            EXPECT_EQ(d.getText(IDC_CAR_NB_COLONNES), c.columns);
            EXPECT_EQ(d.isDlgButtonChecked(IDC_CAR_COIN_SO), plat::ui::BST_CHECKED);
            EXPECT_EQ(d.getText(IDC_CAR_PAS_H_BAS), L"10");
            EXPECT_EQ(d.getText(IDC_CAR_MOD_GAUCHE), L"10");
        };
        user.queue(DialogAction::cancel().in(IDD_CARROYAGE));
        NewCarroyage();
        EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    }
}

TEST_F(StandAloneGridTest, DialogShowsOnlyTheChosenCornersControls) {
    // Union of the controls tied to any corner. Each case expects its own listed controls to be
    // visible and all other controls in this list to be hidden.
    const std::vector<int> everyCornerControl = {1023, 1024, 1025, 1026, 1006, 1007, 1008, 1009, 1010, 1011,
                                                 1012, 1013, 1014, 1015, 1016, 1017, 1019, 1020, 1021, 1022,
                                                 1027, 1029, 1030, 1031, 1032, 1033, 1034, 1035};
    struct Case {
        int radio;
        std::vector<int> shown;
    } cases[] = {
        {IDC_CAR_COIN_NO, {1023, 1009, 1008, 1019, 1014, 1032, 1033, 1022, 1017, 1030, 1031}},
        {IDC_CAR_COIN_SO, {1024, 1007, 1006, 1020, 1015, 1034, 1035, 1022, 1017, 1030, 1031}},
        {IDC_CAR_COIN_SE, {1026, 1011, 1010, 1020, 1015, 1034, 1035, 1021, 1016, 1027, 1029}},
        {IDC_CAR_COIN_NE, {1025, 1013, 1012, 1019, 1014, 1032, 1033, 1021, 1016, 1027, 1029}},
    };
    // All checks run inside one opening of the dialog. The step is typed once while the default
    // corner is chosen, then each radio is clicked in turn and the typed value must also appear in
    // IDC_CAR_PAS_H_HAUT.
    user.probe = [&](plat::ui::Dialog& d) {
        // A value typed at one corner follows to the others.
        user.act(DialogAction::type(IDC_CAR_PAS_H_BAS, L"3"));
        for (const Case& c : cases) {
            user.act(DialogAction::click(c.radio));
            for (int id : everyCornerControl) {
                const bool expected = std::count(c.shown.begin(), c.shown.end(), id) > 0;
                EXPECT_EQ(d.isVisible(id), expected) << "corner " << c.radio << " control " << id;
            }
            EXPECT_EQ(d.getText(IDC_CAR_PAS_H_HAUT), L"3");
        }
    };
    user.queue(DialogAction::cancel().in(IDD_CARROYAGE));
    NewCarroyage();
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

TEST_F(StandAloneGridTest, DialogSizesAndCountsFollowEachOther) {
    const XGORECT extent{0, 0, 10000, 5000};  // 1000 m x 500 m
    ASSERT_TRUE(XgoHostSetMapExtent(map, &extent));
    user.probe = [&](plat::ui::Dialog& d) {
        // Steps run in order on one dialog, each starting from the values the previous step left.
        // On a 1000 x 500 m extent, width 300 gives ceil(1000 / 300) = 4 columns and height 300
        // gives 2 rows. Sizes of 0 or less show N/A. With no column count left, X max 2000 gives
        // 2000 / 16 = 125. Height 100 gives 5 rows, which are kept when Y max becomes 1000, so the
        // height becomes 200.
        struct Step {
            int control;
            const wchar_t* typed;
            int shownControl;
            const wchar_t* shown;
        } steps[] = {
            {IDC_CAR_LARGEUR, L"300", IDC_CAR_NB_COLONNES, L"4"},
            {IDC_CAR_HAUTEUR, L"300", IDC_CAR_NB_LIGNES, L"2"},
            {IDC_CAR_LARGEUR, L"0", IDC_CAR_NB_COLONNES, L"N/A"},
            {IDC_CAR_HAUTEUR, L"-2", IDC_CAR_NB_LIGNES, L"N/A"},
            // A new extent keeps the count and changes the size (16 when no count).
            {IDC_CAR_XMAX, L"2000", IDC_CAR_LARGEUR, L"125"},
            {IDC_CAR_HAUTEUR, L"100", IDC_CAR_NB_LIGNES, L"5"},
            {IDC_CAR_YMAX, L"1000", IDC_CAR_HAUTEUR, L"200"},
        };
        for (const Step& s : steps) {
            user.act(DialogAction::type(s.control, s.typed));
            EXPECT_EQ(d.getText(s.shownControl), s.shown) << s.control << " <- " << s.typed;
        }
    };
    user.queue(DialogAction::cancel().in(IDD_CARROYAGE));
    NewCarroyage();
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

TEST_F(StandAloneGridTest, DialogMakesTheGridTypedInMetres) {
    const XGORECT extent{0, 0, 10000, 5000};
    ASSERT_TRUE(XgoHostSetMapExtent(map, &extent));
    // A width and height of 300 m become 3000 units on the decimetre map: 4 columns by 2 rows.
    // Step 1, modulo 0 and column origin 1 at the default south-west corner number the columns 1
    // to 4, each appearing twice.
    for (auto [id, text] : std::initializer_list<std::pair<int, const wchar_t*>>{{IDC_CAR_LARGEUR, L"300"},
                                                                                 {IDC_CAR_HAUTEUR, L"300"},
                                                                                 {IDC_CAR_PAS_H_BAS, L"1"},
                                                                                 {IDC_CAR_MOD_BAS, L"0"},
                                                                                 {IDC_CAR_SO_COLONNE, L"1"}})
        user.queue(DialogAction::type(id, text).in(IDD_CARROYAGE));
    user.queue(DialogAction::ok().in(IDD_CARROYAGE));
    NewCarroyage();
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    const auto all = cells();
    ASSERT_EQ(all.size(), 8u);
    std::map<std::wstring, int> columns;
    for (XGOOBJECT* o : all) {
        ++columns[column(o)];
        EXPECT_EQ(row(o), L"0");  // default vertical step and modulo of 10
        EXPECT_EQ(box(o).x2 - box(o).x1, 3000);
    }
    EXPECT_EQ(columns, (std::map<std::wstring, int>{{L"1", 2}, {L"2", 2}, {L"3", 2}, {L"4", 2}}));
}

// On a map in kilometres a cell of 1 m is 0 map units: refused at OK (the
// check used to come before the conversion), the dialog staying open.
TEST_F(StandAloneGridTest, DialogRefusesACellSizeThatIsZeroInTheMapsUnit) {
    ASSERT_TRUE(XgoHostSetMapUnit(map, XgoGetUnitCode("km")));
    const XGORECT extent{0, 0, 10, 10};
    ASSERT_TRUE(XgoHostSetMapExtent(map, &extent));
    user.queue(DialogAction::type(IDC_CAR_LARGEUR, L"1").in(IDD_CARROYAGE));
    user.queue(DialogAction::ok().in(IDD_CARROYAGE));
    user.answerMessageBox(plat::ui::IDOK, kCellSizeText);
    // After the refusal the dialog stays open, so this queued Cancel is what closes it. A
    // pending() of 0 shows that both the box answer and the Cancel were used.
    user.queue(DialogAction::cancel().in(IDD_CARROYAGE));
    NewCarroyage();
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
    EXPECT_EQ(user.pending(), 0u);
    EXPECT_EQ(XgoGetTypeNo(map, "Carroyage"), 0);
}

}  // namespace
