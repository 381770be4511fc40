/*
 * Keeps each page's side references (the pages to its north, south, east and west) and its
 * large-tile association consistent with the tile grid. ResolveRenvoiSchema looks up the subtype
 * and field numbers once, LoadRenvoiTables reads pages and optionally their bands and cells, and
 * WriteDirtyRows later writes only the rows listed in the changed list. RenvoiUpdater first
 * recomputes each large tile's sides from the other large tiles and the small tiles on its edge.
 * It then recomputes each small tile's sides from its grid neighbours and the large-tile rings,
 * relabelling each tile's bands and cells as it goes. RenvoiRemover separately indexes the pages
 * that name a set of numbers, strips one number from them on request, and shows again the small
 * tiles whose association it clears.
 */
#include "addon/tiles/RenvoiTables.h"

#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/host/QueryText.h"
#include "addon/tiles/CrossReferences.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <algorithm>
#include <initializer_list>

namespace {

// A missing type or subtype, or a setting without a field name, gives 0. Write skips a zero field
// number.
long FieldNo(XGOMAP map, short type, short subtype, const wchar_t* setting) {
    if (!type || !subtype) return 0;
    std::wstring name;
    if (!GetTypesSettingPair(setting, &name, nullptr)) return 0;
    return XgoGetFieldNo(map, type, subtype, plat::toAnsi(name).c_str());
}

void Write(XGOMAP map, XGORECORD record, long field, const std::wstring& text) {
    if (field) XgoSetFieldText(map, record, field, text.c_str());
}

// Every object of a subtype of the atlas, in the host's list order.
template <class ReadRow>
void ForEachObject(const RenvoiSchema& s, const std::wstring& atlasName, const wchar_t* subtypeSetting, short subtype,
                   ReadRow read) {
    // A subtype of 0 reads nothing. List items are fetched from 1, and null items are skipped.
    if (!subtype) return;
    xgo::ListScope list(s.map, TrouverListObjet(AtlasTypeName(), AtlasSubTypeName(atlasName, subtypeSetting), L"", L"",
                                                L"", kSpatialNone));
    const long count = list ? XgoGetListCount(s.map, list.get()) : 0;
    for (long i = 1; i <= count; ++i)
        if (XGOOBJECT* object = XgoGetListItem(s.map, list.get(), i)) read(object);
}

// Row and column numbers a three-character field can hold.
bool InIndexRange(int value) {
    // Positions outside this range are never in the ident chains, so FindByIdent looks them up by
    // their formatted text instead.
    return value >= -99 && value <= 999;
}

// Reports whether the field changed. Callers OR these results to decide whether to mark a row
// dirty.
bool SetIfChanged(std::wstring& field, const std::wstring& value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// Callers add a row only when its dirty flag goes from false to true, so each row is listed once
// between two writes.
void RenvoiTables::MarkChanged(Table table, std::size_t row) {
    changed.emplace_back(table, row);
}

// Starts from a cleared schema, so every number is 0 unless found. The map, the atlas type and the
// small-tile subtype are required; any other subtype or field may stay 0, and readers and writers
// then skip it.
bool ResolveRenvoiSchema(XGOMAP map, const std::wstring& atlasName, RenvoiSchema& s) {
    s = RenvoiSchema{};
    s.map = map;
    s.type = GetAtlasTypeNumber();
    s.d = GetAtlasSubTypeNumber(atlasName, L"SousTypeD");
    if (!map || !s.type || !s.d) return false;
    s.b = GetAtlasSubTypeNumber(atlasName, L"SousTypeB");
    s.c = GetAtlasSubTypeNumber(atlasName, L"SousTypeC");
    s.gd = GetAtlasSubTypeNumber(atlasName, L"SousTypeGD");
    s.bgd = GetAtlasSubTypeNumber(atlasName, L"SousTypeBGD");
    s.cgd = GetAtlasSubTypeNumber(atlasName, L"SousTypeCGD");
    s.dNum = FieldNo(map, s.type, s.d, L"ChampDNumPage");
    s.dIdent = FieldNo(map, s.type, s.d, L"ChampDIndentInterne");
    s.dNord = FieldNo(map, s.type, s.d, L"ChampDPageNord");
    s.dSud = FieldNo(map, s.type, s.d, L"ChampDPageSud");
    s.dEst = FieldNo(map, s.type, s.d, L"ChampDPageEst");
    s.dOuest = FieldNo(map, s.type, s.d, L"ChampDPageOuest");
    s.dAssoc = FieldNo(map, s.type, s.d, L"ChampDGrandeTuileAssocie");
    s.dVisibility = FieldNo(map, s.type, s.d, L"ChampDIsInvisible");
    s.gdNum = FieldNo(map, s.type, s.gd, L"ChampGDNumPage");
    s.gdNo = FieldNo(map, s.type, s.gd, L"ChampGDIndentRenvoiNO");
    s.gdSe = FieldNo(map, s.type, s.gd, L"ChampGDIndentRenvoiSE");
    s.gdNord = FieldNo(map, s.type, s.gd, L"ChampGDPageNord");
    s.gdSud = FieldNo(map, s.type, s.gd, L"ChampGDPageSud");
    s.gdEst = FieldNo(map, s.type, s.gd, L"ChampGDPageEst");
    s.gdOuest = FieldNo(map, s.type, s.gd, L"ChampGDPageOuest");
    s.bNum = FieldNo(map, s.type, s.b, L"ChampBNumTuile");
    s.bIdent = FieldNo(map, s.type, s.b, L"ChampBIndentInterne");
    s.cNum = FieldNo(map, s.type, s.c, L"ChampCNumTuile");
    s.cIdent = FieldNo(map, s.type, s.c, L"ChampCIndentInterne");
    s.bgdNum = FieldNo(map, s.type, s.bgd, L"ChampBGDNumTuile");
    s.bgdIdent = FieldNo(map, s.type, s.bgd, L"ChampBGDIndentInterne");
    s.cgdNum = FieldNo(map, s.type, s.cgd, L"ChampCGDNumTuile");
    s.cgdIdent = FieldNo(map, s.type, s.cgd, L"ChampCGDIndentInterne");
    return true;
}

void LoadRenvoiTables(const RenvoiSchema& s, const std::wstring& atlasName, RenvoiTables& t, bool withBandsAndCells) {
    // Each load replaces the whole tables object, including its changed list. The HasIndex flags
    // record whether each band or cell subtype has an index field, which later decides how those
    // rows are matched.
    t = RenvoiTables{};
    t.bHasIndex = s.bIdent != 0;
    t.cHasIndex = s.cIdent != 0;
    t.bgdHasIndex = s.bgdIdent != 0;
    t.cgdHasIndex = s.cgdIdent != 0;
    ObjectFieldReader f(s.map);
    // The outer lambda binds a destination table and its two field numbers. The inner lambda it
    // returns is the per-object reader that ForEachObject calls.
    auto bands = [&](std::vector<BandRow>& rows, long num, long ident) {
        return [&rows, &f, num, ident](XGOOBJECT* object) {
            rows.push_back({object, f.Text(object, num), f.Text(object, ident)});
        };
    };
    if (withBandsAndCells) {
        ForEachObject(s, atlasName, L"SousTypeB", s.b, bands(t.b, s.bNum, s.bIdent));
        ForEachObject(s, atlasName, L"SousTypeC", s.c, bands(t.c, s.cNum, s.cIdent));
    }
    ForEachObject(s, atlasName, L"SousTypeD", s.d, [&](XGOOBJECT* object) {
        t.small.push_back({object, f.Text(object, s.dNum), f.Text(object, s.dIdent), f.Text(object, s.dNord),
                           f.Text(object, s.dSud), f.Text(object, s.dEst), f.Text(object, s.dOuest),
                           f.Text(object, s.dAssoc), f.Text(object, s.dVisibility)});
    });
    if (withBandsAndCells) {
        ForEachObject(s, atlasName, L"SousTypeBGD", s.bgd, bands(t.bgd, s.bgdNum, s.bgdIdent));
        ForEachObject(s, atlasName, L"SousTypeCGD", s.cgd, bands(t.cgd, s.cgdNum, s.cgdIdent));
    }
    ForEachObject(s, atlasName, L"SousTypeGD", s.gd, [&](XGOOBJECT* object) {
        t.large.push_back({object, f.Text(object, s.gdNum), f.Text(object, s.gdNo), f.Text(object, s.gdSe),
                           f.Text(object, s.gdNord), f.Text(object, s.gdSud), f.Text(object, s.gdEst),
                           f.Text(object, s.gdOuest)});
    });
}

// Goes through the changed list in order, opening one record per row, writing every tracked field
// of that row and committing. Small tiles write four sides and their association, large tiles four
// sides, bands and cells their number and index. The dirty flag is cleared before the record
// opens, so a row whose record fails to open waits until it is marked again. The changed list is
// emptied at the end.
void WriteDirtyRows(const RenvoiSchema& s, RenvoiTables& t) {
    using enum RenvoiTables::Table;
    const XGOMAP map = s.map;
    auto writeBand = [map](BandRow& row, long num, long ident) {
        if (!row.dirty) return;
        row.dirty = false;
        xgo::RecordScope record(map, row.object);
        if (!record) return;
        Write(map, record.get(), num, row.num);
        Write(map, record.get(), ident, row.ident);
        record.commit();
    };
    for (const auto& [table, i] : t.changed) {
        switch (table) {
            case Small: {
                SmallTileRow& row = t.small[i];
                if (!row.dirty) break;
                row.dirty = false;
                xgo::RecordScope record(map, row.object);
                if (!record) break;
                Write(map, record.get(), s.dSud, row.sud);
                Write(map, record.get(), s.dEst, row.est);
                Write(map, record.get(), s.dOuest, row.ouest);
                Write(map, record.get(), s.dNord, row.nord);
                Write(map, record.get(), s.dAssoc, row.assoc);
                record.commit();
                break;
            }
            case Large: {
                LargeTileRow& row = t.large[i];
                if (!row.dirty) break;
                row.dirty = false;
                xgo::RecordScope record(map, row.object);
                if (!record) break;
                Write(map, record.get(), s.gdNord, row.nord);
                Write(map, record.get(), s.gdSud, row.sud);
                Write(map, record.get(), s.gdEst, row.est);
                Write(map, record.get(), s.gdOuest, row.ouest);
                record.commit();
                break;
            }
            case B:
                writeBand(t.b[i], s.bNum, s.bIdent);
                break;
            case C:
                writeBand(t.c[i], s.cNum, s.cIdent);
                break;
            case BGD:
                writeBand(t.bgd[i], s.bgdNum, s.bgdIdent);
                break;
            case CGD:
                writeBand(t.cgd[i], s.cgdNum, s.cgdIdent);
                break;
        }
    }
    t.changed.clear();
}

// A large tile's ring is the box from its NO corner index (r0, c0) to its SE corner index (r3,
// c3), both edges included.
Ring RingOf(const std::wstring& no, const std::wstring& se) {
    const GridPosition a = ParseGridIndex(no), b = ParseGridIndex(se);
    return {a.row, a.column, b.row, b.column};
}

// For each ring containing (r, c), a tile between the corners on the top row gets the large tile's
// number as sud if sud is empty, on the bottom row as nord, on the left column as est, on the
// right column as ouest. A tile strictly inside gets it as assoc, overwriting. Example: ring rows
// 2..5, columns 10..14: (2,12) gets sud, (5,12) nord, (3,10) est, (3,14) ouest, (3,12) assoc, and
// corner (2,10) gets nothing.
bool ApplyRingRuleTo(int r, int c, std::wstring& nord, std::wstring& sud, std::wstring& est, std::wstring& ouest,
                     std::wstring& assoc, const std::vector<Ring>& rings, const std::vector<std::wstring>& numbers) {
    bool changed = false;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const Ring& g = rings[i];
        if (r < g.r0 || r > g.r3 || c < g.c0 || c > g.c3) continue;
        const bool betweenColumns = g.c0 < c && c < g.c3;
        const bool betweenRows = g.r0 < r && r < g.r3;
        if (r == g.r0 && betweenColumns && sud.empty()) changed |= SetIfChanged(sud, numbers[i]);
        if (r == g.r3 && betweenColumns && nord.empty()) changed |= SetIfChanged(nord, numbers[i]);
        if (c == g.c0 && betweenRows && est.empty()) changed |= SetIfChanged(est, numbers[i]);
        if (c == g.c3 && betweenRows && ouest.empty()) changed |= SetIfChanged(ouest, numbers[i]);
        if (betweenRows && betweenColumns) changed |= SetIfChanged(assoc, numbers[i]);
    }
    return changed;
}

// ---- RenvoiUpdater ----------------------------------------------------------------

RenvoiUpdater::RenvoiUpdater(RenvoiTables& tables) : m_t(tables), m_done(tables.small.size(), false) {
    // Each small tile's ident is parsed once into m_pos. Rings and numbers are stored per large
    // tile in list order, so index g matches m_t.large[g].
    m_pos.reserve(m_t.small.size());
    std::vector<bool> canonical(m_t.small.size(), false);
    for (std::size_t i = 0; i < m_t.small.size(); ++i) {
        const std::wstring& ident = m_t.small[i].ident;
        const GridPosition p = ParseGridIndex(ident);
        m_pos.push_back(p);
        // An ident counts as canonical only if it has six characters and its parsed position
        // prints back identically. Other idents are grouped by their exact text in m_oddIdents and
        // kept out of the ident chains, while the position chains include every tile for box
        // queries.
        canonical[i] = ident.size() == 6 && FormatGridIndex(p.row, p.column) == ident;
        if (!canonical[i]) m_oddIdents[ident].push_back(i);
    }
    m_byIdent.Build(m_pos, canonical);
    m_byPosition.Build(m_pos, std::vector<bool>(m_t.small.size(), true));
    for (const LargeTileRow& g : m_t.large) {
        m_rings.push_back(RingOf(g.no, g.se));
        m_largeNumbers.push_back(g.num);
    }
    IndexBands(m_t.b, m_t.bHasIndex, m_b);
    IndexBands(m_t.c, m_t.cHasIndex, m_c);
    IndexBands(m_t.bgd, m_t.bgdHasIndex, m_bgd);
    IndexBands(m_t.cgd, m_t.cgdHasIndex, m_cgd);
}

// Chains in list order: built from the end, each row put in front.
void RenvoiUpdater::IndexBands(const std::vector<BandRow>& rows, bool hasIndex, BandIndex& index) {
    // Rows with a non-empty index, in a subtype that has an index field, are chained under that
    // index; all others are chained under their number. next links rows that share a key. Example:
    // rows 0 and 2 with number "7" and no index give byNum["7"] = 0 and next[0] = 2.
    index.taken.assign(rows.size(), false);
    index.next.assign(rows.size(), -1);
    index.byIdent.reserve(rows.size());
    index.byNum.reserve(rows.size());
    for (std::size_t i = rows.size(); i-- > 0;) {
        const bool withIdent = hasIndex && !rows[i].ident.empty();
        auto& heads = withIdent ? index.byIdent : index.byNum;
        auto [it, added] = heads.try_emplace(withIdent ? rows[i].ident : rows[i].num, static_cast<long>(i));
        if (!added) {
            index.next[i] = it->second;
            it->second = static_cast<long>(i);
        }
        if (!withIdent) index.withoutIdent.push_back(i);
    }
    // withoutIdent was filled backwards and is reversed into list order.
    std::reverse(index.withoutIdent.begin(), index.withoutIdent.end());
}

// An object whose index field is filled matches by index only; one without
// index matches by the previous number, and then receives the owner's key.
// Without a previous number it matches only an empty key.
void RenvoiUpdater::Relabel(std::vector<BandRow>& rows, bool hasIndex, BandIndex& index, RenvoiTables& t,
                            RenvoiTables::Table table, const std::wstring& key, const std::wstring& number,
                            const std::wstring& previous) {
    // taken is never reset, so each row is claimed at most once per updater. A claimed row gets
    // the owner's number. A row found by number in a subtype with index fields also gets the
    // owner's key, and the row is marked dirty the first time anything changes.
    auto take = [&](std::size_t i, bool byNumber) {
        if (index.taken[i]) return;
        index.taken[i] = true;
        BandRow& row = rows[i];
        bool changed = SetIfChanged(row.num, number);
        if (byNumber && hasIndex) changed |= SetIfChanged(row.ident, key);
        if (changed && !row.dirty) {
            row.dirty = true;
            t.MarkChanged(table, i);
        }
    };
    // The keys are views of the rows' texts: an entry leaves its map before
    // its rows change.
    if (!key.empty()) {
        // Rows indexed under the owner's key are taken without touching their index.
        if (auto it = index.byIdent.find(key); it != index.byIdent.end()) {
            const long first = it->second;
            index.byIdent.erase(it);
            for (long i = first; i >= 0; i = index.next[static_cast<std::size_t>(i)])
                take(static_cast<std::size_t>(i), false);
        }
    }
    // With no previous number, an owner with an empty key takes every unindexed row still free,
    // and an owner with a key takes no rows by number.
    if (previous.empty()) {
        if (key.empty()) {
            index.byNum.clear();  // every row without index is taken now
            for (std::size_t i : index.withoutIdent)
                take(i, false);
            index.withoutIdent.clear();
        }
    } else if (auto it = index.byNum.find(previous); it != index.byNum.end()) {
        const long first = it->second;
        index.byNum.erase(it);
        for (long i = first; i >= 0; i = index.next[static_cast<std::size_t>(i)])
            take(static_cast<std::size_t>(i), true);
    }
}

void RenvoiUpdater::RelabelSmall(std::size_t tile, const std::wstring& previous) {
    const SmallTileRow& row = m_t.small[tile];
    // Bands and cells of a small tile are matched against the tile's ident as key.
    const std::wstring key = row.ident, number = row.num;
    Relabel(m_t.b, m_t.bHasIndex, m_b, m_t, RenvoiTables::Table::B, key, number, previous);
    Relabel(m_t.c, m_t.cHasIndex, m_c, m_t, RenvoiTables::Table::C, key, number, previous);
}

void RenvoiUpdater::RelabelLarge(std::size_t g, const std::wstring& previous) {
    const LargeTileRow& row = m_t.large[g];
    // A large tile's key joins its NO and SE indexes with ";", so corners X and Y give "X;Y".
    const std::wstring key = row.no + L";" + row.se, number = row.num;
    Relabel(m_t.bgd, m_t.bgdHasIndex, m_bgd, m_t, RenvoiTables::Table::BGD, key, number, previous);
    Relabel(m_t.cgd, m_t.cgdHasIndex, m_cgd, m_t, RenvoiTables::Table::CGD, key, number, previous);
}

// Pending tiles come first, in list order, then the done ones (done in list
// order too, since tiles are taken from the front).
long RenvoiUpdater::FindByIdent(int row, int column) const {
    // Within range, the first tile at the position that is not yet done wins. If all are done, the
    // first one in list order is still returned, so a neighbour is found. -1 means no tile is
    // there.
    if (InIndexRange(row) && InIndexRange(column)) {
        const long first = m_byIdent.First(row, column);
        for (long i = first; i >= 0; i = m_byIdent.Next(static_cast<std::size_t>(i)))
            if (!m_done[static_cast<std::size_t>(i)]) return i;
        return first;
    }
    // Out-of-range positions are matched by the exact text of their formatted index among the
    // non-canonical idents.
    auto it = m_oddIdents.find(FormatGridIndex(row, column));
    if (it == m_oddIdents.end()) return -1;
    for (std::size_t i : it->second)
        if (!m_done[i]) return static_cast<long>(i);
    return static_cast<long>(it->second.front());
}

// Computes the bounding box of the included positions and lays a dense head array over it, one
// chain per cell, linked through m_next by list index. Example: positions (3,5), (4,5), (3,5) give
// a 2-by-1 grid in which cell (3,5) chains 0 then 2. With nothing included the grid is 0 by 0.
void GridChains::Build(const std::vector<GridPosition>& positions, const std::vector<bool>& included) {
    bool any = false;
    int maxRow = 0, maxColumn = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!included[i]) continue;
        const GridPosition& p = positions[i];
        if (!any) {
            m_minRow = maxRow = p.row;
            m_minColumn = maxColumn = p.column;
            any = true;
        }
        m_minRow = std::min(m_minRow, p.row);
        maxRow = std::max(maxRow, p.row);
        m_minColumn = std::min(m_minColumn, p.column);
        maxColumn = std::max(maxColumn, p.column);
    }
    m_rows = any ? maxRow - m_minRow + 1 : 0;
    m_columns = any ? maxColumn - m_minColumn + 1 : 0;
    m_head.assign(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_columns), -1);
    m_next.assign(positions.size(), -1);
    // Built from the end so that each chain runs in list order.
    for (std::size_t i = positions.size(); i-- > 0;) {
        if (!included[i]) continue;
        long& head = m_head[static_cast<std::size_t>(positions[i].row - m_minRow) * m_columns +
                            static_cast<std::size_t>(positions[i].column - m_minColumn)];
        m_next[i] = head;
        head = static_cast<long>(i);
    }
}

