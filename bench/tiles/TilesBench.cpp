// Tile management speed on a large atlas: small tiles on a grid, each with
// one band (with its index) and one cell (without index), and 50 large tiles
// of 3 x 3 (ten side by side on each of five rows of blocks), each with one
// band and one cell. Every seventh small tile was renumbered since its band,
// cell and neighbours last recorded its number, so relabelling has work.
//
// Goals: the full cross-reference update of 10 000 tiles at least 100 times
// faster than the plain scans of the host lists (same tables, values
// checked equal), 100 000 tiles under 1 s; renumbering one tile of 100 000
// and deleting 1 000 of 100 000 under 0.1 s each.
#include "addon/atlas/AtlasList.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/tiles/CrossReferences.h"
#include "addon/tiles/RenvoiTables.h"
#include "addon/tiles/Renumbering.h"
#include "addon/tiles/Deletion.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/include/xgo_host.h"
#include "xgo/include/xgo_scopes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kAtlas[] = L"Bench";
constexpr int kLargeTiles = 50;
// Side of a large tile in small tiles: each covers 3 x 3.
constexpr int kK = 3;

bool withInstalledSettings() {
    ::setenv("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR, 0);
    return true;
}

// Top-left small tile of large tile i.
int LargeRow(int i) {
    // Ten large tiles per row of blocks, blocks 5 rows apart from row 2: i = 13 gives row 7 and
    // column 2 + 3 * 3 = 11. Columns step by kK, so the large tiles of a row touch; all 50 fit in
    // rows 2 to 24 and columns 2 to 31.
    return 2 + 5 * (i / 10);
}
int LargeColumn(int i) {
    return 2 + kK * (i % 10);
}

std::wstring OldNumber(int r, int c, int columns) {
    // The number first given to tile (r, c): 100 000 plus its 0-based row-major position, so (2,
    // 1) with 100 columns is 100100.
    return std::to_wstring(100000 + (r - 1) * columns + (c - 1));
}
bool Renumbered(int r, int c, int columns) {
    // Every seventh position from the fourth, so (1, 4) is the first renumbered tile.
    return ((r - 1) * columns + (c - 1)) % 7 == 3;
}
std::wstring Number(int r, int c, int columns) {
    // Renumbered tiles carry a trailing b, while neighbours, bands and cells are filled with
    // OldNumber, so the numbers they record are stale.
    return OldNumber(r, c, columns) + (Renumbered(r, c, columns) ? L"b" : L"");
}

// A session with one map holding the bench atlas, active; destroyed with it.
class BenchAtlas {
public:
    // ResolveRenvoiSchema fills m_s with the type, subtype and field numbers, so it must come
    // before Fill, which writes through them.
    BenchAtlas(int rows, int columns) : m_rows(rows), m_columns(columns) {
        XgoSessionCreate();
        m_map = XgoHostNewMap("bench");
        CreateAtlasStructure(kAtlas);
        SetCurrentMap(m_map, kAtlas);
        ResolveRenvoiSchema(m_map, kAtlas, m_s);
        Fill();
    }
    ~BenchAtlas() {
        ClearActiveAtlasRecord();
        XgoSessionDestroy();
    }
    BenchAtlas(const BenchAtlas&) = delete;
    BenchAtlas& operator=(const BenchAtlas&) = delete;

    XGOMAP map() const { return m_map; }
    const RenvoiSchema& schema() const { return m_s; }
    long objects() const { return XgoHostGetObjectCount(m_map); }

private:
    // Inside large tile i (0-based), or -1.
    int LargeTileOf(int r, int c) const {
        // A linear search over all 50 large tiles; the first match wins.
        for (int i = 0; i < kLargeTiles; ++i)
            if (r >= LargeRow(i) && r < LargeRow(i) + kK && c >= LargeColumn(i) && c < LargeColumn(i) + kK) return i;
        return -1;
    }

    void Fill() {
        // Three record scopes are reused for every small tile: their fields are overwritten and
        // each record goes to XgoCreateObjectExt with the outline. Columns form the outer loop, so
        // objects are made column by column, a page, its band and its cell for each tile.
        xgo::BulkCreationScope bulk(m_map);
        // A 100-unit square from its top-left corner: right, down, left, up.
        const int32_t outline[8] = {100, 0, 0, -100, -100, 0, 0, 100};
        xgo::RecordScope d(m_map, m_s.type, m_s.d), b(m_map, m_s.type, m_s.b), c(m_map, m_s.type, m_s.c);
        auto set = [this](XGORECORD record, long field, const std::wstring& text) {
            XgoSetFieldText(m_map, record, field, text.c_str());
        };
        for (int col = 1; col <= m_columns; ++col) {
            for (int r = 1; r <= m_rows; ++r) {
                const std::wstring ident = FormatGridIndex(r, col), old = OldNumber(r, col, m_columns);
                // Tiles under a large tile are invisible and associated with g plus its index; the
                // others are visible with no association.
                const int inside = LargeTileOf(r, col);
                set(d.get(), m_s.dNum, Number(r, col, m_columns));
                set(d.get(), m_s.dIdent, ident);
                set(d.get(), m_s.dVisibility, inside < 0 ? KvText::Visible : KvText::Invisible);
                set(d.get(), m_s.dAssoc, inside < 0 ? L"" : L"g" + std::to_wstring(inside));
                set(d.get(), m_s.dNord, r > 1 ? OldNumber(r - 1, col, m_columns) : L"");
                set(d.get(), m_s.dSud, r < m_rows ? OldNumber(r + 1, col, m_columns) : L"");
                set(d.get(), m_s.dOuest, col > 1 ? OldNumber(r, col - 1, m_columns) : L"");
                set(d.get(), m_s.dEst, col < m_columns ? OldNumber(r, col + 1, m_columns) : L"");
                // Rows go downward: tile (r, c) has its top-left corner at ((c - 1) * 100, -(r -
                // 1) * 100).
                const int32_t x = (col - 1) * 100, y = -(r - 1) * 100;
                XgoCreateObjectExt(m_map, m_s.type, m_s.d, x, y, 4, outline, d.get());
                set(b.get(), m_s.bNum, old);
                set(b.get(), m_s.bIdent, ident);
                XgoCreateObjectExt(m_map, m_s.type, m_s.b, x, y, 4, outline, b.get());
                set(c.get(), m_s.cNum, old);
                set(c.get(), m_s.cIdent, L"");
                XgoCreateObjectExt(m_map, m_s.type, m_s.c, x, y, 4, outline, c.get());
            }
        }
        xgo::RecordScope g(m_map, m_s.type, m_s.gd), bg(m_map, m_s.type, m_s.bgd), cg(m_map, m_s.type, m_s.cgd);
        for (int i = 0; i < kLargeTiles; ++i) {
            const int r1 = LargeRow(i), c1 = LargeColumn(i);
            // The ring one tile around the block: for i = 0, r1 = c1 = 2, so its corners are (1,
            // 1) and (5, 5).
            const std::wstring no = FormatGridIndex(r1 - 1, c1 - 1), se = FormatGridIndex(r1 + kK, c1 + kK);
            set(g.get(), m_s.gdNum, L"G" + std::to_wstring(i));
            set(g.get(), m_s.gdNo, no);
            set(g.get(), m_s.gdSe, se);
            const int32_t x = (c1 - 1) * 100, y = -(r1 - 1) * 100;
            const int32_t big[8] = {kK * 100, 0, 0, -kK * 100, -kK * 100, 0, 0, kK * 100};
            XgoCreateObjectExt(m_map, m_s.type, m_s.gd, x, y, 4, big, g.get());
            set(bg.get(), m_s.bgdNum, L"x");
            set(bg.get(), m_s.bgdIdent, no + L";" + se);
            // The large band starts with the number x, so the update must replace it; its ident is
            // the two ring corners joined by a semicolon, the key Run builds for that large tile.
            XgoCreateObjectExt(m_map, m_s.type, m_s.bgd, x, y, 4, big, bg.get());
            set(cg.get(), m_s.cgdNum, L"g" + std::to_wstring(i));
            set(cg.get(), m_s.cgdIdent, L"");
            // The large cell's number g plus i equals the association stored on the tiles inside,
            // which is the previous number the scans match it by when it has no ident.
            XgoCreateObjectExt(m_map, m_s.type, m_s.cgd, x, y, 4, big, cg.get());
        }
    }

    int m_rows, m_columns;
    XGOMAP m_map = nullptr;
    RenvoiSchema m_s;
};

// ---- the plain scans, as the rules read on host lists ----------------------------

// Each look-up walks the lists; lists shrink by erasing their first element
// or a relabelled band.
class ScanUpdater {
public:
    // Every small tile starts pending in table order; the other four lists hold every row index of
    // the band and cell tables.
    explicit ScanUpdater(RenvoiTables& t) : m_t(t) {
        for (std::size_t i = 0; i < t.small.size(); ++i)
            m_pending.push_back(i);
        auto all = [](std::size_t n) {
            std::vector<std::size_t> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = i;
            return v;
        };
        m_b = all(t.b.size());
        m_c = all(t.c.size());
        m_bgd = all(t.bgd.size());
        m_cgd = all(t.cgd.size());
    }

    void Run() {
        // Large tiles go first: their rule reads the association of the tiles inside before the
        // small-tile rule overwrites it with the large tile's number, and only that old value, g
        // plus the index, matches the large cell.
        for (std::size_t g = 0; g < m_t.large.size(); ++g) {
            const std::wstring previous = LargeTileRule(g);
            const LargeTileRow& G = m_t.large[g];
            const std::wstring key = G.no + L";" + G.se;
            Relabel(m_t.bgd, m_bgd, m_t.bgdHasIndex, key, G.num, previous);
            Relabel(m_t.cgd, m_cgd, m_t.cgdHasIndex, key, G.num, previous);
        }
        while (!m_pending.empty()) {
            const std::size_t t = m_pending.front();
            const std::wstring previous = SmallTileRule(t);
            // Erasing the front of a vector shifts every remaining index, which is part of the
            // cost measured.
            m_pending.erase(m_pending.begin());
            m_done.push_back(t);
            // Bands and cells of a small tile are keyed by its ident and take its current number.
            Relabel(m_t.b, m_b, m_t.bHasIndex, m_t.small[t].ident, m_t.small[t].num, previous);
            Relabel(m_t.c, m_c, m_t.cHasIndex, m_t.small[t].ident, m_t.small[t].num, previous);
        }
    }

private:
    SmallTileRow* Find(const std::wstring& ident) {
        // Pending and done together hold every small tile, so one look-up may walk the whole
        // table; past the grid edge it returns nullptr.
        for (std::size_t i : m_pending)
            if (m_t.small[i].ident == ident) return &m_t.small[i];
        for (std::size_t i : m_done)
            if (m_t.small[i].ident == ident) return &m_t.small[i];
        return nullptr;
    }

    std::wstring SmallTileRule(std::size_t index) {
        SmallTileRow& t = m_t.small[index];
        const GridPosition p = ParseGridIndex(t.ident);
        std::wstring previous;
        struct Side {
            int dr, dc;
            std::wstring SmallTileRow::*field;
            std::wstring SmallTileRow::*back;
        };
        const Side sides[] = {{1, 0, &SmallTileRow::sud, &SmallTileRow::nord},
                              {0, 1, &SmallTileRow::est, &SmallTileRow::ouest},
                              {0, -1, &SmallTileRow::ouest, &SmallTileRow::est},
                              {-1, 0, &SmallTileRow::nord, &SmallTileRow::sud}};
        // Sides are taken south, east, west, north; previous comes from the first neighbour found,
        // its field pointing back at this tile. For renumbered (1, 4), the south neighbour's north
        // field gives 100003.
        for (const Side& s : sides) {
            SmallTileRow* n = Find(FormatGridIndex(p.row + s.dr, p.column + s.dc));
            if (n && previous.empty()) previous = n->*s.back;
            // A hidden neighbour, one under a large tile, leaves the side empty.
            t.*s.field = n && n->visibility == KvText::Visible ? n->num : L"";
        }
        t.assoc.clear();
        for (const LargeTileRow& l : m_t.large) {
            const Ring g = RingOf(l.no, l.se);
            const int r = p.row, c = p.column;
            // In the ring around a large tile, edge tiles other than the corners point into it
            // through the side facing the block, unless a small neighbour already fills that side;
            // tiles strictly inside take its number as their association.
            if (r < g.r0 || r > g.r3 || c < g.c0 || c > g.c3) continue;
            if (r == g.r0 && g.c0 < c && c < g.c3 && t.sud.empty()) t.sud = l.num;
            if (r == g.r3 && g.c0 < c && c < g.c3 && t.nord.empty()) t.nord = l.num;
            if (c == g.c0 && g.r0 < r && r < g.r3 && t.est.empty()) t.est = l.num;
            if (c == g.c3 && g.r0 < r && r < g.r3 && t.ouest.empty()) t.ouest = l.num;
            if (g.r0 < r && r < g.r3 && g.c0 < c && c < g.c3) t.assoc = l.num;
        }
        return previous;
    }

    std::wstring LargeTileRule(std::size_t index) {
        LargeTileRow& G = m_t.large[index];
        const Ring ring = RingOf(G.no, G.se);
        // All four sides are rebuilt from scratch on each call.
        G.nord = G.sud = G.est = G.ouest = L"";
        for (const LargeTileRow& W : m_t.large) {
            const Ring w = RingOf(W.no, W.se);
            // wr1 to wr2 and wc1 to wc2 are W's inside rows and columns. W lies north of G when
            // its last inside row is G's top ring row and its last inside column falls in G's
            // column span. Here only the east-west case occurs: tile i + 1's ring starts on tile
            // i's last inside column.
            const int wr1 = w.r0 + 1, wr2 = w.r3 - 1, wc1 = w.c0 + 1, wc2 = w.c3 - 1;
            if (W.num.empty()) continue;
            if (ring.c0 < wc2 && wc2 <= ring.c3) {
                if (wr2 == ring.r0) G.nord = AppendRenvoi(G.nord, W.num);
                if (wr1 == ring.r3) G.sud = AppendRenvoi(G.sud, W.num);
            }
            if (ring.r0 < wr2 && wr2 <= ring.r3) {
                if (wc2 == ring.c0) G.ouest = AppendRenvoi(G.ouest, W.num);
                if (wc1 == ring.c3) G.est = AppendRenvoi(G.est, W.num);
            }
        }
        std::wstring previous;
        for (const SmallTileRow& t : m_t.small) {
            const GridPosition p = ParseGridIndex(t.ident);
            const int r = p.row, c = p.column;
            if (r < ring.r0 || r > ring.r3 || c < ring.c0 || c > ring.c3) continue;
            const bool rows = ring.r0 < r && r < ring.r3, columns = ring.c0 < c && c < ring.c3;
            // previous is the association of the first tile found strictly inside, g plus the
            // index as Fill set it.
            if (rows && columns && previous.empty()) previous = t.assoc;
            // Invisible tiles, those inside a neighbouring large tile, and unnumbered ones add
            // nothing.
            if (t.visibility != KvText::Visible || t.num.empty()) continue;
            if (r == ring.r0 && columns) G.nord = AppendRenvoi(G.nord, t.num);
            if (r == ring.r3 && columns) G.sud = AppendRenvoi(G.sud, t.num);
            if (c == ring.c0 && rows) G.ouest = AppendRenvoi(G.ouest, t.num);
            if (c == ring.c3 && rows) G.est = AppendRenvoi(G.est, t.num);
        }
        return previous;
    }

    // A row whose ident counts (the table has an index and the ident is set) matches by ident
    // alone. Otherwise it matches when its number equals previous, and a band of an indexed table
    // then takes the key as ident. With previous empty, an identless row matches only an empty
    // key. Matched rows take the new number and leave the list, so no later tile relabels them.
    static void Relabel(std::vector<BandRow>& rows, std::vector<std::size_t>& list, bool hasIndex,
                        const std::wstring& key, const std::wstring& number, const std::wstring& previous) {
        for (auto it = list.begin(); it != list.end();) {
            BandRow& b = rows[*it];
            const std::wstring i = hasIndex ? b.ident : L"";
            bool match = false;
            if (!i.empty() || previous.empty()) {
                match = i == key;
            } else if (b.num == previous) {
                match = true;
                if (hasIndex) b.ident = key;
            }
            if (!match) {
                ++it;
                continue;
            }
            b.num = number;
            it = list.erase(it);
        }
    }

    // The tables are edited in place.
    RenvoiTables& m_t;
    std::vector<std::size_t> m_pending, m_done, m_b, m_c, m_bgd, m_cgd;
};

// Compares only what the update computes, row by row in table order: tile sides and association,
// and band and cell numbers and idents.
bool SameValues(const RenvoiTables& a, const RenvoiTables& b) {
    if (a.small.size() != b.small.size() || a.large.size() != b.large.size()) return false;
    for (std::size_t i = 0; i < a.small.size(); ++i) {
        const SmallTileRow &x = a.small[i], &y = b.small[i];
        if (x.nord != y.nord || x.sud != y.sud || x.est != y.est || x.ouest != y.ouest || x.assoc != y.assoc)
            return false;
    }
    for (std::size_t i = 0; i < a.large.size(); ++i) {
        const LargeTileRow &x = a.large[i], &y = b.large[i];
        if (x.nord != y.nord || x.sud != y.sud || x.est != y.est || x.ouest != y.ouest) return false;
    }
    auto bands = [](const std::vector<BandRow>& x, const std::vector<BandRow>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].num != y[i].num || x[i].ident != y[i].ident) return false;
        return true;
    };
    return bands(a.b, b.b) && bands(a.c, b.c) && bands(a.bgd, b.bgd) && bands(a.cgd, b.cgd);
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The same 10 000-tile tables updated by the scans and by the look-ups;
// the values must be equal. Reports both times and their ratio.
void BM_ScansVersusLookups(benchmark::State& state) {
    // 10 000 tiles are loaded once; each pass copies them twice so both updaters start from the
    // same values, and only the two updates are timed.
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    BenchAtlas atlas(100, 100);
    RenvoiTables loaded;
    LoadRenvoiTables(atlas.schema(), kAtlas, loaded);
    double scans = 0, lookups = 0;
    for (auto _ : state) {
        RenvoiTables byScan = loaded, byLookup = loaded;
        const auto t0 = std::chrono::steady_clock::now();
        ScanUpdater(byScan).Run();
        const auto t1 = std::chrono::steady_clock::now();
        RenvoiUpdater(byLookup).Run([](int) { return true; });
        const auto t2 = std::chrono::steady_clock::now();
        scans += Seconds(t1 - t0);
        lookups += Seconds(t2 - t1);
        // On a mismatch, no counters are set.
        if (!SameValues(byScan, byLookup)) {
            state.SkipWithError("the look-ups and the scans give different values");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["scans_ms"] = 1000 * scans / n;
    state.counters["lookups_ms"] = 1000 * lookups / n;
    // Scan time over look-up time; the goal is at least 100.
    state.counters["ratio"] = scans / lookups;
}

// Command 1319's work on the map: read every object, update, write back.
void BM_FullUpdate(benchmark::State& state) {
    // Args give rows, then columns: 100 x 100 is 10 000 small tiles, 250 x 400 is 100 000.
    const int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    long objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // std::optional lets the atlas be built and destroyed while timing is paused, so only
        // UpdateAtlasRenvois is measured.
        std::optional<BenchAtlas> atlas(std::in_place, rows, columns);
        objects = atlas->objects();
        state.ResumeTiming();
        const bool done = UpdateAtlasRenvois(L"");
        state.PauseTiming();  // the map goes outside the measure
        atlas.reset();
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the update failed");
            return;
        }
    }
    state.counters["small tiles"] = rows * columns;
    state.counters["objects"] = static_cast<double>(objects);
}

