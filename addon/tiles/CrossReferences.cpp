/*
 * Keeps the page cross-references of an atlas's tiles up to date in host objects. At the bottom
 * sit helpers for ";"-separated lists and for six-digit grid indexes. Above them, each rule reads
 * tile rows into SmallTileRow or LargeTileRow, hands them to ApplyRingRuleTo or RenvoiUpdater, and
 * writes the side fields back. The full update loads whole tables and runs the large-tile rule for
 * every large tile, then the small tiles in the order the updater picks, writing dirty rows after
 * each step. The absorption callback shares settings it reads once through g_absorption while an
 * AbsorptionRun lives, and page removal strips a number from the tiles that a host query finds.
 */
#include "addon/tiles/CrossReferences.h"

#include "addon/atlas/AtlasList.h"
#include "addon/atlas/GenerationContext.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/host/KvXgoQuery.h"
#include "addon/host/QueryText.h"
#include "addon/tiles/RenvoiTables.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include <xgo_scopes.h>

#include <cwchar>
#include <initializer_list>
#include <memory>

// ---- list fields -------------------------------------------------------------

std::vector<std::wstring> SplitRenvoiList(const std::wstring& list) {
    std::vector<std::wstring> out;
    // Only an empty text gives no element. Separators map one to one, so "12;;7;" gives "12", "",
    // "7", "".
    if (list.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(L';', start);
        // When no ";" is left, npos takes the rest of the text as the last element.
        out.push_back(list.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return out;
}

namespace {

// Joins with ";" between elements and none at the ends. A vector holding one empty element joins
// to "", which splits back to no element.
std::wstring JoinRenvoiList(const std::vector<std::wstring>& elements) {
    std::wstring out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i) out += L';';
        out += elements[i];
    }
    return out;
}

}  // namespace

// A search for "" is true only when the list has an empty element, as in "a;;b". An empty list has
// no elements, so it never matches.
bool RenvoiListHas(const std::wstring& list, const std::wstring& number) {
    for (const std::wstring& element : SplitRenvoiList(list))
        if (element == number) return true;
    return false;
}

// Nothing prevents a duplicate: appending "12" to "12" gives "12;12". Appending "" to "a" gives
// "a;", which ends in an empty element.
std::wstring AppendRenvoi(const std::wstring& list, const std::wstring& number) {
    return list.empty() ? number : list + L";" + number;
}

// Every occurrence goes: "5;12;5" without "5" gives "12". Removing the only element gives "".
// Removing "" closes up empty elements, so "a;;b" gives "a;b".
std::wstring RemoveRenvoi(const std::wstring& list, const std::wstring& number) {
    std::vector<std::wstring> kept;
    for (std::wstring& element : SplitRenvoiList(list))
        if (element != number) kept.push_back(std::move(element));
    return JoinRenvoiList(kept);
}

// Replacing by a number that is already present can leave duplicates: "5;9" with 5 replaced by 9
// gives "9;9".
std::wstring ReplaceRenvoi(const std::wstring& list, const std::wstring& from, const std::wstring& to) {
    std::vector<std::wstring> elements = SplitRenvoiList(list);
    for (std::wstring& element : elements)
        if (element == from) element = to;
    return JoinRenvoiList(elements);
}

// "012034" gives row 12 and column 34. An index of three characters or fewer leaves the column at
// 0.
GridPosition ParseGridIndex(const std::wstring& index) {
    GridPosition p;
    p.row = DecimalToLong(index.substr(0, 3));
    if (index.size() > 3) p.column = DecimalToLong(index.substr(3, 3));
    return p;
}

std::wstring FormatGridIndex(int row, int column) {
    // "%03d" by hand for the values an index holds (the common case).
    auto three = [](int v, wchar_t* out) {
        // The range is what fits in three characters: -99 is written "-99" and 999 is written
        // "999".
        if (v < -99 || v > 999) return false;
        const int a = v < 0 ? -v : v;
        out[0] = v < 0 ? L'-' : static_cast<wchar_t>(L'0' + a / 100);
        out[1] = static_cast<wchar_t>(L'0' + a / 10 % 10);
        out[2] = static_cast<wchar_t>(L'0' + a % 10);
        return true;
    };
    std::wstring text(6, L'0');
    // When either half is out of range, the partly filled text is dropped and both halves are
    // formatted again.
    if (three(row, &text[0]) && three(column, &text[3])) return text;
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%03d%03d", row, column);
    return buffer;
}