long GridChains::First(int r, int c) const {
    // Positions outside the box have no chain and give -1.
    if (r < m_minRow || c < m_minColumn || r >= m_minRow + m_rows || c >= m_minColumn + m_columns) return -1;
    return m_head[static_cast<std::size_t>(r - m_minRow) * m_columns + static_cast<std::size_t>(c - m_minColumn)];
}

// Takes the first small tile in list order that is not done. Its four sides are set from the
// neighbours that FindByIdent finds, with south at row+1 and east at column+1. previous gets, from
// the first side with a neighbour, the text that neighbour holds on its side facing this tile, and
// RelabelSmall uses it to match bands still carrying it.
bool RenvoiUpdater::NextSmallTile(std::size_t& tile, std::wstring& previous) {
    while (m_nextPending < m_t.small.size() && m_done[m_nextPending])
        ++m_nextPending;
    if (m_nextPending >= m_t.small.size()) return false;
    tile = m_nextPending;
    SmallTileRow& t = m_t.small[tile];
    const GridPosition p = m_pos[tile];
    struct Side {
        int dr, dc;
        std::wstring SmallTileRow::*field;
        std::wstring SmallTileRow::*back;
    };
    static constexpr Side kSides[] = {{1, 0, &SmallTileRow::sud, &SmallTileRow::nord},
                                      {0, 1, &SmallTileRow::est, &SmallTileRow::ouest},
                                      {0, -1, &SmallTileRow::ouest, &SmallTileRow::est},
                                      {-1, 0, &SmallTileRow::nord, &SmallTileRow::sud}};
    bool changed = false;
    previous.clear();
    for (const Side& side : kSides) {
        const long n = FindByIdent(p.row + side.dr, p.column + side.dc);
        const SmallTileRow* neighbour = n < 0 ? nullptr : &m_t.small[static_cast<std::size_t>(n)];
        // A hidden neighbour still supplies previous, but its side value is empty: only "Visible"
        // neighbours are named.
        if (neighbour && previous.empty()) previous = neighbour->*side.back;
        const std::wstring value =
            neighbour && neighbour->visibility == KvText::Visible ? neighbour->num : std::wstring();
        changed |= SetIfChanged(t.*side.field, value);
    }
    // The association is cleared first so that a tile no longer inside any ring loses it. The ring
    // rule fills only empty sides, so it never replaces a visible neighbour.
    changed |= SetIfChanged(t.assoc, std::wstring());
    changed |= ApplyRingRuleTo(p.row, p.column, t.nord, t.sud, t.est, t.ouest, t.assoc, m_rings, m_largeNumbers);
    if (changed && !t.dirty) {
        t.dirty = true;
        m_t.MarkChanged(RenvoiTables::Table::Small, tile);
    }
    m_done[tile] = true;
    return true;
}

