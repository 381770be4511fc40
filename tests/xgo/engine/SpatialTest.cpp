#include <algorithm>
#include <random>

#include "EngineFixture.h"

class SpatialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::tie(t, zones) = makeSubtype(L"T", L"Zones", XGO_KIND_SURFACE);
        lines = makeSubtype(L"T", L"Lignes", XGO_KIND_LINE).second;
        surfaces = makeSubtype(L"T", L"Surfaces", XGO_KIND_SURFACE).second;
        points = makeSubtype(L"T", L"Points", XGO_KIND_POINT).second;
        square = rect(t, zones, 0, 0, 100, 100);
        XgoHostSelectObject(map, square, 1);
    }
    short t = 0, zones = 0, lines = 0, surfaces = 0, points = 0;
    XGOOBJECT* square = nullptr;
};

TEST_F(SpatialTest, IntersectsCountsBoundaryContactAndIncludedInIsCoveredBy) {
    struct Case {
        const char* what;
        XGOOBJECT* object;
        bool intersects;
        bool included;
    };
    std::vector<Case> cases = {
        {"line inside", line(t, lines, 10, 10, {10, 10}), true, true},
        {"line crossing", line(t, lines, 50, 50, {100, 0}), true, false},
        {"line touching a corner", line(t, lines, 100, 0, {100, 0}), true, false},
        {"line along an edge", line(t, lines, 0, 0, {100, 0}), true, true},
        {"line outside", line(t, lines, 101, 0, {99, 50}), false, false},
        {"diagonal in the box only", line(t, lines, 160, 50, {-110, 110}), false, false},
        {"surface sharing an edge", rect(t, surfaces, 100, 0, 100, 100), true, false},
        {"surface containing the square", rect(t, surfaces, -10, -10, 120, 120), true, false},
        {"surface inside", rect(t, surfaces, 1, 1, 98, 98), true, true},
        {"point on the boundary", XgoCreateObject(map, t, points, 100, 50, 0, nullptr), true, true},
        {"point outside", XgoCreateObject(map, t, points, 100, 101, 0, nullptr), false, false},
    };
    for (const char* sub : {"Lignes", "Surfaces", "Points"}) {
        std::string from = std::string("Select From \"T\", \"") + sub + "\" Where (Position ";
        auto hit = runMemorizingQuery(map, from + "IntersectingSelection) Options (Memorize, NoMenu);");
        auto in = runMemorizingQuery(map, from + "IncludedInSelection) Options (Memorize, NoMenu);");
        for (const Case& c : cases) {
            if (XgoGetObjectSubtypeNo(map, c.object) != XgoGetSubtypeNo(map, "T", sub)) continue;
            EXPECT_EQ(std::count(hit.begin(), hit.end(), c.object), c.intersects) << c.what;
            EXPECT_EQ(std::count(in.begin(), in.end(), c.object), c.included) << c.what;
        }
    }

    // Topo against a named list gives the same answers.
    long named = XgoCreateNamedList(map, "zone");
    XgoAddToNamedList(map, named, square);
    auto viaList = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Options (Memorize, NoMenu) Topo (Intersecting \"zone\");");
    EXPECT_EQ(viaList.size(), 4u);
}

