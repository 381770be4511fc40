// Index of streets against pages of 25 cells each (5 000 pages and 125 000
// cells by default), for each indexation type: ComputeIndex over all the
// streets, beside the plain loop (a query per object and entry, the file
// re-read for every line) over the first streets. Both must give the same
// lines; the ratio per street is printed. Wall and CPU time of this thread
// are given (the CPU figure is the steadier one on a shared machine; the
// spatial look-ups may run on a second thread, whose CPU time is in the
// figure for all threads).
// Usage: bench_index [streets] [plain-loop streets] [pages] [only this indexation type]
#include "addon/index/ComputeIndex.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "platform/codepage/CodePage.h"

#include <xgo_scopes.h>

#include <chrono>
#include <cmath>
#include <ctime>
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
// CPU seconds of the given clock: by default the calling thread's time only, or with
// CLOCK_PROCESS_CPUTIME_ID the time of every thread of the process.
double cpuNow(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void square(XGOMAP map, std::pair<short, short> st, int32_t x, int32_t y, int32_t side, const wchar_t* field,
            const std::wstring& value) {
    // Four relative moves: right, down, left and up by side, so (x, y) is the top-left corner and
    // the closed square spans x to x + side and y - side to y.
    const int32_t moves[] = {side, 0, 0, -side, -side, 0, 0, side};
    XGOOBJECT* o = XgoCreateObject(map, st.first, st.second, x, y, 4, moves);
    const xgo::RecordScope record(map, o);
    XgoSetFieldText(map, record.get(), XgoGetFieldNo(map, st.first, st.second, plat::toAnsi(field).c_str()),
                    value.c_str());
    const_cast<xgo::RecordScope&>(record).commit();
}

// Replaces the selection with the first count objects (all of them if the vector is shorter),
// gathered in a temporary list that is then added to the host selection list.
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
    // Lines end in CR LF because this output is compared byte for byte with the file ComputeIndex
    // writes.
    std::string out = header + "\r\n";
    // The Nom field number comes from the first street's type and subtype, so streets must hold at
    // least one object even when count is zero.
    const long nom =
        XgoGetFieldNo(map, XgoGetObjectTypeNo(map, streets[0]), XgoGetObjectSubtypeNo(map, streets[0]), "Nom");
    for (size_t i = 0; i < count; ++i) {
        std::wstring line;
        {
            const xgo::RecordScope record(map, streets[i]);
            wchar_t buffer[256] = {};
            XgoGetFieldText(map, record.get(), nom, buffer, 256);
            // The line starts with the street name, read through a zero-filled 256-character
            // buffer, then the index's column separator.
            line = std::wstring(buffer) + index.m_columnSeparator;
        }
        // Reference point indexation takes its list from GetIncludeCentroidObjectList; every other
        // type takes it from GetIntersectedObjectList.
        const std::wstring refs = index.m_indexationType == kIndexReferencePoint
                                      ? GetIncludeCentroidObjectList(index, streets[i], entries)
                                      : GetIntersectedObjectList(index, streets[i], entries);
        if (refs.empty()) continue;
        const std::string full = plat::toAnsi(line + refs);
        // Duplicates are found the slow way: the whole output so far is re-parsed and each line,
        // stripped of its trailing CR, is compared with the new one, so the cost grows with the
        // square of the line count.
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
    const size_t plainCount = std::min(streetCount, argc > 2 ? std::strtoul(argv[2], nullptr, 10) : size_t(5000));
    const size_t pageCount = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 5000;
    const int onlyType = argc > 4 ? std::atoi(argv[4]) : -1;
    // Pages of 1000 x 1000 in rows twice as long as the columns are high.
    const int columns = std::max(1, int(std::lround(std::sqrt(2.0 * double(pageCount)))));
    const int rows = std::max(1, int(pageCount) / columns);
    testsupport::ScopedRegistry reg{true};
    testsupport::ScopedSession session;
    XGOMAP map = session.map();
    const auto streets = testsupport::createSubtype(map, L"Rues", L"Rue", 2, {{L"Nom", 1}});
    const auto pages = testsupport::createSubtype(map, L"Atlas", L"Pages", 4, {{L"NumPage", 1}});
    const auto cells = testsupport::createSubtype(map, L"Atlas", L"Carreaux", 4, {{L"NumCarro", 1}});
    std::vector<XGOOBJECT*> streetObjects;
    {
        const xgo::BulkCreationScope bulk(map);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Row 0 is at the top: page (r, c) has its top-left corner at (c * 1000, (rows -
                // r) * 1000), so the grid covers x 0 to columns * 1000 and y 0 to rows * 1000.
                const int32_t x = c * 1000, y = rows * 1000 - r * 1000;
                square(map, pages, x, y, 1000, L"NumPage", std::to_wstring(r * columns + c));
                // 25 cells of 200 per page, numbered 1 to 25 row by row from the top-left; cell
                // (cr, cc) = (1, 2) gets 8.
                for (int cr = 0; cr < 5; ++cr)
                    for (int cc = 0; cc < 5; ++cc)
                        square(map, cells, x + cc * 200, y - cr * 200, 200, L"NumCarro",
                               std::to_wstring(cr * 5 + cc + 1));
            }
        std::mt19937 random(7);
        // Each street is one segment from a start inside the grid, each coordinate moved by -700
        // to 700; only on the west side can an end fall outside the pages.
        std::uniform_int_distribution<int32_t> px(0, columns * 1000 - 1000), py(1000, rows * 1000 - 1000), d(-700, 700);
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
        if (onlyType >= 0 && type != onlyType) continue;
        CIdx index(map);
        index.m_indexationType = type;
        index.m_typeName = L"Rues";  // the inclusion check names the indexed subtype
        index.m_subtypeName = L"Rue";
        // The selection holds the same first plainCount streets the plain loop walks, for the
        // untimed ComputeIndex run that follows it.
        select(map, streetObjects, plainCount);
        auto t = Clock::now();
        double cpu = cpuNow();
        const std::string plain = plainLoop(index, map, streetObjects, plainCount, entries, header);
        const double plainTime = since(t), plainCpu = cpuNow() - cpu;
        ComputeIndex(index, entries, L"Rues/Rue", {L"Nom"}, file);
        const bool same = testsupport::readFile(folder / "index.txt") == plain;
        // A mismatch makes the exit status 1, but the remaining types are still timed.
        if (!same) status = 1;

        select(map, streetObjects, streetCount);
        t = Clock::now();
        cpu = cpuNow();
        const double allCpu = cpuNow(CLOCK_PROCESS_CPUTIME_ID);
        const int lines = ComputeIndex(index, entries, L"Rues/Rue", {L"Nom"}, file);
        const double fastTime = since(t), fastCpu = cpuNow() - cpu;
        const double fastAllCpu = cpuNow(CLOCK_PROCESS_CPUTIME_ID) - allCpu;
        // Plain CPU per street over fast CPU per street: 10 s for 5 000 streets (2 ms each)
        // against 2 s for 100 000 (20 µs each) gives 100.
        const double ratio = (plainCpu / double(plainCount)) / (fastCpu / double(streetCount));
        std::printf(
            "%-16s %zu streets, %d pages: %.3f s (CPU %.3f s, all threads %.3f s, %d lines); plain loop %zu "
            "streets: %.3f s (CPU %.3f s); same lines: %s; CPU ratio per street %.0f\n",
            names[type], streetCount, rows * columns, fastTime, fastCpu, fastAllCpu, lines, plainCount, plainTime,
            plainCpu, same ? "yes" : "NO", ratio);
        std::fflush(stdout);
    }
    // Zero only if each type that ran gave the same lines both ways.
    return status;
}