// Returns the indexes of small tiles inside the box, edges included, in ascending list order. When
// the box has more cells than there are tiles, one scan of all positions replaces probing each
// cell: a 10-by-10 box with 40 tiles scans 40 positions instead of 100 cells. An inverted box
// gives nothing.
std::vector<std::size_t> RenvoiUpdater::TilesInBox(const Ring& g) const {
    std::vector<std::size_t> out;
    const long long area = (static_cast<long long>(g.r3) - g.r0 + 1) * (static_cast<long long>(g.c3) - g.c0 + 1);
    if (g.r3 < g.r0 || g.c3 < g.c0) return out;
    if (area > static_cast<long long>(m_t.small.size())) {
        for (std::size_t i = 0; i < m_pos.size(); ++i)
            if (m_pos[i].row >= g.r0 && m_pos[i].row <= g.r3 && m_pos[i].column >= g.c0 && m_pos[i].column <= g.c3)
                out.push_back(i);
        return out;
    }
    for (int r = g.r0; r <= g.r3; ++r)
        for (int c = g.c0; c <= g.c3; ++c)
            for (long i = m_byPosition.First(r, c); i >= 0; i = m_byPosition.Next(static_cast<std::size_t>(i)))
                out.push_back(static_cast<std::size_t>(i));
    std::sort(out.begin(), out.end());
    return out;
}