// ---- rules on host objects -----------------------------------------------------

namespace {

// Returns GetObjectField's text by value. The text starts empty before the call.
std::wstring Field(XGOMAP map, XGOOBJECT* object, const wchar_t* setting) {
    std::wstring text;
    GetObjectField(map, object, setting, text);
    return text;
}

// False with a null map, with no current atlas, or with an empty name. In every case the caller
// must not use `name`.
bool ActiveAtlasName(XGOMAP map, std::wstring& name) {
    return map && GetCurrentAtlas(map, name) && !name.empty();
}

// The braces fill SmallTileRow members in their declaration order, so this sequence of settings
// must follow that struct.
SmallTileRow ReadSmallTile(XGOMAP map, XGOOBJECT* o) {
    return {o,
            Field(map, o, L"ChampDNumPage"),
            Field(map, o, L"ChampDIndentInterne"),
            Field(map, o, L"ChampDPageNord"),
            Field(map, o, L"ChampDPageSud"),
            Field(map, o, L"ChampDPageEst"),
            Field(map, o, L"ChampDPageOuest"),
            Field(map, o, L"ChampDGrandeTuileAssocie"),
            Field(map, o, L"ChampDIsInvisible")};
}

// As in ReadSmallTile, the order of these settings must follow the member order of LargeTileRow.
LargeTileRow ReadLargeTile(XGOMAP map, XGOOBJECT* o) {
    return {o,
            Field(map, o, L"ChampGDNumPage"),
            Field(map, o, L"ChampGDIndentRenvoiNO"),
            Field(map, o, L"ChampGDIndentRenvoiSE"),
            Field(map, o, L"ChampGDPageNord"),
            Field(map, o, L"ChampGDPageSud"),
            Field(map, o, L"ChampGDPageEst"),
            Field(map, o, L"ChampGDPageOuest")};
}

// Host lists count from 1. A list of 0 gives an empty vector without asking the host. The copy
// lets callers remove items from the host list while they walk the vector.
std::vector<XGOOBJECT*> ListItems(XGOMAP map, long list) {
    std::vector<XGOOBJECT*> out;
    const long count = list ? XgoGetListCount(map, list) : 0;
    for (long i = 1; i <= count; ++i)
        out.push_back(XgoGetListItem(map, list, i));
    return out;
}

// `rings` and `numbers` stay parallel: entry k of each comes from the same large tile. Entries are
// appended after whatever the vectors already hold.
void ReadRings(XGOMAP map, long largeTiles, std::vector<Ring>& rings, std::vector<std::wstring>& numbers) {
    for (XGOOBJECT* g : ListItems(map, largeTiles)) {
        rings.push_back(RingOf(Field(map, g, L"ChampGDIndentRenvoiNO"), Field(map, g, L"ChampGDIndentRenvoiSE")));
        numbers.push_back(Field(map, g, L"ChampGDNumPage"));
    }
}

// Writes the four sides and the association only. The number, the index and the visibility fields
// are left as they are.
void WriteSmallSides(XGOMAP map, const SmallTileRow& t) {
    SetObjectField(map, t.object, L"ChampDPageSud", t.sud);
    SetObjectField(map, t.object, L"ChampDPageEst", t.est);
    SetObjectField(map, t.object, L"ChampDPageOuest", t.ouest);
    SetObjectField(map, t.object, L"ChampDPageNord", t.nord);
    SetObjectField(map, t.object, L"ChampDGrandeTuileAssocie", t.assoc);
}

// The band/cell settings of an object of a band or cell subtype of the atlas.
struct BandKeys {
    const wchar_t* num;
    const wchar_t* ident;
};

// Objects of the B or BGD subtype use the band settings, and every other subtype uses the cell
// settings. A matched object gets the owner's number and leaves the host list, so a later owner
// cannot take it again.
void RelabelBands(long list, const std::wstring& key, const std::wstring& number, const std::wstring& previous,
                  bool hasIndexField, bool largeOwner) {
    const XGOMAP map = XgoGetCurrentMap();
    std::wstring atlas;
    if (!ActiveAtlasName(map, atlas) || !list) return;
    const short first = GetAtlasSubTypeNumber(atlas, largeOwner ? L"SousTypeBGD" : L"SousTypeB");
    const BandKeys bandKeys = largeOwner ? BandKeys{L"ChampBGDNumTuile", L"ChampBGDIndentInterne"}
                                         : BandKeys{L"ChampBNumTuile", L"ChampBIndentInterne"};
    const BandKeys cellKeys = largeOwner ? BandKeys{L"ChampCGDNumTuile", L"ChampCGDIndentInterne"}
                                         : BandKeys{L"ChampCNumTuile", L"ChampCIndentInterne"};
    // The vector is a snapshot, so the loop still visits every item after matched ones are removed
    // from the host list.
    for (XGOOBJECT* b : ListItems(map, list)) {
        const BandKeys& keys = XgoGetObjectSubtypeNo(map, b) == first ? bandKeys : cellKeys;
        const std::wstring i = hasIndexField ? Field(map, b, keys.ident) : std::wstring();
        bool matches = false;
        // An object with its own index, or any object when there is no previous number, matches
        // only by index. With an empty key, an object with an empty index then matches.
        if (!i.empty() || previous.empty()) {
            matches = i == key;
        } else if (Field(map, b, keys.num) == previous) {
            matches = true;
            if (hasIndexField) SetObjectField(map, b, keys.ident, key);
        }
        if (!matches) continue;
        SetObjectField(map, b, keys.num, number);
        XgoRemoveFromList(map, list, b);
    }
}

}  // namespace

