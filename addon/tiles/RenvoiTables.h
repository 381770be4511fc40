#pragma once
// The cross-reference fields of a whole atlas read once into memory, the
// rules of the full cross-reference update applied to them with look-ups by
// grid index and by number, and the writing back of what changed.
//
// The tables keep the host's list order; every rule walks its candidates in
// that order, so the field values are those of a scan of the host lists.
#include "addon/tiles/CrossReferences.h"
#include <xgo.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct SmallTileRow {
    XGOOBJECT* object = nullptr;
    std::wstring num, ident, nord, sud, est, ouest, assoc, visibility;
    bool dirty = false;
};

struct LargeTileRow {
    XGOOBJECT* object = nullptr;
    std::wstring num, no, se, nord, sud, est, ouest;
    bool dirty = false;
};

// A band or a cell: its owner's number and index.
struct BandRow {
    XGOOBJECT* object = nullptr;
    std::wstring num, ident;
    bool dirty = false;
};

struct RenvoiTables {
    std::vector<SmallTileRow> small;  // D
    std::vector<LargeTileRow> large;  // GD
    std::vector<BandRow> b, c, bgd, cgd;
    // Whether each band and cell subtype has its index field.
    bool bHasIndex = false, cHasIndex = false, bgdHasIndex = false, cgdHasIndex = false;

    // Rows changed since the last write, in the order of their change.
    enum class Table { Small, Large, B, C, BGD, CGD };
    std::vector<std::pair<Table, std::size_t>> changed;
    void MarkChanged(Table table, std::size_t row);
};

// Host numbers of the atlas subtypes and of the fields the rules use.
struct RenvoiSchema {
    XGOMAP map = nullptr;
    short type = 0;
    short d = 0, b = 0, c = 0, gd = 0, bgd = 0, cgd = 0;
    long dNum = 0, dIdent = 0, dNord = 0, dSud = 0, dEst = 0, dOuest = 0, dAssoc = 0, dVisibility = 0;
    long gdNum = 0, gdNo = 0, gdSe = 0, gdNord = 0, gdSud = 0, gdEst = 0, gdOuest = 0;
    long bNum = 0, bIdent = 0, cNum = 0, cIdent = 0;
    long bgdNum = 0, bgdIdent = 0, cgdNum = 0, cgdIdent = 0;
};

// Resolves the schema of `atlasName` in `map`; false when the atlas type or
// its D subtype is missing.
bool ResolveRenvoiSchema(XGOMAP map, const std::wstring& atlasName, RenvoiSchema& schema);

// Reads every D, GD, B, C, BGD and CGD object of the atlas (each subtype in
// the order of the host's list of all its objects); only D and GD without
// `withBandsAndCells`.
void LoadRenvoiTables(const RenvoiSchema& schema, const std::wstring& atlasName, RenvoiTables& tables,
                      bool withBandsAndCells = true);

// Writes the changed rows back (one record per object) and forgets them.
void WriteDirtyRows(const RenvoiSchema& schema, RenvoiTables& tables);

// The ring of a large tile read from its NO and SE corners.
struct Ring {
    int r0 = 0, c0 = 0, r3 = 0, c3 = 0;
};
Ring RingOf(const std::wstring& no, const std::wstring& se);

// Small tiles by grid position on a dense array over the positions in use,
// each position chaining its tiles in list order.
class GridChains {
public:
    void Build(const std::vector<GridPosition>& positions, const std::vector<bool>& included);
    // First tile at (r, c) in list order, or -1; Next gives the following one.
    long First(int r, int c) const;
    long Next(std::size_t tile) const { return m_next[tile]; }

private:
    int m_minRow = 0, m_minColumn = 0, m_rows = 0, m_columns = 0;
    std::vector<long> m_head, m_next;
};

// The full update on the tables. Look-ups by grid index and number are built
// once; each step marks the rows it changed dirty.
class RenvoiUpdater {
public:
    explicit RenvoiUpdater(RenvoiTables& tables);

    // Large-tile rule for large tile `g`; with `withSmallTiles` false only
    // the large neighbours are listed. Answers the previous number.
    std::wstring LargeTileRule(std::size_t g, bool withSmallTiles = true);
    // Small-tile rule then ring rule for the first pending small tile, which
    // becomes done; answers false when nothing is pending.
    bool NextSmallTile(std::size_t& tile, std::wstring& previous);

    // Band and cell relabelling of an owner (small tile: B then C; large tile:
    // BGD then CGD).
    void RelabelSmall(std::size_t tile, const std::wstring& previous);
    void RelabelLarge(std::size_t g, const std::wstring& previous);

