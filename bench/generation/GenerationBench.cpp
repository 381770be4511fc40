// Atlas generation speed (GEN_CreerTuiles): pages of 10 x 10 cells with a
// band on all four sides, 141 objects a page, with the status texts shown.
// Goal: 1 000 pages (141 000 objects) under 2 s; the team aims at 0.2 s.
// The growth from 100 to 10 000 pages must stay linear.
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "tests/support/ScopedRegistry.h"
#include "xgo/include/xgo_host.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// A status line that shows every text it is given, as a desktop host does.
class StatusLine : public xgo::HostHooks {
public:
    void statusText(const std::wstring& text) override {
        last = text;
        ++count;
    }
    std::wstring last;
    long count = 0;
};

// The installed settings are read from the source tree.
bool withInstalledSettings() {
    ::setenv("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR, 0);
    return true;
}

// Format 200 x 300 mm with a 10 mm band at 1/10000 on a decimetre map, no
// overlap, four bands: net page 18 000 x 28 000 dm.
CATLAS benchAtlas(XGOMAP map, int columns, int rows) {
    CATLAS a;
    a.NomAtlas = L"Bench";
    a.Carte = map;
    a.Format = AtlFormat(L"T", 200, 300, 10);
    a.Echelle = AtlScale(10000);
    a.OrientAtlas = kOrientPortrait;
    a.AtlasOriente = false;
    a.BandeauOnNord = a.BandeauOnSud = a.BandeauOnEst = a.BandeauOnOuest = true;
    a.CarroX = a.CarroY = 10;
    a.SensNumerotation = NumberingDirection::Normal;
    a.PremiereColonne = a.PremiereLigne = 10;
    a.NOX = 0;
    a.SEY = 10'000'000;
    a.SEX = (columns - 1) * 18000 + 1;
    a.NOY = a.SEY - (rows - 1) * 28000 - 1;
    return a;
}

void BM_GenerateAtlas(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    SetFormatList({AtlFormat(L"T", 200, 300, 10)});
    SetScaleList({AtlScale(10000)});
    StatusLine status;
    long objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        XgoSessionCreate();
        XGOMAP map = XgoHostNewMap("bench");
        xgo::Services::current().setHooks(&status);
        CATLAS atlas = benchAtlas(map, columns, rows);
        if (!atlas.CRE_GenererStructure() || !atlas.CreateAtlasPObject()) {
            state.SkipWithError("the atlas structure could not be created");
            break;
        }
        state.ResumeTiming();

        if (!atlas.GEN_CreerTuiles()) {
            state.SkipWithError("generation failed");
            break;
        }

        state.PauseTiming();
        objects = XgoHostGetObjectCount(map);
        xgo::Services::current().setHooks(nullptr);
        XgoSessionDestroy();
        ClearActiveAtlasRecord();
        state.ResumeTiming();
    }
    state.counters["pages"] = columns * rows;
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["objects/s"] = benchmark::Counter(
        static_cast<double>(objects) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["status texts"] = static_cast<double>(status.count) / static_cast<double>(state.iterations());
}

}  // namespace

// (columns, rows): 100, 300, 1 000, 3 000 and 10 000 pages.
BENCHMARK(BM_GenerateAtlas)
    ->Args({10, 10})
    ->Args({20, 15})
    ->Args({40, 25})
    ->Args({60, 50})
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
