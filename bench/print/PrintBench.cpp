// Printing the densest pages of the demo town through the add-on into one
// PDF: an A4 portrait atlas at 1/2000 is made over the town, the pages with
// the most objects are printed one by one with PrintSmallPage (stamps, text
// blocks, neighbours hidden and shown again, the 5-second wait on a virtual
// clock), and the run ends with the joined PDF. Prints pages per second over
// the whole run (end of the PDF included) and the process's peak memory.
// Usage: bench_print MAP.gpkg [pages] [out.pdf] [scale] [X1,Y1,X2,Y2]
// (the town: examples/towngen/towngen TOWN.gpkg, street names labelled by
// the document's label layer; or an OpenStreetMap import with its style
// rules, as bench/table.py makes of the Monaco extract). Scale 1/2000 unless given.
#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/print/PagePrint.h"
#include "platform/clock/Clock.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"

#include <sys/resource.h>
#include <xgo.h>
#include <xgo_host.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// CPU seconds of the process (every thread), user and system.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_print MAP.gpkg [pages] [out.pdf] [scale] [X1,Y1,X2,Y2]\n");
        return 2;
    }
    const long wanted = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 200;
    const std::filesystem::path pdf = argc > 3 && *argv[3] ? std::filesystem::path(argv[3])
                                                           : std::filesystem::temp_directory_path() / "bench_print.pdf";
    const long scale = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 2000;
    testsupport::ScopedRegistry registry(true);
    testsupport::ScopedSession session(testsupport::ScopedSession::NoMap{});
    XGOMAP map = XgoHostOpenDocument(argv[1]);
    if (!map) {
        std::fprintf(stderr, "bench_print: cannot open %s\n", argv[1]);
        return 1;
    }
    LoadFormats();
    LoadScales();
    XGORECT extent{};
    XgoGetMapExtent(map, &extent);
    // An area of the map (stored coordinates "X1,Y1,X2,Y2"): the Monaco
    // extract reaches far out to sea.
    if (argc > 5 && std::sscanf(argv[5], "%d,%d,%d,%d", &extent.x1, &extent.y1, &extent.x2, &extent.y2) != 4) return 2;

    CATLAS atlas;
    atlas.NomAtlas = L"Banc";
    atlas.Carte = map;
    atlas.Format = *FindFormat(L"A4");
    atlas.Echelle = AtlScale(scale > 0 ? scale : 2000);
    atlas.OrientAtlas = kOrientPortrait;
    atlas.Debord = 20;
    atlas.DebordV = 20;
    atlas.AtlasOriente = false;
    atlas.SensNumerotation = NumberingDirection::Normal;
    atlas.PremiereColonne = 10;
    atlas.PremiereLigne = 10;
    atlas.CarroX = 6;
    atlas.CarroY = 8;
    atlas.MEPPag = L"Modele_Page_A4_Portrait";
    atlas.NOX = extent.x1;
    atlas.NOY = extent.y1;
    atlas.SEX = extent.x2;
    atlas.SEY = extent.y2;
    const auto made = std::chrono::steady_clock::now();
    if (!atlas.CRE_GenererStructure() || !atlas.CreateAtlasPObject() || !atlas.GEN_CreerTuiles()) {
        std::fprintf(stderr, "bench_print: the atlas could not be made\n");
        return 1;
    }
    SetCurrentMap(map, atlas.NomAtlas);
    atlas.GST_Activer();
    const std::string layout = std::string(ATLAS_CONFIG_DIR) + "/layouts/Modele_Page_A4_Portrait.xml";
    if (!XgoHostImportLayout(map, layout.c_str(), nullptr)) return 1;

    // Pages by the number of town objects whose box centre falls inside.
    const short atlasType = GetAtlasTypeNumber();
    const short pageSubtype = GetAtlasSubTypeNumber(atlas.NomAtlas, L"SousTypeD");
    std::vector<std::pair<XGOOBJECT*, XGORECT>> pages;
    std::vector<std::pair<int32_t, int32_t>> centres;
    for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
        XGOOBJECT* o = XgoHostGetObjectAt(map, i);
        XGORECT b{};
        XgoGetObjectBox(map, o, &b.x1, &b.y1, &b.x2, &b.y2);
        if (XgoGetObjectTypeNo(map, o) == atlasType) {
            if (XgoGetObjectSubtypeNo(map, o) == pageSubtype) pages.push_back({o, b});
        } else {
            centres.push_back({b.x1 / 2 + b.x2 / 2, b.y1 / 2 + b.y2 / 2});
        }
    }
    std::vector<std::pair<long, XGOOBJECT*>> density;
    for (const auto& [page, b] : pages) {
        long n = 0;
        for (const auto& [x, y] : centres)
            n += x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
        density.push_back({n, page});
    }
    std::sort(density.begin(), density.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    density.resize(std::min<size_t>(density.size(), size_t(std::max(0L, wanted))));
    std::printf("atlas at 1/%ld: %zu pages made in %.1f s; printing the %zu densest (%ld to %ld objects)\n",
                scale > 0 ? scale : 2000, pages.size(), since(made), density.size(),
                density.empty() ? 0 : density.back().first, density.empty() ? 0 : density.front().first);

    plat::ScopedVirtualClock clock;
    SetPrintRunSettings({clock.clock().time(), clock.clock().time(), false});
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    if (!XgoHostBeginPrint(pdf.c_str(), XGO_PRINT_PDF, 0)) return 1;
    long printed = 0;
    for (const auto& [n, page] : density)
        printed += PrintSmallPage(page);
    const double recorded = since(start);
    const long sheets = XgoHostEndPrint();
    const double total = since(start);
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("printed %ld pages (%ld sheets) in %.2f s (%.2f s recording): %.1f pages/s\n", printed, sheets, total,
                recorded, total > 0 ? double(sheets) / total : 0.0);
    std::printf("CPU %.2f s for all threads: %.1f pages per CPU second (a loaded machine stretches the wall time)\n",
                cpu, cpu > 0 ? double(sheets) / cpu : 0.0);
    std::printf("PDF %.1f MB; peak memory %.0f MB; virtual time waited %lld s\n",
                double(std::filesystem::file_size(pdf)) / 1e6, peakMegabytes(),
                static_cast<long long>(clock.clock().totalSlept().count() / 1000));
    if (argc <= 3 || !*argv[3]) std::filesystem::remove(pdf);
    return sheets == long(density.size()) ? 0 : 1;
}