    // Both phases; `step` is called after each tile (large tiles first, with
    // the phase number 1 or 2) and answers false to stop. Answers false when
    // stopped.
    bool Run(const std::function<bool(int phase)>& step);

private:
    // Bands or cells by index (rows with one) and by number (rows without):
    // the first row of each key, the rows chained in list order.
    struct BandIndex {
        std::unordered_map<std::wstring_view, long> byIdent;
        std::unordered_map<std::wstring_view, long> byNum;
        std::vector<long> next;
        std::vector<std::size_t> withoutIdent;
        std::vector<bool> taken;
    };
    static void IndexBands(const std::vector<BandRow>& rows, bool hasIndex, BandIndex& index);
    static void Relabel(std::vector<BandRow>& rows, bool hasIndex, BandIndex& index, RenvoiTables& tables,
                        RenvoiTables::Table table, const std::wstring& key, const std::wstring& number,
                        const std::wstring& previous);
    long FindByIdent(int row, int column) const;
    std::vector<std::size_t> TilesInBox(const Ring& ring) const;

    RenvoiTables& m_t;
    std::vector<GridPosition> m_pos;  // of each small tile, from its index
    std::vector<Ring> m_rings;        // of each large tile
    std::vector<std::wstring> m_largeNumbers;
    // Tiles whose index reads back as written ("%03d%03d"), by position; the
    // others by their text (only they can equal an index past 999).
    GridChains m_byIdent;
    std::unordered_map<std::wstring, std::vector<std::size_t>> m_oddIdents;
    GridChains m_byPosition;
    std::vector<bool> m_done;
    std::size_t m_nextPending = 0;
    BandIndex m_b, m_c, m_bgd, m_cgd;
};

// Ring rule on the side fields of a small tile at (r, c): the first large
// tile facing an empty side fills it; the last one holding the tile inside
// sets the association. Answers whether anything changed.
bool ApplyRingRuleTo(int r, int c, std::wstring& nord, std::wstring& sud, std::wstring& est, std::wstring& ouest,
                     std::wstring& assoc, const std::vector<Ring>& rings, const std::vector<std::wstring>& numbers);

// Calls visit(object, texts) for every object of (type, subtype) in creation
// order (the order of the host list a query on the subtype fills), `texts`
// holding the texts of `fields` (0: empty), valid during the call. False
// when the subtype could not be read (type or subtype 0 included).
template <class Visit>
bool ReadSubtypeFields(XGOMAP map, short type, short subtype, std::initializer_list<long> fields, Visit visit) {
    if (!type || !subtype) return false;
    auto proc = [](XGOOBJECT* object, const wchar_t* const* texts, void* data) -> int {
        (*static_cast<Visit*>(data))(object, texts);
        return 1;
    };
    return XgoReadSubtypeFields(map, type, subtype, fields.begin(), static_cast<long>(fields.size()), proc, &visit) >=
           0;
}

// Page numbers asked about once per field of a whole atlas: open addressing
// on a cheap hash of the characters, several times cheaper than a standard
// hash set for short numbers, which most fields are not among.
class PageNumberSet {
public:
    explicit PageNumberSet(std::vector<std::wstring> numbers);
    // Position of the first occurrence of `number` in the list, or -1.
    long Find(std::wstring_view number) const;
    bool Contains(std::wstring_view number) const { return Find(number) >= 0; }
    const std::vector<std::wstring>& Numbers() const { return m_numbers; }

private:
    // A slot holds the number's position and its hash, so that a probe
    // compares texts only when the hashes agree.
    struct Slot {
        std::uint32_t position = kEmpty;
        std::uint32_t hash = 0;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::uint64_t Hash(std::wstring_view number);
    std::vector<std::wstring> m_numbers;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};

// Removal of the references to many deleted pages in one command: the side
// and association fields of every small and large tile are read once and
// indexed by the numbers they hold, so each page costs only the tiles that
// name it. Gives the fields SupprimerRenvoiTuile gives, page after page.
class RenvoiRemover {
public:
    // `numbers`: every page number Remove will be given. Only the tiles that
    // name one of them are kept (and indexed by those numbers), so reading
    // the atlas costs no allocation for the others.
    RenvoiRemover(XGOMAP map, const std::wstring& atlasName, std::vector<std::wstring> numbers);
    // SupprimerRenvoiTuile(number, bandsAndCells).
    void Remove(const std::wstring& number, long bandsAndCells);
    // The tile was deleted: its fields are no longer updated.
    void Forget(XGOOBJECT* tile);

private:
    PageNumberSet m_doomed;
    RenvoiSchema m_schema;
    RenvoiTables m_t;
    // Element -> holders, small tiles as row + 1, large tiles as -(row + 1).
    std::unordered_map<std::wstring, std::vector<long>> m_holders;
    std::unordered_map<XGOOBJECT*, bool> m_gone;
};