// Rebuilds a large tile's sides from scratch. Another numbered large tile W is appended to nord
// when W's inner last column (c3-1) lies in (c0, c3] and W's inner bottom row (r3-1) equals this
// ring's r0; sud, east and west mirror this. Example: ring rows 10..20, columns 5..15, and W rows
// 2..11, columns 3..9, give wr2 = 10 and wc2 = 8, so W's number goes to nord. Visible, numbered
// small tiles on the edges between the corners are appended next.
std::wstring RenvoiUpdater::LargeTileRule(std::size_t g, bool withSmallTiles) {
    LargeTileRow& G = m_t.large[g];
    const Ring ring = m_rings[g];
    std::wstring nord, sud, est, ouest;
    for (std::size_t w = 0; w < m_t.large.size(); ++w) {
        if (m_t.large[w].num.empty()) continue;
        const Ring& W = m_rings[w];
        const int wr1 = W.r0 + 1, wr2 = W.r3 - 1, wc1 = W.c0 + 1, wc2 = W.c3 - 1;
        const std::wstring& number = m_t.large[w].num;
        if (ring.c0 < wc2 && wc2 <= ring.c3) {
            if (wr2 == ring.r0) nord = AppendRenvoi(nord, number);
            if (wr1 == ring.r3) sud = AppendRenvoi(sud, number);
        }
        if (ring.r0 < wr2 && wr2 <= ring.r3) {
            if (wc2 == ring.c0) ouest = AppendRenvoi(ouest, number);
            if (wc1 == ring.c3) est = AppendRenvoi(est, number);
        }
    }
    std::wstring previous;
    if (withSmallTiles) {
        for (std::size_t i : TilesInBox(ring)) {
            const int r = m_pos[i].row, c = m_pos[i].column;
            const SmallTileRow& t = m_t.small[i];
            const bool betweenRows = ring.r0 < r && r < ring.r3;
            const bool betweenColumns = ring.c0 < c && c < ring.c3;
            // previous is the association of the first interior small tile in list order, hidden
            // tiles included. RelabelLarge uses it to match bands and cells that still carry that
            // number.
            if (betweenRows && betweenColumns && previous.empty()) previous = t.assoc;
            if (t.visibility != KvText::Visible || t.num.empty()) continue;
            if (r == ring.r0 && betweenColumns) nord = AppendRenvoi(nord, t.num);
            if (r == ring.r3 && betweenColumns) sud = AppendRenvoi(sud, t.num);
            if (c == ring.c0 && betweenRows) ouest = AppendRenvoi(ouest, t.num);
            if (c == ring.c3 && betweenRows) est = AppendRenvoi(est, t.num);
        }
    }
    bool changed = SetIfChanged(G.nord, nord);
    changed |= SetIfChanged(G.sud, sud);
    changed |= SetIfChanged(G.est, est);
    changed |= SetIfChanged(G.ouest, ouest);
    if (changed && !G.dirty) {
        G.dirty = true;
        m_t.MarkChanged(RenvoiTables::Table::Large, g);
    }
    return previous;
}

