// Engine speed goals:
//  - creating 1 000 000 four-point surfaces with three text fields through
//    xgo.h (goal: at least 1 000 000 objects/s);
//  - finding one object by field value among 1 000 000 (goal: under 10 us),
//    through the engine's index and through a compiled query;
//  - 100 000 intersect queries of page-sized rectangles against 1 000 000
//    line objects (goal: under 2 s in all);
//  - the engine's memory for a rectangle with five short texts, like an
//    atlas's grid cell (goal: at most 250 bytes an object).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>
#include <string>
#include <vector>

#include "xgo.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "xgo_host.h"

namespace {

// Object count for the create, find and intersect benchmarks; the find benchmarks draw their
// search values from 0 to kObjects - 1.
constexpr int kObjects = 1'000'000;

// Type and subtype numbers read back from the schema record of the subtype.
struct Schema3 {
    short type = 0, subtype = 0;
};

// The first record declares the surface subtype and the next three add its text fields in the
// order NumPage, Nom, Ident. Field numbers 1 to 3 in createSurfaces follow this order. The numbers
// returned are read back from r[0] after XgoCreateSchema has filled it.
Schema3 makeSurfaceSubtype(XGOMAP map) {
    SchemaRecord r[4] = {};
    const wchar_t* fields[] = {L"NumPage", L"Nom", L"Ident"};
    r[0].typeName = L"Atlas";
    r[0].subtypeName = L"D_Bench";
    r[0].code = XGO_KIND_SURFACE;
    for (int i = 0; i < 3; ++i) {
        r[i + 1].typeName = L"Atlas";
        r[i + 1].subtypeName = L"D_Bench";
        r[i + 1].fieldName = fields[i];
        r[i + 1].code = XGO_FIELD_CHARACTER;
    }
    XgoCreateSchema(map, 4, r);
    return {r[0].typeNo, r[0].subtypeNo};
}

// Decimal text of v, zero-padded to `width` digits.
void digits(wchar_t* out, unsigned v, int width) {
    wchar_t tmp[16];
    int n = 0;
    // Digits are produced least significant first, padded with zeros, then written out reversed,
    // so digits(out, 42, 4) builds "2400" in tmp and writes "0042". A value of 0 still gives "0".
    // The width must stay below 16, and out must hold the longer of the digit count and width,
    // plus the terminator.
    do {
        tmp[n++] = wchar_t(L'0' + v % 10);
        v /= 10;
    } while (v);
    while (n < width)
        tmp[n++] = L'0';
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    out[n] = 0;
}

// The add-on's way: create from a start point and moves, open the record,
// write three texts, commit.
void createSurfaces(XGOMAP map, Schema3 s, int count) {
    // Four relative steps (right 500, down 700, left 500, up 700) that return to the start point
    // and outline a 500 x 700 rectangle.
    const int32_t moves[] = {500, 0, 0, -700, -500, 0, 0, 700};
    wchar_t num[16], ident[16];
    // Object creation is bracketed by XgoSetBulkCreation(map, 0) and then XgoSetBulkCreation(map,
    // 1) followed by XgoEndBulkCreation, the same order used by the other benchmarks.
    XgoSetBulkCreation(map, 0);
    for (int i = 0; i < count; ++i) {
        // Objects are laid out 1000 to a row, so they tile without overlap: i = 1234 starts at x =
        // 234 * 500 = 117000, y = 1 * 700 = 700.
        XGOOBJECT* o = XgoCreateObject(map, s.type, s.subtype, (i % 1000) * 500, (i / 1000) * 700, 4, moves);
        XGORECORD r = XgoOpenObjectRecord(map, o);
        // NumPage is i without padding, so each value from "0" to "999999" occurs exactly once;
        // the find benchmarks rely on this to expect one hit per lookup.
        digits(num, unsigned(i), 1);
        // For i = 1234, Ident is (1 + 1) * 1000 + 234 + 1 = 2235, written as "002235".
        digits(ident, unsigned((i / 1000 + 1) * 1000 + i % 1000 + 1), 6);
        XgoSetFieldText(map, r, 1, num);
        XgoSetFieldText(map, r, 2, L"Atlas Nord");
        XgoSetFieldText(map, r, 3, ident);
        XgoCommitObjectRecord(map, r);
    }
    XgoSetBulkCreation(map, 1);
    XgoEndBulkCreation(map);
}

// Map creation, schema setup and map closing are paused out of the timing, so only createSurfaces
// is measured. SetItemsProcessed turns the result into objects per second.
void BM_CreateSurfacesWithThreeFields(benchmark::State& state) {
    XgoSessionCreate();
    for (auto _ : state) {
        state.PauseTiming();
        XGOMAP map = XgoHostNewMap("bench");
        Schema3 s = makeSurfaceSubtype(map);
        state.ResumeTiming();
        createSurfaces(map, s, kObjects);
        state.PauseTiming();
        XgoHostCloseMap(map);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    XgoSessionDestroy();
}
BENCHMARK(BM_CreateSurfacesWithThreeFields)->Unit(benchmark::kMillisecond)->Iterations(3);

// Builds a session and a map of kObjects surfaces in its constructor, before any timing loop
// starts. The destructor only destroys the session.
struct FindFixture {
    XGOMAP map = nullptr;
    Schema3 s;
    FindFixture() {
        XgoSessionCreate();
        map = XgoHostNewMap("find");
        s = makeSurfaceSubtype(map);
        createSurfaces(map, s, kObjects);
    }
    ~FindFixture() { XgoSessionDestroy(); }
};

void BM_FindByFieldThroughIndex(benchmark::State& state) {
    FindFixture f;
    xgo::Map& m = *xgo::Session::get()->map(f.map);
    xgo::Subtype& sub = *m.schema().subtype(f.s.type, f.s.subtype);
    m.findEqual(sub, 1, "0");  // the first lookup builds the index
    std::mt19937 rng(1);
    std::size_t found = 0;
    for (auto _ : state) {
        // Each drawn value names exactly one object, so found should equal the iteration count
        // when every lookup succeeds.
        std::string value = std::to_string(rng() % kObjects);
        found += m.findEqual(sub, 1, value).size();
    }
    if (found != std::size_t(state.iterations())) state.SkipWithError("lookup missed");
}
BENCHMARK(BM_FindByFieldThroughIndex)->Unit(benchmark::kMicrosecond);

void BM_FindByFieldThroughQuery(benchmark::State& state) {
    FindFixture f;
    std::mt19937 rng(2);
    char text[160];
    long found = 0;
    for (auto _ : state) {
        snprintf(text, sizeof text,
                 "Select From \"Atlas\", \"D_Bench\" Where (\"NumPage\" = \"%u\") Options (Memorize, NoMenu);",
                 unsigned(rng() % kObjects));
        // code and pos are filled by XgoCompileQuery and are not checked. The timed work includes
        // compiling, running and freeing the query on every iteration.
        long code = 0, pos = 0;
        XGOQUERY q = XgoCompileQuery(f.map, text, &code, &pos);
        XgoRunQuery(f.map, q);
        // The Memorize option places matches in the memorized list, and its count is expected to
        // be 1 per query.
        found += XgoGetListCount(f.map, XGO_LIST_MEMORIZED);
        XgoFreeQuery(q);
    }
    if (found != long(state.iterations())) state.SkipWithError("query missed");
}
BENCHMARK(BM_FindByFieldThroughQuery)->Unit(benchmark::kMicrosecond);

// 1 000 000 street-like polylines (2 to 4 points, 20 m to 200 m long) over a
// 400 km square, in decimetres; pages of A4 at 1/25 000 (5 250 m x 7 425 m),
// each meeting about 250 lines.
void BM_IntersectPagesWithLines(benchmark::State& state) {
    constexpr int kQueries = 100'000;
    // 4 000 000 dm is the 400 km side. Starts are drawn from 0 to kSide, each step is within ±1000
    // dm per axis, and 1 to 3 steps give lines of 2 to 4 points.
    constexpr int kSide = 4'000'000;  // dm
    XgoSessionCreate();
    XGOMAP map = XgoHostNewMap("lines");
    SchemaRecord r{};
    r.typeName = L"Voirie";
    r.subtypeName = L"Rues";
    r.code = XGO_KIND_LINE;
    XgoCreateSchema(map, 1, &r);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pos(0, kSide), step(-1000, 1000), npts(1, 3);
    std::vector<int32_t> moves;
    XgoSetBulkCreation(map, 0);
    for (int i = 0; i < kObjects; ++i) {
        moves.clear();
        int n = npts(rng);
        for (int k = 0; k < n; ++k) {
            moves.push_back(step(rng));
            moves.push_back(step(rng));
        }
        // A line starts at a random point and is followed by its n relative steps.
        XgoCreateObject(map, r.typeNo, r.subtypeNo, pos(rng), pos(rng), n, moves.data());
    }
    XgoSetBulkCreation(map, 1);
    XgoEndBulkCreation(map);

    xgo::Map& m = *xgo::Session::get()->map(map);
    xgo::Subtype& sub = *m.schema().subtype(r.typeNo, r.subtypeNo);
    const auto& geos = xgo::Session::get()->geos();
    std::vector<xgo::Point> page(5);
    std::size_t hits = 0;
    // rng continues from the creation loop, so each timing iteration queries different page
    // positions.
    for (auto _ : state) {
        for (int q = 0; q < kQueries; ++q) {
            int x = pos(rng), y = pos(rng);
            // 52 500 x 74 250 dm is the 5 250 m x 7 425 m page, given as a closed ring whose first
            // point is repeated at the end.
            page = {{x, y}, {x + 52500, y}, {x + 52500, y + 74250}, {x, y + 74250}, {x, y}};
            xgo::spatial::PreparedShape shape(geos, 4, page);
            hits += m.intersecting(sub, shape).size();
        }
    }
    // The average number of lines met per page, over all queries of all iterations.
    state.counters["lines_per_page"] = double(hits) / double(state.iterations() * kQueries);
    state.SetItemsProcessed(state.iterations() * kQueries);
    XgoSessionDestroy();
}
BENCHMARK(BM_IntersectPagesWithLines)->Unit(benchmark::kMillisecond)->Iterations(2);

// Heap bytes in use (small blocks and blocks of their own).
double heapInUse() {
    // glibc counters: uordblks is the bytes in use from the arena and hblkhd the bytes in
    // separately mapped blocks.
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// 141 000 rectangles (1 000 pages of 141 cells, bands and pages) with five
// short texts each, made the add-on's way; counts the heap they take.
void BM_RectangleWithFiveTexts(benchmark::State& state) {
    // 1000 pages of 141 cells each.
    constexpr int kRectangles = 141'000;
    double perObject = 0;
    for (auto _ : state) {
        // A fresh session on each iteration keeps earlier maps out of the measurement. Only the
        // last iteration's perObject is reported.
        XgoSessionCreate();
        XGOMAP map = XgoHostNewMap("cells");
        SchemaRecord r[6] = {};
        const wchar_t* fields[] = {L"NumCarreau", L"NumTuile", L"IdentInterne", L"Ligne", L"Colonne"};
        for (int i = 0; i < 6; ++i) {
            r[i].typeName = L"Atlas";
            r[i].subtypeName = L"Carreaux";
            // Record 0 is the surface subtype with no field name; records 1 to 5 add its five text
            // fields.
            r[i].fieldName = i ? fields[i - 1] : nullptr;
            r[i].code = i ? short(XGO_FIELD_CHARACTER) : short(XGO_KIND_SURFACE);
        }
        XgoCreateSchema(map, 6, r);
        const int32_t moves[] = {500, 0, 0, -700, -500, 0, 0, 700};
        wchar_t num[16], page[16], ident[16], row[8], column[8];
        // Measured after the schema is created, so only the objects and their texts are counted.
        const double before = heapInUse();
        XgoSetBulkCreation(map, 0);
        for (int i = 0; i < kRectangles; ++i) {
            XGOOBJECT* o =
                XgoCreateObject(map, r[0].typeNo, r[0].subtypeNo, (i % 1000) * 500, (i / 1000) * 700, 4, moves);
            XGORECORD rec = XgoOpenObjectRecord(map, o);
            // For i = 300 the five texts are "18" (300 % 141), "1012" (1010 + 2), "000300", "0"
            // and "06" (300 % 14).
            digits(num, unsigned(i % 141), 1);
            digits(page, unsigned(1010 + i / 141), 4);
            digits(ident, unsigned(i), 6);
            digits(row, unsigned(i % 10), 1);
            digits(column, unsigned(i % 14), 2);
            XgoSetFieldText(map, rec, 1, num);
            XgoSetFieldText(map, rec, 2, page);
            XgoSetFieldText(map, rec, 3, ident);
            XgoSetFieldText(map, rec, 4, row);
            XgoSetFieldText(map, rec, 5, column);
            XgoCommitObjectRecord(map, rec);
        }
        XgoSetBulkCreation(map, 1);
        XgoEndBulkCreation(map);
        // The heap growth across creation and the end of bulk creation, divided by the rectangle
        // count.
        perObject = (heapInUse() - before) / kRectangles;
        XgoSessionDestroy();
    }
    state.counters["bytes/object"] = perObject;
    state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RectangleWithFiveTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