// The fields are written back only when ApplyRingRuleTo answers true, so an unchanged tile gets no
// field write.
void ApplyRingRule(XGOOBJECT* smallTile, long largeTiles) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !smallTile) return;
    std::vector<Ring> rings;
    std::vector<std::wstring> numbers;
    ReadRings(map, largeTiles, rings, numbers);
    SmallTileRow t = ReadSmallTile(map, smallTile);
    const GridPosition p = ParseGridIndex(t.ident);
    if (ApplyRingRuleTo(p.row, p.column, t.nord, t.sud, t.est, t.ouest, t.assoc, rings, numbers))
        WriteSmallSides(map, t);
}

// The first pending tile is processed and moves to the done list. Its sides are rebuilt from its
// grid neighbours before the ring rule runs on them.
XGOOBJECT* UpdateTileRenvois(long pendingTiles, long doneTiles, long largeTiles, std::wstring& previous) {
    previous.clear();
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !pendingTiles || XgoGetListCount(map, pendingTiles) < 1) return nullptr;
    XGOOBJECT* tile = XgoGetListItem(map, pendingTiles, 1);
    SmallTileRow t = ReadSmallTile(map, tile);
    const GridPosition p = ParseGridIndex(t.ident);
    struct Side {
        int dr, dc;
        std::wstring SmallTileRow::*field;
        const wchar_t* setting;
        const wchar_t* backSetting;
    };
    // Rows grow southward and columns eastward. For tile "012034" the neighbours are south
    // "013034", east "012035", west "012033" and north "011034". The fourth field of each entry is
    // the neighbour's facing side.
    const Side sides[] = {{1, 0, &SmallTileRow::sud, L"ChampDPageSud", L"ChampDPageNord"},
                          {0, 1, &SmallTileRow::est, L"ChampDPageEst", L"ChampDPageOuest"},
                          {0, -1, &SmallTileRow::ouest, L"ChampDPageOuest", L"ChampDPageEst"},
                          {-1, 0, &SmallTileRow::nord, L"ChampDPageNord", L"ChampDPageSud"}};
    for (const Side& side : sides) {
        const std::wstring ident = FormatGridIndex(p.row + side.dr, p.column + side.dc);
        XGOOBJECT* neighbour = TrouverDansListeParIdent(ident, pendingTiles);
        if (!neighbour && doneTiles) neighbour = TrouverDansListeParIdent(ident, doneTiles);
        // `previous` comes from the first neighbour found, in the order south, east, west, north,
        // visible or not. It is read from that neighbour's side facing this tile.
        if (neighbour && previous.empty()) previous = Field(map, neighbour, side.backSetting);
        // A missing neighbour, or one whose visibility text is not Visible, leaves the side empty.
        t.*side.field = neighbour && Field(map, neighbour, L"ChampDIsInvisible") == KvText::Visible
                            ? Field(map, neighbour, L"ChampDNumPage")
                            : std::wstring();
        // Written at once: the tile may be its own neighbour in a damaged grid.
        SetObjectField(map, tile, side.setting, t.*side.field);
    }
    // Unlike ApplyRingRule, the association is cleared here, so it is rebuilt from the rings
    // alone.
    t.assoc.clear();
    std::vector<Ring> rings;
    std::vector<std::wstring> numbers;
    ReadRings(map, largeTiles, rings, numbers);
    // The answer is ignored: the fields are written whether or not the ring rule changed anything.
    ApplyRingRuleTo(p.row, p.column, t.nord, t.sud, t.est, t.ouest, t.assoc, rings, numbers);
    WriteSmallSides(map, t);
    XgoRemoveFromList(map, pendingTiles, tile);
    // With no done list, the tile only leaves the pending list.
    if (doneTiles) XgoAddToList(map, doneTiles, tile);
    return tile;
}

