#include "addon/atlas/AtlUnits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Map in decimetres, precision 0: metres per unit 0.1.
const MapUnitFactors kDecimetres{0, 1.0, 0.1};

TEST(Units, PaperMapAndMetresAgreeForDecimetreMaps) {
    // 210 mm at 1/25000 is 5 250 m, i.e. 52 500 dm.
    EXPECT_DOUBLE_EQ(PaperToMapLength(kDecimetres, 25000, 210), 52500.0);
    EXPECT_EQ(MapToPaperLength(kDecimetres, 25000, 52500), 210);
    EXPECT_EQ(MetresToMapLength(kDecimetres, 5250), 52500);
    // 10 mm band at 1/25000 -> 2 500 dm.
    EXPECT_DOUBLE_EQ(PaperToMapLength(kDecimetres, 25000, 10), 2500.0);
}

// Map lengths are stored lengths: the same ground length gives map units x
// 10^p whatever the map's unit and precision.
TEST(Units, EveryUnitAndPrecisionGivesTheSameGround) {
    struct Case {
        MapUnitFactors f;
        double perMetre;
    };
    for (const Case& c : {Case{{2, 1.0, 1.0}, 100.0}, Case{{0, 1.0, 1.0}, 1.0}, Case{{0, 1.0, 0.01}, 100.0},
                          Case{{1, 1.0, 0.1}, 100.0}, Case{{2, 1.0, 0.1}, 1000.0}, Case{{1, 1.0, 0.01}, 1000.0}}) {
        // 210 mm at 1/5000 is 1 050 m on the ground.
        EXPECT_DOUBLE_EQ(PaperToMapLength(c.f, 5000, 210), 1050.0 * c.perMetre) << c.perMetre;
        EXPECT_EQ(MapToPaperLength(c.f, 5000, 1050.0 * c.perMetre), 210) << c.perMetre;
        EXPECT_EQ(MetresToMapLength(c.f, 500), static_cast<int32_t>(500 * c.perMetre)) << c.perMetre;
        EXPECT_DOUBLE_EQ(MapLengthToMetres(c.f, 500 * c.perMetre), 500.0) << c.perMetre;
    }
}

TEST(Units, RoundingAndTruncation) {
    EXPECT_EQ(MapToPaperLength(kDecimetres, 25000, 52512), 210);  // 210.048 -> 210
    EXPECT_EQ(MapToPaperLength(kDecimetres, 25000, 52513), 210);
    EXPECT_EQ(MapToPaperLength(kDecimetres, 25000, 52650), 211);  // 210.6 -> 211
    const MapUnitFactors km{0, 1.0, 1000.0};
    EXPECT_EQ(MetresToMapLength(km, 1999), 1);  // 1.999 km truncated
    EXPECT_EQ(MetresToMapLength(km, -1999), -1);
}

TEST(Units, DegenerateValuesSaturate) {
    EXPECT_EQ(TruncToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TruncToInt32(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(TruncToInt32(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MetresToMapLength(MapUnitFactors{0, 1.0, 0.0}, 5), std::numeric_limits<int32_t>::max());
}

}  // namespace
