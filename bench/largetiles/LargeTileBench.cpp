// Large tile speed on a generated atlas of one cell per page (format T,
// 200 x 300 mm at 1/10000, non-oriented): command 1307 with K = 2 over the
// whole atlas, and command 1306 making one 2 x 2 large tile in it (dialog
// 185 answered by a scripted user). Both must grow linearly with the number
// of pages: the batch reads every page, band and cell once.
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/res/LargeTileDialogTemplates.h"
#include "addon/tiles/LargeTileBatch.h"
#include "addon/tiles/LargeTileFromSelection.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/include/xgo_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

bool withInstalledSettings() {
    ::setenv("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR, 0);
    return true;
}

// A session with a map holding an atlas of columns x rows pages, active.
// Page (r, c) (from 0) is numbered 1000 + r, 1000 + c ("10001000").
class BenchAtlas {
public:
    BenchAtlas(int columns, int rows) {
        XgoSessionCreate();
        map = XgoHostNewMap("bench");
        atlas.NomAtlas = L"Bench";
        atlas.Carte = map;
        atlas.Format = AtlFormat(L"T", 200, 300, 10);
        atlas.Echelle = AtlScale(10000);
        atlas.OrientAtlas = kOrientPortrait;
        atlas.AtlasOriente = false;
        atlas.CarroX = atlas.CarroY = 1;
        atlas.SensNumerotation = NumberingDirection::Normal;
        atlas.PremiereColonne = atlas.PremiereLigne = 1000;
        ok = atlas.CRE_GenererStructure() && atlas.CreateAtlasPObject();
        // Net page 18 000 x 28 000 dm (overlaps 0, north and west bands).
        atlas.NOX = 0;
        atlas.SEY = 10'000'000;
        atlas.SEX = (columns - 1) * 17000 + 1;
        atlas.NOY = atlas.SEY - (rows - 1) * 25000 - 1;
        ok = ok && atlas.GEN_CreerTuiles();
        SetCurrentMap(map, atlas.NomAtlas);
    }
    ~BenchAtlas() {
        XgoSessionDestroy();
        ClearActiveAtlasRecord();
    }
    CATLAS atlas;
    XGOMAP map = nullptr;
    bool ok = false;
};

void BM_ConcatenateAtlas(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    SetFormatList({AtlFormat(L"T", 200, 300, 10)});
    SetScaleList({AtlScale(10000)});
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchAtlas bench(side, side);
            if (!bench.ok) {
                state.SkipWithError("the atlas could not be made");
                break;
            }
            state.ResumeTiming();
            ConcatenateAtlasTiles(2);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = side * side;
}

void BM_LargeTileFromSelection(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    SetFormatList({AtlFormat(L"T", 200, 300, 10)});
    SetScaleList({AtlScale(10000)});
    for (auto _ : state) {
        state.PauseTiming();
        {
            BenchAtlas bench(side, side);
            if (!bench.ok) {
                state.SkipWithError("the atlas could not be made");
                break;
            }
            // The first two pages made: rows 1 and 2 of column 1.
            XgoHostSelectObject(bench.map, XgoHostGetObjectAt(bench.map, 2), 1);
            XgoHostSelectObject(bench.map, XgoHostGetObjectAt(bench.map, 2 + 4), 1);
            testsupport::ScopedScriptedUser user;
            user.queue(plat::ui::DialogAction::type(IDC_NUM_GRANDE_TUILE, L"GT01"));
            user.queue(plat::ui::DialogAction::ok());
            state.ResumeTiming();
            CreateLargeTileFromSelection();
            state.PauseTiming();
            if (user.pending() != 0 || user.failure()) state.SkipWithError("command 1306 did not run through");
        }
        state.ResumeTiming();
    }
    state.counters["pages"] = side * side;
}

}  // namespace

BENCHMARK(BM_ConcatenateAtlas)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeTileFromSelection)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