// Builds tables of all the large tiles and all the small tiles and runs the updater's rule on row
// g. Only the four sides of `largeTile` are written back; other rows the updater touches stay
// unwritten.
std::wstring UpdateLargeTileRenvois(XGOOBJECT* largeTile, long largeTiles, long smallTiles) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !largeTile) return {};
    RenvoiTables tables;
    std::size_t g = 0;
    bool found = false;
    for (XGOOBJECT* o : ListItems(map, largeTiles)) {
        // The `!found` test keeps the first position when the list holds the tile more than once.
        if (o == largeTile && !found) {
            g = tables.large.size();
            found = true;
        }
        tables.large.push_back(ReadLargeTile(map, o));
    }
    // A large tile missing from `largeTiles` is added as the last row, so the rule can still run
    // on it.
    if (!found) {
        g = tables.large.size();
        tables.large.push_back(ReadLargeTile(map, largeTile));
    }
    for (XGOOBJECT* o : ListItems(map, smallTiles))
        tables.small.push_back(ReadSmallTile(map, o));
    RenvoiUpdater updater(tables);
    const std::wstring previous = updater.LargeTileRule(g, smallTiles != 0);
    const LargeTileRow& row = tables.large[g];
    SetObjectField(map, largeTile, L"ChampGDPageNord", row.nord);
    SetObjectField(map, largeTile, L"ChampGDPageSud", row.sud);
    SetObjectField(map, largeTile, L"ChampGDPageEst", row.est);
    SetObjectField(map, largeTile, L"ChampGDPageOuest", row.ouest);
    return previous;
}

void RelabelTileBands(long list, XGOOBJECT* smallTile, const std::wstring& previous, bool hasIndexField) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !smallTile) return;
    // The key is the small tile's internal index, and the new number is its page number.
    RelabelBands(list, Field(map, smallTile, L"ChampDIndentInterne"), Field(map, smallTile, L"ChampDNumPage"), previous,
                 hasIndexField, false);
}

void RelabelLargeTileBands(long list, XGOOBJECT* largeTile, const std::wstring& previous, bool hasIndexField) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !largeTile) return;
    // The key is the corner indexes joined with ";", for example "002003;004005", which is how the
    // large tile's bands and cells name it.
    const std::wstring key =
        Field(map, largeTile, L"ChampGDIndentRenvoiNO") + L";" + Field(map, largeTile, L"ChampGDIndentRenvoiSE");
    RelabelBands(list, key, Field(map, largeTile, L"ChampGDNumPage"), previous, hasIndexField, true);
}

// ---- full update -------------------------------------------------------------------