TEST_F(SpatialTest, NonRectangularZonesUseExactGeometry) {
    XgoClearSelection(map);
    const int32_t tri[] = {100, 0, -100, 100};  // (0,0) (100,0) (0,100)
    XGOOBJECT* zone = XgoCreateObject(map, t, zones, 0, 0, 2, tri);
    XgoHostSelectObject(map, zone, 1);
    XGOOBJECT* beyond = line(t, lines, 60, 60, {40, 40});
    XGOOBJECT* touching = line(t, lines, 50, 50, {30, 30});
    XGOOBJECT* inside = line(t, lines, 10, 10, {20, 0});
    XGOOBJECT* onEdge = XgoCreateObject(map, t, points, 50, 50, 0, nullptr);
    XGOOBJECT* inBoxOnly = XgoCreateObject(map, t, points, 90, 90, 0, nullptr);
    auto hit = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Where (Position IntersectingSelection) Options (Memorize);");
    EXPECT_EQ(hit, (std::vector<XGOOBJECT*>{touching, inside}));
    auto in = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Where (Position IncludedInSelection) Options (Memorize);");
    EXPECT_EQ(in, (std::vector<XGOOBJECT*>{inside}));
    auto pts = runMemorizingQuery(
        map, "Select From \"T\", \"Points\" Where (Position IncludedInSelection) Options (Memorize);");
    EXPECT_EQ(pts, (std::vector<XGOOBJECT*>{onEdge}));
    (void)beyond;
    (void)inBoxOnly;
}

TEST_F(SpatialTest, OutlineTouchesObject) {
    // A page outline read back as 16-bit offsets, tested against a district.
    XGOOBJECT* district = rect(t, surfaces, 200, 0, 50, 50);
    XGOOBJECT* street = line(t, lines, 0, 150, {300, 0});
    XGOPOINT start{0, 0};
    const int16_t page[] = {100, 0, 0, 100, -100, 0, 0, -100};
    EXPECT_EQ(XgoOutlineTouchesObject(map, square, &start, 4, page), 1);
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &start, 4, page), 0);
    EXPECT_EQ(XgoOutlineTouchesObject(map, street, &start, 4, page), 0);
    XGOPOINT corner{250, 50};  // shares one corner with the district
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &corner, 4, page), 1);
    XGOPOINT above{0, 150};  // its bottom edge runs along the street
    EXPECT_EQ(XgoOutlineTouchesObject(map, street, &above, 4, page), 1);
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, nullptr, 4, page), 0);
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &start, 4, nullptr), 0);
}

TEST_F(SpatialTest, IndexStaysRightThroughCreationsMovesAndDeletions) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(-200, 300), size(1, 30);
    std::vector<XGOOBJECT*> all;
    auto brute = [&] {
        std::vector<XGOOBJECT*> want;
        for (XGOOBJECT* o : all) {
            int32_t x1, y1, x2, y2;
            if (XgoGetObjectBox(map, o, &x1, &y1, &x2, &y2) && x1 <= 100 && x2 >= 0 && y1 <= 100 && y2 >= 0) {
                want.push_back(o);
            }
        }
        return want;  // creation order = handle order
    };
    for (int round = 0; round < 6; ++round) {
        if (round == 3) XgoSetBulkCreation(map, 0);
        for (int i = 0; i < 700; ++i) {
            if (i % 3 == 0) {
                XGOOBJECT* p = XgoCreateObject(map, t, points, pos(rng), pos(rng), 0, nullptr);
                all.push_back(p);
            } else {
                all.push_back(rect(t, surfaces, pos(rng), pos(rng), size(rng), size(rng)));
            }
        }
        for (int i = 0; i < 80; ++i)
            XgoDeleteObject(map, all[std::size_t(rng()) % all.size()]);
        for (XGOOBJECT* o : all) {
            if (XgoGetObjectKind(map, o) == XGO_KIND_POINT && rng() % 4 == 0)
                XgoSetPointPosition(map, o, pos(rng), pos(rng), 0, 0);
        }
        std::vector<XGOOBJECT*> got = runMemorizingQuery(
            map, "Select From \"T\", \"Surfaces\" Where (Position IntersectingSelection) Options (Memorize);");
        auto pts = runMemorizingQuery(
            map, "Select From \"T\", \"Points\" Where (Position IntersectingSelection) Options (Memorize);");
        got.insert(got.end(), pts.begin(), pts.end());
        std::vector<XGOOBJECT*> want = brute();
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got, want) << "round " << round;
    }
    XgoSetBulkCreation(map, 1);
    XgoEndBulkCreation(map);
    XgoEndBulkCreation(map);  // an extra end is harmless
}
