/*
 * Exercises the engine's object calls on the fixture's map. It covers unit records, surfaces and
 * lines built from 32-bit moves, and reading an outline back as a start point plus 16-bit offsets.
 * It also covers duplicating an object, turning one into a point, refusing bad handles, and the
 * map extent and update brackets. The helper int32At pulls unaligned integers out of raw records.
 * The helper outline rebuilds absolute points by adding each offset to the previous point. Tests
 * that check byte offsets inside a record the engine fills first pre-fill the buffer with a
 * pattern, then read the bytes back with memcpy.
 */
#include <cstring>

#include "EngineFixture.h"

namespace {

// Reads four bytes at any offset through memcpy, since offsets such as 6 and 10 are not multiples
// of 4 and casting to int32_t there would be a misaligned access.
int32_t int32At(const void* record, std::size_t offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(record) + offset, 4);
    return v;
}

// Rebuilds absolute points from XgoGetObjectLocation + XgoGetObjectPoints, as
// the add-on's outline reader does.
std::vector<XGOPOINT> outline(XGOMAP map, XGOOBJECT* o) {
    // Gives an empty vector when the location cannot be read; if XgoGetObjectPoints answers -1 the
    // loop does nothing and only the start point comes back.
    XGOLOCATION loc;
    if (!XgoGetObjectLocation(map, o, &loc)) return {};
    std::vector<int16_t> buf(2 * XGO_MAX_OUTLINE_OFFSETS);
    long n = XgoGetObjectPoints(map, o, buf.data());
    // The start point sits at bytes 6 and 10 of the location record; each offset pair is added to
    // the last point, so n offsets give n + 1 points.
    std::vector<XGOPOINT> pts{{int32At(&loc, 6), int32At(&loc, 10)}};
    for (long i = 0; i < n; ++i) {
        pts.push_back({pts.back().x + buf[2 * i], pts.back().y + buf[2 * i + 1]});
    }
    return pts;
}

}  // namespace

// A new map has precision 0 and decimetre units; each unit record carries its factor to metres as
// a double at byte 226.
TEST_F(EngineTest, NewMapUsesDecimetreAndUnitFactorAtOffset226) {
    EXPECT_EQ(XgoGetMapPrecision(map), 0);
    long dm = XgoGetUnitCode("dm");
    EXPECT_EQ(XgoGetMapUnit(map), dm);
    struct {
        const char* symbol;
        double factor;
    } units[] = {{"m", 1.0}, {"dm", 0.1}, {"mm", 0.001}, {"km", 1000.0}};
    for (auto& u : units) {
        long code = XgoGetUnitCode(u.symbol);
        ASSERT_NE(code, 0) << u.symbol;
        unsigned char record[240];
        // The pattern fill makes the check at 226 fail unless the call itself wrote those eight
        // bytes.
        std::memset(record, 0xAB, sizeof record);
        ASSERT_EQ(XgoGetUnitInfo(code, reinterpret_cast<XGOUNITINFO*>(record)), 1);
        double factor;
        std::memcpy(&factor, record + 226, sizeof factor);
        EXPECT_EQ(factor, u.factor) << u.symbol;
    }
    // An unknown symbol gives code 0, and code 0 or a null record makes XgoGetUnitInfo answer 0.
    EXPECT_EQ(XgoGetUnitCode("furlong"), 0);
    XGOUNITINFO info;
    EXPECT_EQ(XgoGetUnitInfo(0, &info), 0);
    EXPECT_EQ(XgoGetUnitInfo(dm, nullptr), 0);
}