bool UpdateAtlasRenvois(const std::wstring& atlasName) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map) return false;
    std::wstring name = atlasName;
    // An empty name falls back to the active atlas. If there is none, nothing starts.
    if (name.empty() && !ActiveAtlasName(map, name)) return false;
    // Tracks whether a progress bar is open, so that the catch closes it only then.
    bool progressOpen = false;
    try {
        RenvoiSchema schema;
        if (!ResolveRenvoiSchema(map, name, schema)) return false;
        RenvoiTables tables;
        LoadRenvoiTables(schema, name, tables);
        RenvoiUpdater updater(tables);

        bool stopped = false;
        XgoProgressBegin(map, static_cast<long>(tables.large.size()),
                         plat::toAnsi(L"Mise à jour des renvois des grandes tuiles").c_str(), 1);
        progressOpen = true;
        for (std::size_t g = 0; g < tables.large.size(); ++g) {
            // The large tiles come first. The number each rule answers lets RelabelLarge find
            // bands and cells still carrying an old number.
            updater.RelabelLarge(g, updater.LargeTileRule(g));
            // Dirty rows are written after every tile, so a stop leaves in the host everything
            // done so far.
            WriteDirtyRows(schema, tables);
            // A zero answer from the stoppable bar ends the pass. The small-tile pass is then
            // skipped.
            if (!XgoProgressStep(map, 1)) {
                stopped = true;
                break;
            }
        }
        if (!stopped) {
            XgoProgressEnd(map);
            // Each pass gets its own bar, sized by its own table.
            XgoProgressBegin(map, static_cast<long>(tables.small.size()),
                             plat::toAnsi(L"Mise à jour des renvois des tuiles").c_str(), 1);
            std::size_t tile = 0;
            std::wstring previous;
            // The updater chooses the next small tile and its previous number. The loop ends when
            // it answers false.
            while (updater.NextSmallTile(tile, previous)) {
                updater.RelabelSmall(tile, previous);
                WriteDirtyRows(schema, tables);
                if (!XgoProgressStep(map, 1)) {
                    stopped = true;
                    break;
                }
            }
        }
        // One XgoProgressEnd covers both the normal end and a stop, before any message box opens.
        XgoProgressEnd(map);
        progressOpen = false;
        // A stop still answers true: the rows already written stay.
        if (stopped) KvAppMessageBox(L"La renumérotation des tuiles a été interrompue !", kMbOk);
        return true;
    } catch (...) {
        if (progressOpen) XgoProgressEnd(map);
        return false;
    }
}

void UpdateAtlasRenvoisCommand() {
    if (KvAppMessageBox(L"Etes vous sûr de vouloir mettre à jour tous les renvois ?", kMbOkCancel) != plat::ui::IDOK)
        return;
    // The empty name selects the active atlas. The answer is not used.
    UpdateAtlasRenvois(L"");
}

// ---- absorption update -------------------------------------------------------------

struct AbsorbedTile {
    // Filled in ReadAbsorption from each absorbed tile's page number, associated large tile and
    // visibility fields.
    std::wstring n, g, visibility;
};

namespace {

// The ";;" of a removed element are closed up: no empty element stays.
std::wstring WithoutEmptyElements(const std::wstring& list) {
    // "a;;b" gives "a;b", and "a;" gives "a".
    return RemoveRenvoi(list, std::wstring());
}

}  // namespace

// What the absorption update needs, read once: the atlas's subtypes, the
// field numbers of the sides and the absorbed tiles.
struct Absorption {
    // `map` and `data` are the key EnumTypeAtlasForRenumerotation compares before it uses a shared
    // Absorption.
    XGOMAP map = nullptr;
    long data = 0;
    // The subtype numbers are 0 when the atlas lacks that subtype. FieldOf then yields field 0,
    // and WriteFields skips field 0.
    short type = 0, d = 0, gd = 0;
    // D: Nord, Sud, Ouest, Est (the order of the first match), then the
    // association. GD: Est, Ouest, Sud, Nord (the order of writing).
    long dSides[4] = {}, dAssoc = 0;
    long gdSides[4] = {};
    std::vector<AbsorbedTile> absorbed;
};

