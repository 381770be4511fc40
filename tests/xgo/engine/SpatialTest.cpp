/*
 * Checks the engine's spatial answers against independent references: selection-based and Topo
 * queries against hand-worked shapes, XgoOutlineTouchesObject against page outlines, the spatial
 * index against a brute-force box scan while objects are created, moved and deleted, and the
 * batched look-up XgoFindIntersectingObjects against one Topo query per probe, against GEOS and
 * against itself one probe at a time. The SpatialTest fixture gives each test type T with four
 * subtypes and a selected 100 by 100 square at the origin, so Position ... Selection queries
 * compare with that square unless a test clears and reselects. Shapes are a start point plus
 * relative steps, as the rings built in BatchedLookUpAnswersAsTheTopoQueries spell out.
 */
#include <geos_c.h>

#include <algorithm>
#include <random>

#include "EngineFixture.h"

// Shared by the tests below: the subtype numbers come from makeSubtype in creation order, and
// `square` is what the selection-based queries compare with.
class SpatialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // t is taken from this first call; the later calls name the same type and keep only their
        // subtype number.
        std::tie(t, zones) = makeSubtype(L"T", L"Zones", XGO_KIND_SURFACE);
        lines = makeSubtype(L"T", L"Lignes", XGO_KIND_LINE).second;
        surfaces = makeSubtype(L"T", L"Surfaces", XGO_KIND_SURFACE).second;
        points = makeSubtype(L"T", L"Points", XGO_KIND_POINT).second;
        // x, y, width, height: the square spans 0 to 100 on both axes, the range the brute-force
        // check in IndexStaysRightThroughCreationsMovesAndDeletions uses.
        square = rect(t, zones, 0, 0, 100, 100);
        // Selecting the square makes it the reference of the Position ... Selection queries until
        // a test calls XgoClearSelection.
        XgoHostSelectObject(map, square, 1);
    }
    short t = 0, zones = 0, lines = 0, surfaces = 0, points = 0;
    XGOOBJECT* square = nullptr;
};

TEST_F(SpatialTest, IntersectsCountsBoundaryContactAndIncludedInIsCoveredBy) {
    // One hand-worked shape, with whether it should intersect the square and whether it should
    // count as included in it.
    struct Case {
        const char* what;
        XGOOBJECT* object;
        bool intersects;
        bool included;
    };
    // The boundary cases fix the semantics: the edge line from (0,0) to (100,0) and the point
    // (100,50) lie wholly on the boundary yet count as included, so inclusion means covered-by;
    // the diagonal from (160,50) to (50,160) keeps x + y = 210 everywhere while the square never
    // exceeds 200, so only its box overlaps the square's.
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
    // The From clause names one subtype, so each subtype gets its own pair of queries; cases of
    // other subtypes are skipped at the check below.
    for (const char* sub : {"Lignes", "Surfaces", "Points"}) {
        std::string from = std::string("Select From \"T\", \"") + sub + "\" Where (Position ";
        auto hit = runMemorizingQuery(map, from + "IntersectingSelection) Options (Memorize, NoMenu);");
        auto in = runMemorizingQuery(map, from + "IncludedInSelection) Options (Memorize, NoMenu);");
        for (const Case& c : cases) {
            if (XgoGetObjectSubtypeNo(map, c.object) != XgoGetSubtypeNo(map, "T", sub)) continue;
            // std::count yields 0 or 1 here and is compared with the bool, so an object reported
            // twice also fails.
            EXPECT_EQ(std::count(hit.begin(), hit.end(), c.object), c.intersects) << c.what;
            EXPECT_EQ(std::count(in.begin(), in.end(), c.object), c.included) << c.what;
        }
    }

    // Topo against a named list gives the same answers.
    long named = XgoCreateNamedList(map, "zone");
    XgoAddToNamedList(map, named, square);
    auto viaList = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Options (Memorize, NoMenu) Topo (Intersecting \"zone\");");
    // Four Lignes cases intersect the square: inside, crossing, corner and edge.
    EXPECT_EQ(viaList.size(), 4u);
}

