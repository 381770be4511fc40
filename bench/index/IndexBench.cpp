// Index of streets against 5 000 pages and 125 000 cells, for each
// indexation type: ComputeIndex over all the streets, beside the plain loop
// (a reference search per object, the file re-read for every line) over the
// first streets. Both must give the same lines; the ratio per street is
// printed. Usage: bench_index [streets] [plain-loop streets]
#include "addon/index/ComputeIndex.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "platform/codepage/CodePage.h"

#include <xgo_scopes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void square(XGOMAP map, std::pair<short, short> st, int32_t x, int32_t y, int32_t side, const wchar_t* field,
            const std::wstring& value) {
    const int32_t moves[] = {side, 0, 0, -side, -side, 0, 0, side};
    XGOOBJECT* o = XgoCreateObject(map, st.first, st.second, x, y, 4, moves);
    const xgo::RecordScope record(map, o);
    XgoSetFieldText(map, record.get(), XgoGetFieldNo(map, st.first, st.second, plat::toAnsi(field).c_str()),
                    value.c_str());
    const_cast<xgo::RecordScope&>(record).commit();
}

void select(XGOMAP map, const std::vector<XGOOBJECT*>& objects, size_t count) {
    XgoClearSelection(map);
    const xgo::ListScope list(map, XgoCreateList(map));
    for (size_t i = 0; i < count && i < objects.size(); ++i)
        XgoAddToList(map, list.get(), objects[i]);
    XgoAddToHostList(map, XGO_LIST_SELECTION, list.get());
}

// The loop as first written: one search per object, the output re-read for
// every candidate line.
std::string plainLoop(CIdx& index, XGOMAP map, const std::vector<XGOOBJECT*>& streets, size_t count,
                      const std::vector<std::wstring>& entries, const std::string& header) {
    std::string out = header + "\r\n";
    const long nom =
        XgoGetFieldNo(map, XgoGetObjectTypeNo(map, streets[0]), XgoGetObjectSubtypeNo(map, streets[0]), "Nom");
    for (size_t i = 0; i < count; ++i) {
        std::wstring line;
        {
            const xgo::RecordScope record(map, streets[i]);
            wchar_t buffer[256] = {};
            XgoGetFieldText(map, record.get(), nom, buffer, 256);
            line = std::wstring(buffer) + index.m_columnSeparator;
        }
        const std::wstring refs = index.m_indexationType == kIndexReferencePoint
                                      ? GetIncludeCentroidObjectList(index, streets[i], entries)
                                      : GetIntersectedObjectList(index, streets[i], entries);
        if (refs.empty()) continue;
        const std::string full = plat::toAnsi(line + refs);
        std::istringstream file(out);
        bool seen = false;
        for (std::string l; std::getline(file, l);)
            if (!l.empty() && l.back() == '\r' && l.substr(0, l.size() - 1) == full) seen = true;
        if (!seen) out += full + "\r\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t streetCount = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
    const size_t plainCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 5000;
    testsupport::ScopedRegistry reg{true};
    testsupport::ScopedSession session;
    XGOMAP map = session.map();
    const auto streets = testsupport::createSubtype(map, L"Rues", L"Rue", 2, {{L"Nom", 1}});
    const auto pages = testsupport::createSubtype(map, L"Atlas", L"Pages", 4, {{L"NumPage", 1}});
    const auto cells = testsupport::createSubtype(map, L"Atlas", L"Carreaux", 4, {{L"NumCarro", 1}});
    std::vector<XGOOBJECT*> streetObjects;
    {
        const xgo::BulkCreationScope bulk(map);
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < 100; ++c) {
                const int32_t x = c * 1000, y = 50000 - r * 1000;
                square(map, pages, x, y, 1000, L"NumPage", std::to_wstring(r * 100 + c));
                for (int cr = 0; cr < 5; ++cr)
                    for (int cc = 0; cc < 5; ++cc)
                        square(map, cells, x + cc * 200, y - cr * 200, 200, L"NumCarro",
                               std::to_wstring(cr * 5 + cc + 1));
            }
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> px(0, 99000), py(1000, 49000), d(-700, 700);
        for (size_t i = 0; i < streetCount; ++i) {
            const int32_t move[] = {d(random), d(random)};
            XGOOBJECT* o = XgoCreateObject(map, streets.first, streets.second, px(random), py(random), 1, move);
            const xgo::RecordScope record(map, o);
            XgoSetFieldText(map, record.get(), XgoGetFieldNo(map, streets.first, streets.second, "Nom"),
                            (L"Rue " + std::to_wstring(i % (streetCount / 2 + 1))).c_str());
            const_cast<xgo::RecordScope&>(record).commit();
            streetObjects.push_back(o);
        }
    }
    const std::vector<std::wstring> entries{L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"};
    const std::string header = "Nom;Atlas/Pages[NumPage];Atlas/Carreaux[NumCarro]";
    testsupport::TempFolder folder("index-bench");
    const auto file = (folder / "index.txt").wstring();
    const char* names[] = {"reference point", "intersection", "inclusion"};
    int status = 0;
    for (int type = 0; type < 3; ++type) {
        CIdx index(map);
        index.m_indexationType = type;
        index.m_typeName = L"Rues";  // the inclusion check names the indexed subtype
        index.m_subtypeName = L"Rue";
        select(map, streetObjects, plainCount);
        auto t = Clock::now();
        const std::string plain =
            plainLoop(index, map, streetObjects, std::min(plainCount, streetCount), entries, header);
        const double plainTime = since(t);
        ComputeIndex(index, entries, L"Rues/Rue", {L"Nom"}, file);
        const bool same = testsupport::readFile(folder / "index.txt") == plain;
        if (!same) status = 1;

        select(map, streetObjects, streetCount);
        t = Clock::now();
        const int lines = ComputeIndex(index, entries, L"Rues/Rue", {L"Nom"}, file);
        const double fastTime = since(t);
        const double ratio = (plainTime / double(plainCount)) / (fastTime / double(streetCount));
        std::printf(
            "%-16s %zu streets: %.3f s (%d lines); plain loop %zu streets: %.3f s; same lines: %s; "
            "ratio per street %.1f\n",
            names[type], streetCount, fastTime, lines, plainCount, plainTime, same ? "yes" : "NO", ratio);
    }
    return status;
}
