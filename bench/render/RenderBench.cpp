// Drawing a region holding 100 000 objects (streets with labels, districts,
// buildings): the goal is well under a second per image.
#include <benchmark/benchmark.h>

#include <random>

#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/render/MapRenderer.h"
#include "xgo_host.h"

namespace {

// Setup stays outside the timed loop: 50 000 named street lines and 50 000 buildings make the 100
// 000 objects, and each iteration draws the region into a 2000 x 2000 image.
void BM_Render100k(benchmark::State& state) {
    XgoSessionCreate();
    XGOMAP map = XgoHostNewMap("bench");
    short rue = XgoCreateSubtype(map, L"Ville", L"Rue", XGO_KIND_LINE);
    short bati = XgoCreateSubtype(map, L"Ville", L"Bâtiment", XGO_KIND_SURFACE);
    short t = XgoGetTypeNo(map, "Ville");
    SchemaRecord f{};
    f.typeName = L"Ville";
    f.subtypeName = L"Rue";
    f.fieldName = L"Nom";
    f.code = XGO_FIELD_CHARACTER;
    XgoCreateSchema(map, 1, &f);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> pos(0, 200000);  // 20 km in decimetres
    for (int i = 0; i < 50000; ++i) {
        // Three moves give each street four points, reaching 10 500 further east than its start.
        const int32_t moves[] = {4000, 300, 3500, -200, 3000, 100};
        XGOOBJECT* o = XgoCreateObject(map, t, rue, pos(rng), pos(rng), 3, moves);
        XGORECORD r = XgoOpenObjectRecord(map, o);
        std::wstring name = L"Rue " + std::to_wstring(i);
        XgoSetFieldText(map, r, 1, name.c_str());
        XgoCommitObjectRecord(map, r);
        // A closed rectangle 120 wide and 90 high.
        const int32_t sq[] = {120, 0, 0, 90, -120, 0, 0, -90};
        XgoCreateObject(map, t, bati, pos(rng), pos(rng), 4, sq);
    }
    XGOLAYER layer = XgoCreateVirtualLayer(map, t, rue, t, 16);
    int32_t field = 1;
    XgoSetLayerProperty(layer, 100, 4, &field);
    xgo::render::RenderOptions o;
    o.labels = state.range(0) != 0;
    // The region covers every start point (0 to 200 000) with 2 000 to spare; streets can run past
    // its east edge.
    o.region = {0, 0, 202000, 202000};
    o.width = 2000;
    o.height = 2000;
    xgo::Map& m = *xgo::Session::get()->map(map);
    for (auto _ : state) {
        xgo::render::RenderStats stats;
        QImage img = xgo::render::renderImage(m, o, &stats);
        // Using the pixels keeps the render from being optimised away.
        benchmark::DoNotOptimize(img.constBits());
        // Set on every pass, so the counts of the last render are reported.
        state.counters["objects"] = double(stats.objectsDrawn);
        state.counters["labels"] = double(stats.labelsDrawn);
    }
    XgoSessionDestroy();
}
// Argument: labels on (1) or off (0).
BENCHMARK(BM_Render100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