TEST_F(SpatialTest, NonRectangularZonesUseExactGeometry) {
    // Clearing the selection leaves the triangle as the only reference, so the square selected in
    // SetUp plays no part.
    XgoClearSelection(map);
    const int32_t tri[] = {100, 0, -100, 100};  // (0,0) (100,0) (0,100)
    XGOOBJECT* zone = XgoCreateObject(map, t, zones, 0, 0, 2, tri);
    XgoHostSelectObject(map, zone, 1);
    // Each shape sits against the hypotenuse x + y = 100: beyond runs from (60,60) to (100,100),
    // outside the triangle yet inside its box; touching starts at (50,50) on the hypotenuse and
    // leaves it; inside runs from (10,10) to (30,10); onEdge lies on the hypotenuse and inBoxOnly
    // past it.
    XGOOBJECT* beyond = line(t, lines, 60, 60, {40, 40});
    XGOOBJECT* touching = line(t, lines, 50, 50, {30, 30});
    XGOOBJECT* inside = line(t, lines, 10, 10, {20, 0});
    XGOOBJECT* onEdge = XgoCreateObject(map, t, points, 50, 50, 0, nullptr);
    XGOOBJECT* inBoxOnly = XgoCreateObject(map, t, points, 90, 90, 0, nullptr);
    auto hit = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Where (Position IntersectingSelection) Options (Memorize);");
    // Compared as ordered vectors, so the results must also come in creation order; beyond being
    // absent shows the exact outline is used, not the box.
    EXPECT_EQ(hit, (std::vector<XGOOBJECT*>{touching, inside}));
    auto in = runMemorizingQuery(
        map, "Select From \"T\", \"Lignes\" Where (Position IncludedInSelection) Options (Memorize);");
    EXPECT_EQ(in, (std::vector<XGOOBJECT*>{inside}));
    auto pts = runMemorizingQuery(
        map, "Select From \"T\", \"Points\" Where (Position IncludedInSelection) Options (Memorize);");
    // The point on the hypotenuse counts as included, as boundary points of the square do.
    EXPECT_EQ(pts, (std::vector<XGOOBJECT*>{onEdge}));
    (void)beyond;
    (void)inBoxOnly;
}

TEST_F(SpatialTest, OutlineTouchesObject) {
    // A page outline read back as 16-bit offsets, tested against a district.
    XGOOBJECT* district = rect(t, surfaces, 200, 0, 50, 50);
    XGOOBJECT* street = line(t, lines, 0, 150, {300, 0});
    XGOPOINT start{0, 0};
    // Four relative steps of 100 close a 100 by 100 square; from (0,0) it lies on `square`, while
    // the district (x 200 to 250) and the street at y = 150 stay clear of it.
    const int16_t page[] = {100, 0, 0, 100, -100, 0, 0, -100};
    EXPECT_EQ(XgoOutlineTouchesObject(map, square, &start, 4, page), 1);
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &start, 4, page), 0);
    EXPECT_EQ(XgoOutlineTouchesObject(map, street, &start, 4, page), 0);
    XGOPOINT corner{250, 50};  // shares one corner with the district
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &corner, 4, page), 1);
    XGOPOINT above{0, 150};  // its bottom edge runs along the street
    EXPECT_EQ(XgoOutlineTouchesObject(map, street, &above, 4, page), 1);
    // A missing start point or outline answers 0, the same as no contact.
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, nullptr, 4, page), 0);
    EXPECT_EQ(XgoOutlineTouchesObject(map, district, &start, 4, nullptr), 0);
}

