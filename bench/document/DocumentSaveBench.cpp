// Saving a map document of many subtypes: 125 to 2 000 subtypes (layers)
// of a few lines each, saved as a GeoPackage. Goal: linear in the number of
// subtypes, 2 000 saved in at most 16 times the time of 125 (each subtype
// is a feature table with its spatial index and triggers; SQLite alone
// would make that quadratic).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "xgo.h"
#include "xgo_host.h"

namespace {

constexpr int kSubtypesPerType = 50;
constexpr int kObjectsPerSubtype = 8;

// `subtypes` line subtypes with two fields, a few lines each.
void fillMap(XGOMAP map, int subtypes) {
    for (int i = 0; i < subtypes; ++i) {
        const std::wstring type = L"Theme" + std::to_wstring(i / kSubtypesPerType);
        const std::wstring subtype = L"Couche" + std::to_wstring(i);
        SchemaRecord r[3] = {};
        for (SchemaRecord& record : r) {
            record.typeName = type.c_str();
            record.subtypeName = subtype.c_str();
        }
        r[0].code = XGO_KIND_LINE;
        r[1].fieldName = L"Nom";
        r[1].code = XGO_FIELD_CHARACTER;
        r[2].fieldName = L"Rang";
        r[2].code = XGO_FIELD_INTEGER;
        XgoCreateSchema(map, 3, r);
        const int32_t moves[] = {400, 100, 300, -50};
        for (int k = 0; k < kObjectsPerSubtype; ++k) {
            XGOOBJECT* o = XgoCreateObject(map, r[0].typeNo, r[0].subtypeNo, (i % 40) * 1000 + k * 50,
                                           (i / 40) * 1000 + k * 30, 2, moves);
            XGORECORD record = XgoOpenObjectRecord(map, o);
            XgoSetFieldText(map, record, 1, L"Rue des Lilas");
            XgoSetFieldText(map, record, 2, std::to_wstring(k).c_str());
            XgoCommitObjectRecord(map, record);
        }
    }
}

void BM_SaveManySubtypes(benchmark::State& state) {
    const int subtypes = int(state.range(0));
    XgoSessionCreate();
    XGOMAP map = XgoHostNewMap("bench");
    fillMap(map, subtypes);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bench-save-" + std::to_string(::getpid()) + ".gpkg");
    for (auto _ : state)
        if (!XgoHostSaveDocument(map, file.c_str())) state.SkipWithError("save failed");
    // Seconds per subtype: the same at every size when saving is linear.
    state.counters["s_per_subtype"] = benchmark::Counter(double(subtypes) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    XgoHostCloseMap(map);
    XgoSessionDestroy();
}
BENCHMARK(BM_SaveManySubtypes)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