namespace {

// Only the first AbsorptionRun whose read succeeds sets this pointer. Only that run clears it.
const Absorption* g_absorption = nullptr;  // of the enumeration under way, if any

// A zero subtype gives field 0 without resolving anything.
long FieldOf(XGOMAP map, short type, short subtype, const wchar_t* setting) {
    return subtype ? ResolveField(map, type, subtype, setting).number : 0;
}

// False when there is no map, no active atlas or no atlas type.
bool ReadAbsorption(XGOMAP map, long data, Absorption& a) {
    std::wstring atlas;
    if (!ActiveAtlasName(map, atlas)) return false;
    // `map` and `data` are stored before the type check, so a failed read can still leave them
    // set. Callers test the answer before using the data.
    a.map = map;
    a.data = data;
    a.type = GetAtlasTypeNumber();
    if (!a.type) return false;
    a.d = GetAtlasSubTypeNumber(atlas, L"SousTypeD");
    a.gd = GetAtlasSubTypeNumber(atlas, L"SousTypeGD");
    const wchar_t* const dSides[] = {L"ChampDPageNord", L"ChampDPageSud", L"ChampDPageOuest", L"ChampDPageEst"};
    const wchar_t* const gdSides[] = {L"ChampGDPageEst", L"ChampGDPageOuest", L"ChampGDPageSud", L"ChampGDPageNord"};
    for (int i = 0; i < 4; ++i) {
        a.dSides[i] = FieldOf(map, a.type, a.d, dSides[i]);
        a.gdSides[i] = FieldOf(map, a.type, a.gd, gdSides[i]);
    }
    a.dAssoc = FieldOf(map, a.type, a.d, L"ChampDGrandeTuileAssocie");
    // The absorbed tiles are read in host list order, which is the order in which Absorb tries
    // them.
    for (XGOOBJECT* t : ListItems(map, data))
        a.absorbed.push_back({Field(map, t, L"ChampDNumPage"), Field(map, t, L"ChampDGrandeTuileAssocie"),
                              Field(map, t, L"ChampDIsInvisible")});
    return true;
}

// One record is opened for the object and committed once. Fields that did not change, or whose
// number is 0, are not written. If the record cannot be opened, nothing is written.
void WriteFields(XGOMAP map, XGOOBJECT* object, const long (&fields)[4], const std::wstring (&values)[4],
                 const bool (&changed)[4]) {
    xgo::RecordScope record(map, object);
    if (!record) return;
    for (int i = 0; i < 4; ++i)
        if (changed[i] && fields[i]) XgoSetFieldText(map, record.get(), fields[i], values[i].c_str());
    record.commit();
}

void Absorb(const Absorption& a, XGOOBJECT* object) {
    const XGOMAP map = a.map;
    // Objects of another type or subtype are left untouched. The enumeration may pass any object.
    if (XgoGetObjectTypeNo(map, object) != a.type) return;
    const short subtype = XgoGetObjectSubtypeNo(map, object);
    if (subtype != a.d && subtype != a.gd) return;
    std::wstring read[4], written[4];
    bool changed[4] = {};
    for (int i = 0; i < 4; ++i)
        read[i] = ReadObjectField(map, object, subtype == a.d ? a.dSides[i] : a.gdSides[i]);
    // Example: side Nord reads "17", the absorbed tile has n "17" and g "40" and is Invisible, and
    // the tile's association does not hold "40". Nord becomes "40". If the tile were Visible
    // instead, Nord would become "17;40".
    if (subtype == a.d) {
        // Each match compares the side as it was read; the last change wins.
        const std::wstring pg = ReadObjectField(map, object, a.dAssoc);
        for (const AbsorbedTile& t : a.absorbed) {
            for (int i = 0; i < 4; ++i) {
                if (read[i] != t.n) continue;
                const bool sameLargeTile = RenvoiListHas(pg, t.g);
                // Only the exact Invisible text clears or replaces. Any other visibility text
                // takes the second branch.
                if (t.visibility == KvText::Invisible) {
                    written[i] = sameLargeTile ? std::wstring() : t.g;
                    changed[i] = true;
                } else if (!sameLargeTile) {
                    written[i] = read[i] + L";" + t.g;
                    changed[i] = true;
                }
                // Each absorbed tile changes at most one side: the first one, in the order Nord,
                // Sud, Ouest, Est, that equals its number.
                break;
            }
        }
        WriteFields(map, object, a.dSides, written, changed);
    } else {
        // Large tiles work on running copies, so each absorbed tile sees the changes made by the
        // ones before it.
        for (int i = 0; i < 4; ++i)
            written[i] = read[i];
        for (const AbsorbedTile& t : a.absorbed) {
            for (std::wstring& f : written) {
                // Example: with f "12;17", n "17" and g "40", an Invisible tile gives "12;40" and
                // a Visible tile gives "12;17;40". If "40" is already present, a hidden tile's
                // "17" is removed instead.
                if (RenvoiListHas(f, t.g)) {
                    // Here any visibility text other than Visible counts as hidden.
                    if (RenvoiListHas(f, t.n) && t.visibility != KvText::Visible)
                        f = WithoutEmptyElements(RemoveRenvoi(f, t.n));
                } else if (RenvoiListHas(f, t.n)) {
                    f = t.visibility == KvText::Visible ? f + L";" + t.g : ReplaceRenvoi(f, t.n, t.g);
                }
            }
        }
        // A side counts as changed only when its final text differs from what was read, so round
        // trips write nothing.
        for (int i = 0; i < 4; ++i)
            changed[i] = written[i] != read[i];
        WriteFields(map, object, a.gdSides, written, changed);
    }
}

}  // namespace