TEST_F(SpatialTest, IndexStaysRightThroughCreationsMovesAndDeletions) {
    // A fixed seed gives the same scenario on each run, so a failing round can be replayed.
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
        // Rounds 3 to 5 create their objects after XgoSetBulkCreation(map, 0), rounds 0 to 2
        // before it, so the index is checked on both sides of that call.
        if (round == 3) XgoSetBulkCreation(map, 0);
        for (int i = 0; i < 700; ++i) {
            // One object in three is a point, the others rectangles 1 to 30 units on a side.
            if (i % 3 == 0) {
                XGOOBJECT* p = XgoCreateObject(map, t, points, pos(rng), pos(rng), 0, nullptr);
                all.push_back(p);
            } else {
                all.push_back(rect(t, surfaces, pos(rng), pos(rng), size(rng), size(rng)));
            }
        }
        // Random picks may repeat or hit an object already deleted; the check relies only on what
        // the engine still reports.
        for (int i = 0; i < 80; ++i)
            XgoDeleteObject(map, all[std::size_t(rng()) % all.size()]);
        for (XGOOBJECT* o : all) {
            // About a quarter of the points move, so the index must follow positions changed after
            // creation.
            if (XgoGetObjectKind(map, o) == XGO_KIND_POINT && rng() % 4 == 0)
                XgoSetPointPosition(map, o, pos(rng), pos(rng), 0, 0);
        }
        std::vector<XGOOBJECT*> got = runMemorizingQuery(
            map, "Select From \"T\", \"Surfaces\" Where (Position IntersectingSelection) Options (Memorize);");
        auto pts = runMemorizingQuery(
            map, "Select From \"T\", \"Points\" Where (Position IntersectingSelection) Options (Memorize);");
        got.insert(got.end(), pts.begin(), pts.end());
        std::vector<XGOOBJECT*> want = brute();
        // The concatenated query results and the creation-ordered brute list are sorted so they
        // compare as sets.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got, want) << "round " << round;
    }
    XgoSetBulkCreation(map, 1);
    XgoEndBulkCreation(map);
    XgoEndBulkCreation(map);  // an extra end is harmless
}

namespace {

// One callback report: the probe's position in the array handed to XgoFindIntersectingObjects and
// the object found; the defaulted == lets whole result vectors be compared in order.
struct Match {
    long probe;
    XGOOBJECT* found;
    bool operator==(const Match&) const = default;
};

// Appends each report to the vector passed as data and returns 1 to go on; a callback returning 0
// ends the look-up, as BatchedLookUpRefusals shows.
int collectMatch(long probe, XGOOBJECT* found, void* data) {
    static_cast<std::vector<Match>*>(data)->push_back({probe, found});
    return 1;
}

// Exact intersection by GEOS alone, of an outline given by its points.
bool geosIntersects(GEOSContextHandle_t ctx, const std::vector<std::pair<int, int>>& a,
                    const std::vector<std::pair<int, int>>& ring) {
    // Builds a 2-D coordinate sequence; the ring lists its first point again at the end, as a
    // closed GEOS ring needs.
    auto sequence = [&](const std::vector<std::pair<int, int>>& pts) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
        for (unsigned i = 0; i < pts.size(); ++i)
            GEOSCoordSeq_setXY_r(ctx, seq, i, pts[i].first, pts[i].second);
        return seq;
    };
    // A one-point outline becomes a point, since a line string needs at least two points.
    GEOSGeometry* g = a.size() == 1 ? GEOSGeom_createPointFromXY_r(ctx, a[0].first, a[0].second)
                                    : GEOSGeom_createLineString_r(ctx, sequence(a));
    // GEOS takes ownership of the sequences and of the shell ring, so only the two top geometries
    // are destroyed below.
    GEOSGeometry* r = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, sequence(ring)), nullptr, 0);
    // GEOSIntersects_r answers 2 on error, so only 1 counts as a hit.
    const char answer = GEOSIntersects_r(ctx, g, r);
    GEOSGeom_destroy_r(ctx, g);
    GEOSGeom_destroy_r(ctx, r);
    return answer == 1;
}

}  // namespace

