// Printing A4 sheets of a dense town (streets with name labels, buildings)
// into one PDF: sheets per second over the whole run (recording on the
// calling thread, parts written by the workers, the final join), and the
// process's peak memory, which must not grow with the number of sheets.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <string>

#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/layout/Layout.h"
#include "xgo/print/PrintRun.h"
#include "xgo_host.h"

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PrintDenseSheets(benchmark::State& state) {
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
    std::uniform_int_distribution<int> pos(0, 100000);  // 10 km in decimetres
    for (int i = 0; i < 40000; ++i) {
        const int32_t moves[] = {1500, 100, 1200, -80, 900, 40};
        XGOOBJECT* o = XgoCreateObject(map, t, rue, pos(rng), pos(rng), 3, moves);
        XGORECORD r = XgoOpenObjectRecord(map, o);
        std::wstring name = L"Rue " + std::to_wstring(i);
        XgoSetFieldText(map, r, 1, name.c_str());
        XgoCommitObjectRecord(map, r);
        const int32_t sq[] = {120, 0, 0, 90, -120, 0, 0, -90};
        XgoCreateObject(map, t, bati, pos(rng), pos(rng), 4, sq);
    }
    XGOLAYER layer = XgoCreateVirtualLayer(map, t, rue, t, 16);
    int32_t field = 1;
    XgoSetLayerProperty(layer, 100, 4, &field);

    // An A4 page at 1/10 000: the map block covers 1.9 x 2.7 km.
    xgo::layout::Layout sheet;
    xgo::layout::Block carte;
    carte.kind = xgo::layout::kMapBlock;
    carte.frame = {10, 20, 190, 270};
    carte.scale = 1.0 / 10000;
    carte.border = true;
    xgo::layout::Block number;
    number.frame = {150, 5, 50, 12};
    number.size = 18;
    sheet.blocks = {carte, number};
    const long sheets = state.range(0);
    const auto pdf = std::filesystem::temp_directory_path() / "bench_print.pdf";
    xgo::Map& m = *xgo::Session::get()->map(map);
    for (auto _ : state) {
        xgo::print::PrintRun run({pdf, xgo::print::Format::Pdf});
        for (long i = 0; i < sheets; ++i) {
            sheet.blocks[0].centreX = 10000 + int32_t(i % 8) * 19000 / 2;
            sheet.blocks[0].centreY = 15000 + int32_t(i / 8 % 6) * 27000 / 2;
            sheet.blocks[1].text = "Page " + std::to_string(i + 1);
            run.printSheet(m, sheet);
        }
        benchmark::DoNotOptimize(run.finish());
    }
    state.counters["sheets/s"] =
        benchmark::Counter(double(sheets) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["peak MB"] = peakMegabytes();
    state.counters["PDF MB"] = double(std::filesystem::file_size(pdf)) / 1e6;
    std::filesystem::remove(pdf);
    XgoSessionDestroy();
}
BENCHMARK(BM_PrintDenseSheets)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