bool RenvoiUpdater::Run(const std::function<bool(int)>& step) {
    for (std::size_t g = 0; g < m_t.large.size(); ++g) {
        // Large tiles run first because LargeTileRule reads interior tiles' associations as
        // previous, and NextSmallTile later overwrites them. step is called with 1 per large tile
        // and 2 per small tile. A false answer stops at once, leaving the rows already marked in
        // the changed list.
        RelabelLarge(g, LargeTileRule(g));
        if (!step(1)) return false;
    }
    std::size_t tile = 0;
    std::wstring previous;
    while (NextSmallTile(tile, previous)) {
        RelabelSmall(tile, previous);
        if (!step(2)) return false;
    }
    return true;
}

// ---- RenvoiRemover ------------------------------------------------------------------

namespace {

// Each ";"-separated element of a list (none for an empty list).
template <class Visit>
void ForEachElement(std::wstring_view list, Visit visit) {
    if (list.empty()) return;
    // Example: "A;;B" visits "A", "", "B", and "A;" visits "A" then "".
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(L';', start);
        visit(list.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
}

}  // namespace

PageNumberSet::PageNumberSet(std::vector<std::wstring> numbers) : m_numbers(std::move(numbers)) {
    // At most a quarter full: most probes are for absent numbers and end on
    // their first slot.
    std::size_t size = 64;
    // Uses open addressing with linear probing. The table size is a power of two, at least 64 and
    // at least four times the count, so a mask replaces the modulo: 20 numbers give 128 slots.
    while (size < 4 * m_numbers.size())
        size *= 2;
    m_slots.assign(size, Slot{});
    m_mask = size - 1;
    for (std::size_t n = 0; n < m_numbers.size(); ++n) {
        const std::uint64_t h = Hash(m_numbers[n]);
        std::size_t i = h & m_mask;
        // A repeated number stops on the slot of its first occurrence and is not stored again, so
        // Find returns the first position.
        while (m_slots[i].position != kEmpty && m_numbers[m_slots[i].position] != m_numbers[n])
            i = (i + 1) & m_mask;
        if (m_slots[i].position == kEmpty)
            m_slots[i] = {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(h >> 32)};
    }
}

// FNV-1a over the wide characters, with the high bits then folded down so that the slot index
// taken from the low bits depends on them as well.
std::uint64_t PageNumberSet::Hash(std::wstring_view number) {
    std::uint64_t h = 14695981039346656037ull;
    for (const wchar_t c : number)
        h = (h ^ static_cast<std::uint64_t>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

long PageNumberSet::Find(std::wstring_view number) const {
    const std::uint64_t h = Hash(number);
    const std::uint32_t tag = static_cast<std::uint32_t>(h >> 32);
    // Probes start at the hash's slot and end at the first empty slot, which always exists since
    // the table is at most a quarter full. The 32-bit tag spares most string comparisons.
    for (std::size_t i = h & m_mask;; i = (i + 1) & m_mask) {
        const Slot& slot = m_slots[i];
        if (slot.position == kEmpty) return -1;
        if (slot.hash == tag && m_numbers[slot.position] == number) return static_cast<long>(slot.position);
    }
}

// Reads the side fields of every small and large tile in one walk per subtype and keeps only the
// tiles that name a doomed number. Small tile k is given holder id k+1 and large tile k is given
// -(k+1), so one m_holders list can refer to both kinds. When the schema does not resolve, nothing
// is indexed and Remove does nothing.
RenvoiRemover::RenvoiRemover(XGOMAP map, const std::wstring& atlasName, std::vector<std::wstring> numbers)
    : m_doomed(std::move(numbers)) {
    if (!ResolveRenvoiSchema(map, atlasName, m_schema)) return;
    const RenvoiSchema& s = m_schema;
    // The keys a field is found under: its elements, and the whole text when
    // it holds several (a number may be compared whole).
    auto keys = [this](std::wstring_view value, auto&& visit) {
        ForEachElement(value, [&](std::wstring_view element) {
            if (m_doomed.Contains(element)) visit(element);
        });
        // Example: with "A;B" doomed, a field reading "A;B" is indexed under "A;B" as well as
        // under any doomed element.
        if (value.find(L';') != std::wstring_view::npos && m_doomed.Contains(value)) visit(value);
    };
    auto index = [this, &keys](const std::wstring& value, long holder) {
        keys(value, [&](std::wstring_view key) { m_holders[std::wstring(key)].push_back(holder); });
    };
    // Stops at the first field that yields a doomed key.
    auto namesOne = [&keys](const wchar_t* const* texts, std::size_t count) {
        bool found = false;
        for (std::size_t k = 0; k < count && !found; ++k)
            keys(texts[k], [&](std::wstring_view) { found = true; });
        return found;
    };
    // Every tile's side fields in one walk per subtype; the other fields of
    // the few tiles that name a doomed page are read on their own.
    ObjectFieldReader f(map);
    ReadSubtypeFields(map, s.type, s.d, {s.dEst, s.dOuest, s.dNord, s.dSud, s.dAssoc},
                      [&](XGOOBJECT* object, const wchar_t* const* texts) {
                          if (!namesOne(texts, 5)) return;
                          SmallTileRow r;
                          r.object = object;
                          r.num = f.Text(object, s.dNum);
                          r.est = texts[0];
                          r.ouest = texts[1];
                          r.nord = texts[2];
                          r.sud = texts[3];
                          r.assoc = texts[4];
                          r.visibility = f.Text(object, s.dVisibility);
                          // The id is computed before push_back, so it equals the new row's index
                          // plus one.
                          const long holder = static_cast<long>(m_t.small.size()) + 1;
                          for (const std::wstring* v : {&r.est, &r.ouest, &r.nord, &r.sud, &r.assoc})
                              index(*v, holder);
                          m_t.small.push_back(std::move(r));
                      });
    ReadSubtypeFields(map, s.type, s.gd, {s.gdEst, s.gdOuest, s.gdNord, s.gdSud},
                      [&](XGOOBJECT* object, const wchar_t* const* texts) {
                          if (!namesOne(texts, 4)) return;
                          LargeTileRow r;
                          r.object = object;
                          r.num = f.Text(object, s.gdNum);
                          r.est = texts[0];
                          r.ouest = texts[1];
                          r.nord = texts[2];
                          r.sud = texts[3];
                          const long holder = -(static_cast<long>(m_t.large.size()) + 1);
                          for (const std::wstring* v : {&r.est, &r.ouest, &r.nord, &r.sud})
                              index(*v, holder);
                          m_t.large.push_back(std::move(r));
                      });
}

// Remove skips any tile recorded here.
void RenvoiRemover::Forget(XGOOBJECT* tile) {
    m_gone[tile] = true;
}

// Visits only tiles indexed under exactly this number. The sort puts positive small-tile ids first
// in ascending order and negative large-tile ids in descending order (-1, -2, …), which is list
// order for both. unique drops a tile indexed under the number by several fields.
void RenvoiRemover::Remove(const std::wstring& number, long bandsAndCells) {
    auto it = m_holders.find(number);
    if (it == m_holders.end() || !m_schema.map) return;
    const XGOMAP map = m_schema.map;
    // Small tiles first, then large ones, each in list order, once.
    std::vector<long> holders = it->second;
    std::sort(holders.begin(), holders.end(), [](long a, long b) {
        if ((a > 0) != (b > 0)) return a > 0;
        return a > 0 ? a < b : a > b;
    });
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    std::vector<XGOOBJECT*> shown;
    for (long h : holders) {
        if (h > 0) {
            SmallTileRow& r = m_t.small[static_cast<std::size_t>(h - 1)];
            if (m_gone.contains(r.object)) continue;
            xgo::RecordScope record(map, r.object);
            if (!record) continue;
            bool changed = false, reshown = false;
            const std::pair<std::wstring*, long> fields[] = {{&r.est, m_schema.dEst},
                                                             {&r.ouest, m_schema.dOuest},
                                                             {&r.nord, m_schema.dNord},
                                                             {&r.sud, m_schema.dSud},
                                                             {&r.assoc, m_schema.dAssoc}};
            // A field equal to the number is cleared, and a list holding it loses only that
            // element. Other fields are neither changed nor written. Clearing the association
            // marks the tile to be shown again.
            for (const auto& [value, field] : fields) {
                if (*value == number) {
                    value->clear();
                    if (value == &r.assoc) reshown = true;
                } else if (RenvoiListHas(*value, number)) {
                    *value = RemoveRenvoi(*value, number);
                } else {
                    continue;
                }
                Write(map, record.get(), field, *value);
                changed = true;
            }
            if (reshown) {
                r.visibility = KvText::Visible;
                Write(map, record.get(), m_schema.dVisibility, r.visibility);
            }
            if (changed) record.commit();
            // After the commit, the tile's bands and cells, found by the tile's own number with
            // bandsAndCells passed through, are made visible. The tile is recorded so that it is
            // shown after every holder has been processed.
            if (reshown) {
                xgo::ListScope pieces(map, TrouverBandeau(r.num, bandsAndCells));
                const long count = XgoGetListCount(map, pieces.get());
                for (long i = 1; i <= count; ++i)
                    XgoSetObjectVisible(map, XgoGetListItem(map, pieces.get(), i), 1);
                shown.push_back(r.object);
            }
        } else {
            LargeTileRow& r = m_t.large[static_cast<std::size_t>(-h - 1)];
            if (m_gone.contains(r.object)) continue;
            xgo::RecordScope record(map, r.object);
            if (!record) continue;
            bool changed = false;
            const std::pair<std::wstring*, long> fields[] = {{&r.est, m_schema.gdEst},
                                                             {&r.ouest, m_schema.gdOuest},
                                                             {&r.nord, m_schema.gdNord},
                                                             {&r.sud, m_schema.gdSud}};
            // Large tiles have no association, so removing a number from them never shows a tile
            // again.
            for (const auto& [value, field] : fields) {
                if (!RenvoiListHas(*value, number)) continue;
                *value = RemoveRenvoi(*value, number);
                Write(map, record.get(), field, *value);
                changed = true;
            }
            if (changed) record.commit();
        }
    }
    // The small tiles whose association was cleared are made visible last, once all records are
    // committed.
    for (XGOOBJECT* tile : shown)
        XgoSetObjectVisible(map, tile, 1);
}