TEST_F(EngineTest, SurfaceFromMovesIsClosedAndOutlineReadsBack) {
    auto [t, s] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE);
    // A page of 52 500 x 74 200 dm: moves beyond 16 bits come back as steps.
    const int32_t moves[] = {52500, 0, 0, -74200, -52500, 0, 0, 74200};
    // Tracing from (1000, 900000): right to 53500, down to 825800, left to 1000, then up to the
    // start again, so the box is 1000..53500 by 825800..900000.
    XGOOBJECT* page = XgoCreateObject(map, t, s, 1000, 900000, 4, moves);
    ASSERT_NE(page, nullptr);
    int32_t x1, y1, x2, y2;
    ASSERT_EQ(XgoGetObjectBox(map, page, &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{1000, 825800, 53500, 900000}));

    long n = XgoGetObjectPoints(map, page, nullptr);
    // Each move is cut into 16-bit steps: 52 500 needs two and 74 200 needs three, so the four
    // moves give 2 + 3 + 2 + 3 = 10 offsets.
    EXPECT_EQ(n, 2 + 3 + 2 + 3);
    std::vector<XGOPOINT> pts = outline(map, page);
    ASSERT_EQ(pts.size(), std::size_t(n + 1));
    EXPECT_EQ(pts.front().x, 1000);
    EXPECT_EQ(pts.front().y, 900000);
    EXPECT_EQ(pts.back().x, pts.front().x);  // closed
    EXPECT_EQ(pts.back().y, pts.front().y);
    // The far corner (53500, 825800) must appear exactly once among the rebuilt points.
    int corners = 0;
    for (const XGOPOINT& p : pts)
        corners += (p.x == 53500 && p.y == 825800);
    EXPECT_EQ(corners, 1);

    // An open outline of a surface is closed by the host.
    const int32_t open[] = {10, 0, 0, 10};
    XGOOBJECT* tri = XgoCreateObject(map, t, s, 0, 0, 2, open);
    // The two moves from (0, 0) reach (10, 10); the host adds a third offset back to the origin.
    EXPECT_EQ(XgoGetObjectPoints(map, tri, nullptr), 3);

    // Coordinates leaving 32 bits, or moves without data, are refused.
    const int32_t far[] = {2'000'000'000, 0, 2'000'000'000, 0};
    // The second move would take x to 4 000 000 000, beyond int32_t, so creation fails; a non-zero
    // count with null moves and the unknown subtype 99 fail too.
    EXPECT_EQ(XgoCreateObject(map, t, s, 0, 0, 2, far), nullptr);
    EXPECT_EQ(XgoCreateObject(map, t, s, 0, 0, 3, nullptr), nullptr);
    EXPECT_EQ(XgoCreateObject(map, t, 99, 0, 0, 0, nullptr), nullptr);
}

