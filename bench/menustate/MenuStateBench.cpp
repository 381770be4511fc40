// Menu-state queries (event 38) on a map holding 30 atlases and no active
// one, the case where the state depends on the map's list of atlases.
// Goal: one query under 50 microseconds; the list is only walked again
// when the schema changes (BM_MenuStateAfterSchemaChange shows that cost).
#include "addon/atlas/AtlasList.h"
#include "addon/host/AtlasSchema.h"
#include "addon/shell/CarroyageApp.h"
#include "tests/support/ScopedRegistry.h"
#include "xgo/include/xgo_host.h"
#include "xgo/session/Services.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// The installed settings are read from the source tree.
bool withInstalledSettings() {
    ::setenv("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR, 0);
    return true;
}

// The installed settings in a temporary registry, a session with the add-on
// started and one map with 30 atlases.
struct ThirtyAtlases {
    ThirtyAtlases() {
        XgoSessionCreate();
        ResetAddOnState();
        xgo::Services::current().addOns().add(L"ORVALISV47", &GeoConceptAdd);
        map = XgoHostNewMap("bench");
        xgo::Services::current().startAddOns();
        for (int i = 0; i < 30; ++i)
            CreateAtlasStructure(L"Atlas" + std::to_wstring(i));
    }
    ~ThirtyAtlases() {
        ResetAddOnState();
        XgoSessionDestroy();
    }
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    XGOMAP map = nullptr;
};

// 1320 is greyed unless the map holds an atlas.
void BM_MenuState(benchmark::State& state) {
    ThirtyAtlases fixture;
    long answer = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(answer = GeoConceptAdd(38, 1320));
    if (answer != 0) state.SkipWithError("1320 should be enabled with 30 atlases");
}
BENCHMARK(BM_MenuState)->Unit(benchmark::kMicrosecond);

// The same query right after each schema change: the list is walked again.
void BM_MenuStateAfterSchemaChange(benchmark::State& state) {
    ThirtyAtlases fixture;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XgoCreateSubtype(fixture.map, L"Autre", (L"S" + std::to_wstring(n++)).c_str(), XGO_KIND_POINT);
        state.ResumeTiming();
        benchmark::DoNotOptimize(GeoConceptAdd(38, 1320));
    }
}
BENCHMARK(BM_MenuStateAfterSchemaChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