TEST_F(SpatialTest, BatchedLookUpAnswersAsTheTopoQueries) {
    // Zones: rectangles and triangles; probes: lines, points (as objects and
    // as bare positions) and surfaces, many on the zones' edges and corners.
    XgoClearSelection(map);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pos(0, 40), len(-12, 12), size(1, 12);
    // Positions on a 10-unit grid from 0 to 400 put many probes exactly on zone edges and corners,
    // where exact and approximate tests part ways.
    auto grid = [&] { return pos(rng) * 10; };
    std::vector<XGOOBJECT*> zoneObjects;
    std::vector<std::vector<std::pair<int, int>>> rings;
    for (int i = 0; i < 60; ++i) {
        const int x = grid(), y = grid(), w = size(rng) * 10, h = size(rng) * 10;
        // Every third zone is a right triangle: steps (w,0) then (-w,h) give the corners listed in
        // its ring, closed by repeating (x,y).
        if (i % 3 == 0) {
            const int32_t tri[] = {w, 0, -w, h};
            zoneObjects.push_back(XgoCreateObject(map, t, surfaces, x, y, 2, tri));
            rings.push_back({{x, y}, {x + w, y}, {x, y + h}, {x, y}});
        } else {
            // Zones go into `surfaces`, the subtype the look-ups search; surface probes go into
            // `zones`, so no probe is searched against itself.
            zoneObjects.push_back(rect(t, surfaces, x, y, w, h));
            rings.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}});
        }
    }
    std::vector<XGOPROBE> probes;
    std::vector<XGOOBJECT*> probeObjects;  // the object each probe stands for
    std::vector<std::vector<std::pair<int, int>>> probeOutlines;
    for (int i = 0; i < 150; ++i) {
        const int x = grid(), y = grid();
        if (i % 3 == 0) {
            XGOOBJECT* p = XgoCreateObject(map, t, points, x, y, 0, nullptr);
            // Point probes alternate between carrying the object and only its position: i = 3
            // passes the object, i = 0 passes nullptr with x and y. The object is still kept in
            // probeObjects so the Topo reference has something to put in the named list.
            probes.push_back({i % 2 ? p : nullptr, x, y});
            probeObjects.push_back(p);
            probeOutlines.push_back({{x, y}});
        } else if (i % 3 == 1) {
            const int dx1 = len(rng) * 5, dy1 = len(rng) * 5, dx2 = len(rng) * 5, dy2 = len(rng) * 5;
            probeObjects.push_back(line(t, lines, x, y, {dx1, dy1, dx2, dy2}));
            // Object probes leave the position at 0,0; the object's own geometry is used.
            probes.push_back({probeObjects.back(), 0, 0});
            probeOutlines.push_back({{x, y}, {x + dx1, y + dy1}, {x + dx1 + dx2, y + dy1 + dy2}});
        } else {
            probeObjects.push_back(rect(t, zones, x, y, size(rng) * 5, size(rng) * 5));
            probes.push_back({probeObjects.back(), 0, 0});
            // No outline: surface probes are checked against the Topo queries only, not GEOS.
            probeOutlines.push_back({});
        }
    }
    std::vector<Match> intersecting, covering;
    // Same probes, two relations; each call returns the number of reports it made.
    const long hits = XgoFindIntersectingObjects(map, t, surfaces, XGO_RELATION_INTERSECTS, probes.data(),
                                                 long(probes.size()), collectMatch, &intersecting);
    const long inside = XgoFindIntersectingObjects(map, t, surfaces, XGO_RELATION_COVERS, probes.data(),
                                                   long(probes.size()), collectMatch, &covering);
    EXPECT_EQ(hits, long(intersecting.size()));
    EXPECT_EQ(inside, long(covering.size()));

    std::vector<Match> wantIntersecting, wantCovering;
    // The reference puts each probe alone in the named list "probe" for one Topo query and removes
    // it before the next, so the list never holds more than one object.
    const long list = XgoCreateNamedList(map, "probe");
    GEOSContextHandle_t ctx = GEOS_init_r();
    for (size_t p = 0; p < probes.size(); ++p) {
        XgoAddToNamedList(map, list, probeObjects[p]);
        const auto found = runMemorizingQuery(
            map, "Select From \"T\", \"Surfaces\" Options (Memorize, NoMenu) Topo (Intersecting \"probe\");");
        XgoRemoveFromNamedList(map, list, probeObjects[p]);
        // The inclusion query selects from the probe's own subtype, so its name is needed to see
        // whether the probe comes out.
        char subtypeName[64] = {};
        XgoGetSubtypeName(map, t, XgoGetObjectSubtypeNo(map, probeObjects[p]), subtypeName, sizeof subtypeName);
        for (XGOOBJECT* zone : found) {
            wantIntersecting.push_back({long(p), zone});
            // For covering the roles swap: the zone goes into the list and the query asks whether
            // the probe is included in it.
            XgoAddToNamedList(map, list, zone);
            const auto inside =
                runMemorizingQuery(map, std::string("Select From \"T\", \"") + subtypeName +
                                            "\" Options (Memorize, NoMenu) Topo (IncludedIn \"probe\");");
            XgoRemoveFromNamedList(map, list, zone);
            if (std::count(inside.begin(), inside.end(), probeObjects[p])) wantCovering.push_back({long(p), zone});
        }
        // Lines and points against every zone, by GEOS alone.
        if (probeOutlines[p].empty()) continue;
        for (size_t z = 0; z < zoneObjects.size(); ++z) {
            // Every zone, found or not, is compared with GEOS, so a zone missed by both the
            // look-up and Topo still fails here.
            EXPECT_EQ(std::count(found.begin(), found.end(), zoneObjects[z]) == 1,
                      geosIntersects(ctx, probeOutlines[p], rings[z]))
                << "probe " << p << " zone " << z;
        }
    }
    GEOS_finish_r(ctx);
    // Equal vectors also require the batched reports grouped by probe in array order and, within a
    // probe, in the order the Topo query lists its zones.
    EXPECT_EQ(intersecting, wantIntersecting);
    EXPECT_EQ(covering, wantCovering);
    // Lower bounds keep the comparison from passing on a nearly empty scene; covering must report
    // fewer matches than intersecting.
    EXPECT_GT(intersecting.size(), 100u);
    EXPECT_GT(covering.size(), 20u);
    EXPECT_LT(covering.size(), intersecting.size());
}