TEST_F(EngineTest, OutlineTooLongForTheBufferIsRefusedBeforeAnyWork) {
    auto [t, s] = makeSubtype(L"Reseau", L"Ligne", 2);
    // 50 000 moves of two thousand million units each: 3 000 million 16-bit
    // steps, which the host must not walk through to answer "too long".
    std::vector<int32_t> zigzag;
    // Alternating moves of plus and minus two thousand million keep x between -1 000 000 000 and 1
    // 000 000 000, so every point stays within 32 bits.
    for (int k = 0; k < 50'000; ++k) {
        zigzag.push_back(k % 2 ? -2'000'000'000 : 2'000'000'000);
        zigzag.push_back(0);
    }
    XGOOBJECT* o = line(t, s, -1'000'000'000, 0, zigzag);
    ASSERT_NE(o, nullptr);
    std::vector<int16_t> buf(2 * XGO_MAX_OUTLINE_OFFSETS);
    // With a buffer the call answers -1 since the offsets exceed XGO_MAX_OUTLINE_OFFSETS; without
    // one it answers the count, 61 038 per move, as 2 000 000 000 in steps of at most 32 767
    // rounds up to 61 038.
    EXPECT_EQ(XgoGetObjectPoints(map, o, buf.data()), -1);
    EXPECT_EQ(XgoGetObjectPoints(map, o, nullptr), 50'000L * 61'038);

    // Few points, but their moves split into more offsets than the buffer holds.
    XGOOBJECT* few = line(t, s, -1'000'000'000, 0, {2'000'000'000, 0, -2'000'000'000, 0});
    ASSERT_NE(few, nullptr);
    // Two moves give 2 × 61 038 = 122 076 offsets, more than the buffer takes, so the counting
    // call succeeds while the filling call answers -1.
    EXPECT_EQ(XgoGetObjectPoints(map, few, nullptr), 2 * 61'038);
    EXPECT_EQ(XgoGetObjectPoints(map, few, buf.data()), -1);
}

TEST_F(EngineTest, LocationRecordGivesLineEndsAtOffsets6To18) {
    auto [t, s] = makeSubtype(L"Voirie", L"Rues", XGO_KIND_LINE);
    // The line starts at (100, 200) and moves by (50, 70) then (30, -20), ending at (180, 250),
    // which the record holds at bytes 14 and 18 after the start at 6 and 10.
    XGOOBJECT* street = line(t, s, 100, 200, {50, 70, 30, -20});
    unsigned char rec[40];
    std::memset(rec, 0xCD, sizeof rec);
    ASSERT_EQ(XgoGetObjectLocation(map, street, reinterpret_cast<XGOLOCATION*>(rec)), 1);
    EXPECT_EQ(int32At(rec, 6), 100);
    EXPECT_EQ(int32At(rec, 10), 200);
    EXPECT_EQ(int32At(rec, 14), 180);
    EXPECT_EQ(int32At(rec, 18), 250);

    // The index's reference point: duplicate, make a point keeping the
    // location, read the ends, then place the point on one of them.
    XGOOBJECT* tmp = XgoDuplicateObject(map, street);
    ASSERT_NE(tmp, nullptr);
    // XgoMakePoint with 1 keeps the location, so the end read from the duplicate still matches the
    // line's end although it now has no offsets.
    ASSERT_EQ(XgoMakePoint(map, tmp, 1), 1);
    EXPECT_EQ(XgoGetObjectKind(map, tmp), XGO_KIND_POINT);
    EXPECT_EQ(XgoGetObjectPoints(map, tmp, nullptr), 0);
    ASSERT_EQ(XgoGetObjectLocation(map, tmp, reinterpret_cast<XGOLOCATION*>(rec)), 1);
    EXPECT_EQ(int32At(rec, 14), 180);
    EXPECT_EQ(int32At(rec, 18), 250);
    // Once the point is placed on the end, its start at byte 6 becomes 180 as well.
    ASSERT_EQ(XgoSetPointPosition(map, tmp, 180, 250, 1, 0), 1);
    ASSERT_EQ(XgoGetObjectLocation(map, tmp, reinterpret_cast<XGOLOCATION*>(rec)), 1);
    EXPECT_EQ(int32At(rec, 6), 180);
    EXPECT_EQ(int32At(rec, 14), 180);
    EXPECT_EQ(int32At(rec, 18), 250);
    EXPECT_EQ(XgoDeleteObject(map, tmp), 1);
    // The original is untouched.
    EXPECT_EQ(XgoGetObjectKind(map, street), XGO_KIND_LINE);
    EXPECT_EQ(XgoGetObjectPoints(map, street, nullptr), 2);
    // Only points can be moved.
    EXPECT_EQ(XgoSetPointPosition(map, street, 0, 0, 0, 0), 0);
}

TEST_F(EngineTest, StaleForeignAndNullHandlesFailCleanly) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE, {L"Nom"});
    XGOOBJECT* dead = rect(t, s, 0, 0, 10, 10);
    XGOOBJECT* alive = rect(t, s, 0, 0, 10, 10);
    ASSERT_TRUE(setText(dead, 1, L"x"));
    ASSERT_EQ(XgoDeleteObject(map, dead), 1);

    // A second map yields handles that are live but belong elsewhere; the lambda builds a subtype
    // there with XgoCreateSchema, which fills r.typeNo and r.subtypeNo, then a three-move surface.
    XGOMAP other = XgoHostNewMap("other");
    auto otherType = [&] {
        SchemaRecord r{};
        r.typeName = L"T";
        r.subtypeName = L"S";
        r.code = XGO_KIND_SURFACE;
        XgoCreateSchema(other, 1, &r);
        const int32_t mv[] = {1, 0, 0, 1, -1, 0};
        return XgoCreateObject(other, r.typeNo, r.subtypeNo, 0, 0, 3, mv);
    };
    XGOOBJECT* foreign = otherType();
    ASSERT_NE(foreign, nullptr);
    // An address the engine never returned, cast to a handle.
    XGOOBJECT* garbage = reinterpret_cast<XGOOBJECT*>(std::uintptr_t(0xDEADBEEF));

    long list = XgoCreateList(map);
    // Every call must answer its failure value (0, -1 or null) for a deleted object, another map's
    // object, a made-up address and null alike.
    for (XGOOBJECT* bad : {dead, foreign, garbage, static_cast<XGOOBJECT*>(nullptr)}) {
        int32_t x = 7;
        XGOLOCATION loc;
        wchar_t name[8];
        EXPECT_EQ(XgoDeleteObject(map, bad), 0);
        EXPECT_EQ(XgoGetObjectKind(map, bad), 0);
        EXPECT_EQ(XgoGetObjectTypeNo(map, bad), 0);
        EXPECT_EQ(XgoGetObjectSubtypeNo(map, bad), 0);
        EXPECT_EQ(XgoGetObjectBox(map, bad, &x, &x, &x, &x), 0);
        // x still holding 7 shows that a failed box call writes none of its outputs.
        EXPECT_EQ(x, 7);
        EXPECT_EQ(XgoGetObjectLocation(map, bad, &loc), 0);
        EXPECT_EQ(XgoGetObjectPoints(map, bad, nullptr), -1);
        EXPECT_EQ(XgoOpenObjectRecord(map, bad), nullptr);
        EXPECT_EQ(XgoDuplicateObject(map, bad), nullptr);
        EXPECT_EQ(XgoMakePoint(map, bad, 1), 0);
        EXPECT_EQ(XgoGetObjectName(map, bad, name, 8), 0);
        EXPECT_EQ(XgoAddToList(map, list, bad), 0);
        EXPECT_EQ(XgoHostSelectObject(map, bad, 1), 0);
        XGOPOINT p{0, 0};
        const int16_t off[] = {1, 0};
        EXPECT_EQ(XgoOutlineTouchesObject(map, bad, &p, 1, off), 0);
    }
    // None of the four additions reached the list.
    EXPECT_EQ(XgoGetListCount(map, list), 0);

    // Every handle of a closed map goes stale, its map handle too.
    ASSERT_EQ(XgoHostCloseMap(other), 1);
    EXPECT_EQ(XgoGetObjectKind(other, foreign), 0);
    EXPECT_EQ(XgoGetMapPrecision(other), -1);
    EXPECT_EQ(XgoCreateList(other), 0);
    // Closing the other map leaves the fixture's map current.
    EXPECT_EQ(XgoGetCurrentMap(), map);

    // And after the session is gone nothing crashes.
    XgoSessionDestroy();
    EXPECT_EQ(XgoGetCurrentMap(), nullptr);
    EXPECT_EQ(XgoGetObjectKind(map, alive), 0);
    EXPECT_EQ(XgoCreateList(map), 0);
    // A new session works again, and the old object handle is stale in the session's new map.
    EXPECT_EQ(XgoSessionCreate(), 1);
    EXPECT_EQ(XgoGetObjectKind(XgoHostNewMap("again"), alive), 0);
}

TEST_F(EngineTest, DuplicateCopiesGeometryAndFields) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE, {L"Nom", L"Code"});
    XGOOBJECT* a = rect(t, s, 5, 6, 10, 20);
    setText(a, 1, L"Île");
    XGOOBJECT* b = XgoDuplicateObject(map, a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(fieldText(b, 1), L"Île");
    EXPECT_EQ(outline(map, a).size(), outline(map, b).size());
    // The name is the first character field, else subtype and identifier.
    wchar_t name[16];
    // 4 counts the three characters of "Île" plus the terminating NUL.
    EXPECT_EQ(XgoGetObjectName(map, b, name, 16), 4);
    EXPECT_EQ(std::wstring(name), L"Île");
    setText(b, 1, L"");
    // A null buffer asks only for the size; with the text field emptied, the name falls back to
    // the subtype name "S", a space, then the identifier.
    long n = XgoGetObjectName(map, b, nullptr, 0);
    std::wstring full(std::size_t(n), L'\0');
    XgoGetObjectName(map, b, full.data(), n);
    EXPECT_EQ(full.substr(0, 2), L"S ");
}