// The parts of the update on 100 000 tiles: reading, computing, writing.
void BM_UpdateParts(benchmark::State& state) {
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    // One atlas of 100 000 tiles; each pass reloads fresh tables from the map, and index_ms is the
    // RenvoiUpdater construction alone, apart from running the rules.
    BenchAtlas atlas(250, 400);
    double load = 0, index = 0, compute = 0, write = 0;
    for (auto _ : state) {
        RenvoiTables t;
        const auto t0 = std::chrono::steady_clock::now();
        LoadRenvoiTables(atlas.schema(), kAtlas, t);
        const auto t1 = std::chrono::steady_clock::now();
        RenvoiUpdater updater(t);
        const auto t2 = std::chrono::steady_clock::now();
        updater.Run([](int) { return true; });
        const auto t3 = std::chrono::steady_clock::now();
        WriteDirtyRows(atlas.schema(), t);
        const auto t4 = std::chrono::steady_clock::now();
        load += Seconds(t1 - t0);
        index += Seconds(t2 - t1);
        compute += Seconds(t3 - t2);
        write += Seconds(t4 - t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["index_ms"] = 1000 * index / n;
    state.counters["rules_ms"] = 1000 * compute / n;
    state.counters["write_ms"] = 1000 * write / n;
}

// One edit of the renumbering table of 100 000 tiles: the page, its band and
// cell, and every reference to it in the map and the table.
void BM_RenumberOneTile(benchmark::State& state) {
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    BenchAtlas atlas(250, 400);
    std::vector<RenumRow> shown, hidden, unlisted;
    // The three row lists are moved into the dialog, which the edits then work on.
    LoadRenumRows(atlas.map(), kAtlas, shown, hidden, unlisted);
    testsupport::ScopedScriptedUser user;
    AtlDlgRenumTuile dialog(std::move(shown), std::move(hidden), std::move(unlisted));
    dialog.create(false);  // the list view filled, as on screen
    // A row in the middle of the shown list is edited on each pass with a new number, R0, R1 and
    // so on, so every edit changes it.
    const int row = static_cast<int>(dialog.ShownRows().size() / 2);
    int n = 0;
    for (auto _ : state) {
        if (!dialog.EndEdit(row, L"R" + std::to_wstring(n++))) {
            state.SkipWithError("the edit was refused");
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(dialog.ShownRows().size());
}

// Command 1309 on 1 000 selected small tiles of 100 000, spread over the
// grid: each goes with its band and cell and every reference to it.
void BM_DeleteThousandTiles(benchmark::State& state) {
    testsupport::ScopedRegistry registry{withInstalledSettings()};
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh atlas is made for each pass because the command deletes from it.
        std::optional<BenchAtlas> atlas(std::in_place, 250, 400);
        const long before = atlas->objects();
        long selected = 0;
        // Every 97th object from the first, pages only, until 1 000 are picked: the stride spreads
        // them over the grid, and the selected counter reports how many the command really gets.
        for (long i = 1; i <= before && selected < 1000; i += 97) {
            XGOOBJECT* o = XgoHostGetObjectAt(atlas->map(), i);
            if (XgoGetObjectSubtypeNo(atlas->map(), o) != atlas->schema().d) continue;
            XgoHostSelectObject(atlas->map(), o, 1);
            ++selected;
        }
        state.counters["selected"] = static_cast<double>(XgoGetSelectionCount(atlas->map()));
        state.ResumeTiming();
        const bool done = DestroyAtlasSelectedPages(L"");
        state.PauseTiming();
        // All objects the command removed, counted before the atlas is destroyed.
        state.counters["deleted objects"] = static_cast<double>(before - atlas->objects());
        atlas.reset();
        state.ResumeTiming();
        if (!done) {
            state.SkipWithError("the deletion failed");
            return;
        }
    }
}

}  // namespace

// Fixed iteration counts stop the library from repeating the large setups to size its runs;
// UseRealTime reports wall time.
BENCHMARK(BM_DeleteThousandTiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenumberOneTile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateParts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScansVersusLookups)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullUpdate)
    ->Args({100, 100})
    ->Args({250, 400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