TEST_F(SpatialTest, BatchedLookUpRefusals) {
    XGOOBJECT* gone = line(t, lines, 10, 10, {10, 10});
    XgoDeleteObject(map, gone);
    std::vector<Match> matches;
    // Probe 0 is a deleted object, probe 1 the bare position (50,50) inside the square, probe 2 a
    // bare position far from any zone; the first case's answer 1 is the square found by probe 1.
    const XGOPROBE probes[] = {{gone, 0, 0}, {nullptr, 50, 50}, {nullptr, 500, 500}};
    // Each case changes one argument of an otherwise valid call and gives the expected return: a
    // match count, or -1 when the call is refused.
    struct Case {
        const char* what;
        short subtype;
        long relation;
        const XGOPROBE* probes;
        long count;
        XGOMATCHPROC proc;
        long answer;
    } cases[] = {
        {"deleted probe and far point find nothing", zones, XGO_RELATION_INTERSECTS, probes, 3, collectMatch, 1},
        {"no probe", zones, XGO_RELATION_COVERS, probes, 0, collectMatch, 0},
        {"unknown subtype", 99, XGO_RELATION_INTERSECTS, probes, 3, collectMatch, -1},
        {"unknown relation", zones, 3, probes, 3, collectMatch, -1},
        {"null probes", zones, XGO_RELATION_INTERSECTS, nullptr, 3, collectMatch, -1},
        {"null callback", zones, XGO_RELATION_INTERSECTS, probes, 3, nullptr, -1},
    };
    for (const Case& c : cases) {
        matches.clear();
        EXPECT_EQ(XgoFindIntersectingObjects(map, t, c.subtype, c.relation, c.probes, c.count, c.proc, &matches),
                  c.answer)
            << c.what;
    }
    // A null map is refused the same way.
    EXPECT_EQ(XgoFindIntersectingObjects(nullptr, t, zones, XGO_RELATION_INTERSECTS, probes, 3, collectMatch, &matches),
              -1);
    // The callback stops the look-up.
    rect(t, zones, 40, 40, 20, 20);
    const auto stop = [](long, XGOOBJECT*, void*) { return 0; };
    EXPECT_EQ(XgoFindIntersectingObjects(map, t, zones, XGO_RELATION_INTERSECTS, probes, 3, stop, nullptr), 1);
}