TEST_F(EngineTest, MapExtentCoversDeclaredExtentAndObjects) {
    XGORECT ext{};
    const XGORECT declared{0, 0, 1000, 1000};
    ASSERT_EQ(XgoHostSetMapExtent(map, &declared), 1);
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE);
    rect(t, s, 900, -50, 500, 100);
    ASSERT_EQ(XgoGetMapExtent(map, &ext), 1);
    // The object reaches x 1400 and y -50, outside the declared 0..1000 square, so the extent is
    // the union: x from 0 to 1400, y from -50 to 1000.
    EXPECT_EQ((std::vector<int>{ext.x1, ext.y1, ext.x2, ext.y2}), (std::vector<int>{0, -50, 1400, 1000}));
}

TEST_F(EngineTest, UpdateBracketsNestAndRefuseAnUnmatchedEnd) {
    // Begin and end nest like a counter: two opens need two closes, and a third close with nothing
    // open answers 0.
    EXPECT_EQ(XgoBeginUpdate(map), 1);
    EXPECT_EQ(XgoBeginUpdate(map), 1);
    EXPECT_EQ(XgoEndUpdate(map), 1);
    EXPECT_EQ(XgoEndUpdate(map), 1);
    EXPECT_EQ(XgoEndUpdate(map), 0);
    EXPECT_EQ(XgoBeginUpdate(nullptr), 0);
    // The bulk pair as page generation uses it: one opening, several closings.
    EXPECT_EQ(XgoSetBulkCreation(map, 0), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(XgoSetBulkCreation(map, 1), 1);
        EXPECT_EQ(XgoEndBulkCreation(map), 1);
    }
    EXPECT_EQ(XgoEndBulkCreation(nullptr), 0);
}