AbsorptionRun::AbsorptionRun(XGOMAP map, long absorbedTiles) : m_absorption(std::make_unique<Absorption>()) {
    // If another run is active, or the read fails, this run does not register. The callback then
    // reads the settings for each object.
    if (!g_absorption && ReadAbsorption(map, absorbedTiles, *m_absorption)) g_absorption = m_absorption.get();
}

AbsorptionRun::~AbsorptionRun() {
    // Clears the shared pointer only when it is this run's own, so a nested run cannot detach the
    // outer one.
    if (g_absorption == m_absorption.get()) g_absorption = nullptr;
}

extern "C" int EnumTypeAtlasForRenumerotation(XGOOBJECT* object, long data) {
    // A KvExcept is shown and any other exception is swallowed. Either way the answer is 1, as on
    // success.
    try {
        const XGOMAP map = XgoGetCurrentMap();
        if (!map || !object) return 1;
        // Within a run the settings, schema and absorbed tiles are read once;
        // called on its own, the callback reads them for this object.
        if (g_absorption && g_absorption->map == map && g_absorption->data == data) {
            Absorb(*g_absorption, object);
        } else {
            Absorption a;
            if (ReadAbsorption(map, data, a)) Absorb(a, object);
        }
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
    return 1;
}

// ---- removal of a page's references ------------------------------------------------

namespace {

// The objects of one atlas subtype whose fields hold `number` (a text test,
// made exact by the caller), through a memorizing host query.
std::vector<XGOOBJECT*> QueryHolders(XGOMAP map, const std::wstring& atlas, const wchar_t* subtypeSetting,
                                     std::initializer_list<const wchar_t*> fieldSettings, const std::wstring& number) {
    // Example: number "12" and two fields give ("F1" Has "12" Or "F2" Has "12"). Has is a text
    // test that also finds "112", so callers check each field again element by element.
    std::wstring condition;
    for (const wchar_t* setting : fieldSettings) {
        std::wstring fieldName;
        GetTypesSettingPair(setting, &fieldName, nullptr);
        if (!condition.empty()) condition += L" Or ";
        condition += L"\"" + EscapeQueryString(fieldName) + L"\" Has \"" + EscapeQueryString(number) + L"\"";
    }
    // The Memorize option sends the results to the host's memorized list, which is read below.
    const std::wstring text = L"Select From \"" + EscapeQueryString(AtlasTypeName()) + L"\", \"" +
                              EscapeQueryString(AtlasSubTypeName(atlas, subtypeSetting)) + L"\" Where (" + condition +
                              L") Options (Memorize, NoMenu);";
    std::vector<XGOOBJECT*> out;
    CKvXgoQuery query(map, text);
    // A query that does not compile shows its text and the error and finds nothing.
    if (!query.IsCompiled()) {
        KvAppMessageBox(text + L"\n" + query.GetErrorText());
        return out;
    }
    if (!query.Run()) return out;
    xgo::ListScope found(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    // The items are copied into a vector before `found` goes out of scope.
    return ListItems(map, found.get());
}

// Removes from the host's memorized list every object it holds at the time of the call.
void ClearMemorizedList(XGOMAP map) {
    xgo::ListScope memorized(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    if (memorized) XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, memorized.get());
}

}  // namespace

void SupprimerRenvoiTuile(const std::wstring& number, long bandsAndCells) {
    const XGOMAP map = XgoGetCurrentMap();
    std::wstring atlas;
    if (!ActiveAtlasName(map, atlas)) return;
    try {
        ClearMemorizedList(map);
        std::vector<XGOOBJECT*> shown;
        const auto smallTiles = QueryHolders(
            map, atlas, L"SousTypeD",
            {L"ChampDPageEst", L"ChampDPageOuest", L"ChampDPageNord", L"ChampDPageSud", L"ChampDGrandeTuileAssocie"},
            number);
        for (XGOOBJECT* tile : smallTiles) {
            for (const wchar_t* setting : {L"ChampDPageEst", L"ChampDPageOuest", L"ChampDPageNord", L"ChampDPageSud",
                                           L"ChampDGrandeTuileAssocie"}) {
                const std::wstring value = Field(map, tile, setting);
                // A field equal to the number is cleared. Only a cleared association makes the
                // tile visible again, together with the bands and cells of its page number.
                if (value == number) {
                    SetObjectField(map, tile, setting, L"");
                    if (std::wstring(setting) != L"ChampDGrandeTuileAssocie") continue;
                    SetObjectField(map, tile, L"ChampDIsInvisible", KvText::Visible);
                    xgo::ListScope bands(map, TrouverBandeau(Field(map, tile, L"ChampDNumPage"), bandsAndCells));
                    for (XGOOBJECT* band : ListItems(map, bands.get()))
                        XgoSetObjectVisible(map, band, 1);
                    // These tiles are shown only after every field has been rewritten (see the
                    // loop at the end).
                    shown.push_back(tile);
                } else if (RenvoiListHas(value, number)) {
                    SetObjectField(map, tile, setting, RemoveRenvoi(value, number));
                }
            }
        }
        const auto largeTiles =
            QueryHolders(map, atlas, L"SousTypeGD",
                         {L"ChampGDPageEst", L"ChampGDPageOuest", L"ChampGDPageNord", L"ChampGDPageSud"}, number);
        for (XGOOBJECT* tile : largeTiles) {
            for (const wchar_t* setting :
                 {L"ChampGDPageEst", L"ChampGDPageOuest", L"ChampGDPageNord", L"ChampGDPageSud"}) {
                const std::wstring value = Field(map, tile, setting);
                if (RenvoiListHas(value, number)) SetObjectField(map, tile, setting, RemoveRenvoi(value, number));
            }
        }
        for (XGOOBJECT* tile : shown)
            XgoSetObjectVisible(map, tile, 1);
    } catch (...) {
        // Any failure in the removal is reported in this one message, whatever its cause.
        KvAppMessageBox(L"XGOOBJECT SupprimerRenvoiTuile(CString csNoPage)");
    }
}

// Each non-empty side is looked up whole with TrouverTuile and cleared when nothing is found.
// Empty sides are skipped without a lookup.
void ClearDanglingRenvois(XGOOBJECT* smallTile) {
    const XGOMAP map = XgoGetCurrentMap();
    if (!map || !smallTile) return;
    for (const wchar_t* setting : {L"ChampDPageEst", L"ChampDPageOuest", L"ChampDPageNord", L"ChampDPageSud"}) {
        const std::wstring value = Field(map, smallTile, setting);
        if (value.empty()) continue;
        if (!TrouverTuile(value)) SetObjectField(map, smallTile, setting, L"");
    }
}

// The `data` argument is not used. Any exception is contained so that the answer is 1 as on
// success.
extern "C" int EnumTuilesEtMAJRenvoi(XGOOBJECT* object, long) {
    try {
        ClearDanglingRenvois(object);
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
    return 1;
}