TEST_F(SpatialTest, LargeBatchAnswersAsItsProbesOneByOne) {
    // Enough probes for several rounds shared by two threads; zones are
    // rectangles and triangles (the latter tested through GEOS on both
    // threads), probes lines, surfaces and bare points, objects created after
    // the first look-up so that the spatial index is out of date when a large
    // batch starts.
    XgoClearSelection(map);
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> pos(0, 2000), len(-60, 60), size(5, 80);
    auto zone = [&] {
        const int x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
        if (rng() % 3 == 0) {
            const int32_t tri[] = {w, 0, -w, h};
            XgoCreateObject(map, t, surfaces, x, y, 2, tri);
        } else {
            rect(t, surfaces, x, y, w, h);
        }
    };
    for (int i = 0; i < 300; ++i)
        zone();
    std::vector<XGOPROBE> probes;
    // Of every five probes one is a bare point, one a surface in `zones` and three are lines:
    // 8000, 8000 and 24000 of the 40000.
    for (int i = 0; i < 40000; ++i) {
        const int x = pos(rng), y = pos(rng);
        if (i % 5 == 0) {
            probes.push_back({nullptr, x, y});
        } else if (i % 5 == 1) {
            probes.push_back({rect(t, zones, x, y, size(rng), size(rng)), 0, 0});
        } else {
            probes.push_back({line(t, lines, x, y, {len(rng), len(rng), len(rng), len(rng)}), 0, 0});
        }
        // The early look-up runs on the first 101 probes, then 300 more zones are added, so later
        // batches must see zones created after the index was last used.
        if (i == 100) {
            std::vector<Match> early;
            XgoFindIntersectingObjects(map, t, surfaces, XGO_RELATION_INTERSECTS, probes.data(), long(probes.size()),
                                       collectMatch, &early);
            for (int k = 0; k < 300; ++k)
                zone();
        }
    }
    for (long relation : {XGO_RELATION_INTERSECTS, XGO_RELATION_COVERS}) {
        std::vector<Match> batched, oneByOne;
        const long reported = XgoFindIntersectingObjects(map, t, surfaces, relation, probes.data(), long(probes.size()),
                                                         collectMatch, &batched);
        for (size_t p = 0; p < probes.size(); ++p) {
            std::vector<Match> alone;
            // A one-probe call numbers its reports 0, so they are renumbered with p to line up
            // with the batch.
            XgoFindIntersectingObjects(map, t, surfaces, relation, &probes[p], 1, collectMatch, &alone);
            for (const Match& m : alone)
                oneByOne.push_back({long(p), m.found});
        }
        EXPECT_EQ(reported, long(batched.size()));
        // The batch must give the same reports in the same order as the sequential calls.
        EXPECT_EQ(batched, oneByOne) << "relation " << relation;
        EXPECT_GT(batched.size(), 1000u);

        // A stop in the second thread's half of a round ends the look-up there.
        struct Stop {
            std::vector<Match> seen;
            size_t after;
        } stop{{}, oneByOne.size() * 3 / 4};
        const auto stopping = [](long probe, XGOOBJECT* found, void* data) {
            auto* s = static_cast<Stop*>(data);
            s->seen.push_back({probe, found});
            // Returns 0 on the report that brings seen up to after, so exactly after reports are
            // delivered, the stopping one included.
            return s->seen.size() < s->after ? 1 : 0;
        };
        EXPECT_EQ(
            XgoFindIntersectingObjects(map, t, surfaces, relation, probes.data(), long(probes.size()), stopping, &stop),
            long(stop.after));
        // The delivered reports must be the first after of the sequential order: nothing from a
        // later probe may arrive before the stop.
        EXPECT_TRUE(std::equal(stop.seen.begin(), stop.seen.end(), oneByOne.begin()));
    }
}
