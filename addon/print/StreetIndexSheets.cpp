/*
 * Prints a street index from a text file as sheets of the active atlas's index layout template.
 * PrintStreetIndex drives the whole path: it finds which page values the atlas prints
 * (PrintedPages), reads and merges the index rows into sorted entries (ReadIndexFile,
 * ReadStreetIndex), optionally ties each street's cells to its pages through map intersections
 * (AssignCellsToPages), counts the template's block grid (CountGrid), then lays the entries out
 * into sheets (LayOutIndexSheets) and prints one layout per sheet. The order matters: cells must
 * be assigned before layout, because EntryLines reads cellsOfPage, and the grid must be known
 * before layout.
 */
#include "addon/print/StreetIndexSheets.h"

#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/print/AtlDlgCreateMEP.h"
#include "addon/print/PagePrint.h"
#include "addon/print/XgoPrint.h"
#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"

#include <xgo_scopes.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// An empty separator yields the whole text as one part; otherwise there is always at least one
// part, and adjacent separators give empty parts, e.g. "a;;b" on ";" gives "a", "", "b", and ""
// gives {""}.
std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separator) {
    std::vector<std::wstring> parts;
    if (separator.empty()) return {text};
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::wstring::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// "Type/Subtype[Field]": how the index names a reference column.
bool IsReferenceColumn(const std::wstring& column) {
    const size_t slash = column.find(L'/');
    // The bracket is looked for only after the slash, so "Nom[X]" (no slash) is not a reference
    // column while "Rue/Voie[Num]" is.
    const size_t open = column.find(L'[', slash == std::wstring::npos ? 0 : slash);
    return slash != std::wstring::npos && open != std::wstring::npos && !column.empty() && column.back() == L']';
}

// A Latin letter without its accent (the characters of the host's code page).
std::wstring FoldLetter(wchar_t c) {
    // kFrom and kTo are matched by position, so both must keep the same length and order;
    // ligatures that expand to two letters are handled by the switch instead.
    static const std::wstring kFrom = L"ÀÁÂÃÄÅàáâãäåÇçÈÉÊËèéêëÌÍÎÏìíîïÑñÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝŸýÿŠšŽž";
    static const std::wstring kTo = L"AAAAAAaaaaaaCcEEEEeeeeIIIIiiiiNnOOOOOOooooooUUUUuuuuYYyySsZz";
    if (const size_t at = kFrom.find(c); at != std::wstring::npos) return std::wstring(1, kTo[at]);
    switch (c) {
        case L'Œ':
        case L'œ':
            return L"OE";
        case L'Æ':
        case L'æ':
            return L"AE";
        case L'ß':
            return L"SS";
        default:
            return std::wstring(1, c);
    }
}

// Folding then uppercasing makes names that differ only by accent or case share a key; the caller
// breaks such ties on the raw name.
std::wstring SortKey(const std::wstring& name) {
    std::wstring key;
    for (wchar_t c : name)
        for (wchar_t f : FoldLetter(c))
            key += static_cast<wchar_t>(std::towupper(f));
    return key;
}

// Page numbers sort by length first, so "GD01" and "1010A" sit among their
// kind and "999" comes before "1010".
bool PageBefore(const std::wstring& a, const std::wstring& b) {
    // Within one length the plain wide-string order applies, e.g. "GD01" before "GD02".
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void AddOnce(std::vector<std::wstring>& values, const std::wstring& value) {
    // A linear search keeps the first-seen order of the values.
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

std::wstring Cut(const std::wstring& text, size_t chars) {
    // Zero means no limit; otherwise the result is exactly `chars` long, its last character an
    // ellipsis, e.g. Cut("Boulevard", 5) gives "Boul…".
    if (text.size() <= chars || chars == 0) return text;
    return text.substr(0, chars - 1) + L"…";
}

// Cells joined by spaces, cut into pieces of at most `chars` characters
// (a single longer cell stays whole).
std::vector<std::wstring> CellPieces(const std::vector<std::wstring>& cells, size_t chars) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (const std::wstring& cell : cells) {
        // Example with chars 8 and cells "A1-B2", "C3", "D4": "A1-B2 C3" is 8 long and fits,
        // adding " D4" would make 11, so the result is "A1-B2 C3" and "D4". No cells give no
        // pieces.
        if (!piece.empty() && piece.size() + 1 + cell.size() > chars) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += (piece.empty() ? L"" : L" ") + cell;
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// The line's cells when the template has no block beside each page: each
// page's cells after its number ("1312 G2-H3"), else the pooled cells.
std::vector<std::wstring> PooledCells(const StreetIndexEntry& e) {
    // Once any page has cells, only cells tied to a page are shown; cells of the index left
    // unassigned are then not listed.
    if (e.cellsOfPage.empty()) return e.cells;
    std::vector<std::wstring> out;
    for (const std::wstring& page : e.pages)
        if (auto it = e.cellsOfPage.find(page); it != e.cellsOfPage.end() && !it->second.empty())
            out.push_back(page + L" " + CellRangeText(it->second) + L",");
    // Every item got a trailing comma as separator; the last one's comma is removed, e.g. "1312
    // G2-H3," and "1313 A1" become "1312 G2-H3," and "1313 A1".
    if (!out.empty()) out.back().pop_back();
    return out;
}

std::vector<IndexSheetLine> EntryLines(const StreetIndexEntry& e, const IndexSheetGrid& grid) {
    // With a cell block beside each page slot, each page carries its own cell text and the line
    // count is the page count divided by the slots, rounded up, at least one: 5 pages on 2 slots
    // give 3 lines holding 2, 2 and 1 pages. The name goes only on the first line.
    if (grid.cellsPerPage) {
        // A template with fewer than one slot is treated as one slot so the division by slots
        // cannot be by zero.
        const size_t slots = size_t(std::max(grid.pageSlots, 1));
        std::vector<IndexSheetLine> lines(std::max(size_t(1), (e.pages.size() + slots - 1) / slots));
        lines[0].name = Cut(e.name, grid.nameChars);
        for (size_t i = 0; i < e.pages.size(); ++i) {
            IndexSheetLine& line = lines[i / slots];
            line.pages.push_back(e.pages[i]);
            const auto it = e.cellsOfPage.find(e.pages[i]);
            line.pageCells.push_back(it == e.cellsOfPage.end() ? L"" : Cut(CellRangeText(it->second), grid.cellChars));
        }
        return lines;
    }
    const std::vector<std::wstring> cells = CellPieces(PooledCells(e), grid.cellChars);
    const size_t slots = size_t(std::max(grid.pageSlots, 1));
    // Here the line count is the larger of the page lines and the cell pieces, so long cell text
    // runs onto further lines without pages: 3 pages on 4 slots with 2 cell pieces give 2 lines.
    const size_t count = std::max({size_t(1), (e.pages.size() + slots - 1) / slots, cells.size()});
    std::vector<IndexSheetLine> lines(count);
    lines[0].name = Cut(e.name, grid.nameChars);
    for (size_t i = 0; i < e.pages.size(); ++i)
        lines[i / slots].pages.push_back(e.pages[i]);
    for (size_t i = 0; i < cells.size(); ++i)
        lines[i].cells = cells[i];
    return lines;
}

// A cell's row letters and column number ("AB12" -> "AB", 12); false for
// anything else.
bool SplitCell(const std::wstring& cell, std::wstring& row, long& column) {
    size_t i = 0;
    while (i < cell.size() && std::iswalpha(cell[i]))
        ++i;
    // Rejects cells without letters, without digits, or with more than six digits, which keeps the
    // column number within a long: "AB12" passes, "12", "AB" and "A1B" fail.
    if (i == 0 || i == cell.size() || i + 6 < cell.size()) return false;
    column = 0;
    for (size_t k = i; k < cell.size(); ++k) {
        if (cell[k] < L'0' || cell[k] > L'9') return false;
        column = column * 10 + (cell[k] - L'0');
    }
    row = cell.substr(0, i);
    return true;
}

// Rows in their order: "Z" before "AA".
bool RowBefore(const std::wstring& a, const std::wstring& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

// Builds the bounding range of the cells: smallest and largest row by RowBefore, smallest and
// largest column taken separately, so the corners need not be listed cells. "B3", "A5", "C1" give
// "A1-C5"; a single "G2" gives "G2"; no cells give "".
std::wstring CellRangeText(const std::vector<std::wstring>& cells) {
    std::wstring firstRow, lastRow, others;
    long firstColumn = 0, lastColumn = 0;
    bool any = false;
    for (const std::wstring& cell : cells) {
        std::wstring row;
        long column = 0;
        if (!SplitCell(cell, row, column)) {
            // Not a row and a column: listed as it is.
            if (others.find(cell) == std::wstring::npos) others += (others.empty() ? L"" : L" ") + cell;
            continue;
        }
        // The first valid cell sets all four bounds; `any` then switches the comparisons on.
        if (!any || RowBefore(row, firstRow)) firstRow = row;
        if (!any || RowBefore(lastRow, row)) lastRow = row;
        firstColumn = any ? std::min(firstColumn, column) : column;
        lastColumn = any ? std::max(lastColumn, column) : column;
        any = true;
    }
    std::wstring text;
    if (any) {
        text = firstRow + std::to_wstring(firstColumn);
        if (firstRow != lastRow || firstColumn != lastColumn) text += L"-" + lastRow + std::to_wstring(lastColumn);
    }
    // Values that are not cells follow the range, space-separated, in input order.
    if (!others.empty()) text += (text.empty() ? L"" : L" ") + others;
    return text;
}

// Leading spaces are skipped and the first other character decides: folded and uppercased, a
// letter A to Z gives itself ("  école" gives "E"); a digit, punctuation, a non-Latin letter or an
// empty or blank name all fall into the "0-9" group. FoldLetter always returns at least one
// character, so folded[0] exists.
std::wstring IndexLetterOf(const std::wstring& name) {
    for (wchar_t c : name) {
        if (std::iswspace(c)) continue;
        const std::wstring folded = FoldLetter(c);
        const wchar_t first = static_cast<wchar_t>(std::towupper(folded[0]));
        if (first >= L'A' && first <= L'Z') return std::wstring(1, first);
        break;
    }
    return L"0-9";
}

// The header decides the name columns: all columns before the first reference column, e.g.
// "Nom;Commune;Rue/Voie[Num]" gives two, joined as "Nom, Commune". If the first column is already
// a reference or none is, one name column is used. Rows with the same joined name merge into one
// entry. Empty text gives no entries.
std::vector<StreetIndexEntry> ReadStreetIndex(const std::wstring& text, const std::wstring& columnSeparator,
                                              const std::wstring& valueSeparator, const PrintedPageOf& printedPage,
                                              std::vector<std::wstring>* nameColumnNames) {
    std::wistringstream in(text);
    std::wstring line;
    if (!std::getline(in, line)) return {};
    // getline splits only on LF, so a CR left by CRLF files is dropped here and for every row.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const std::vector<std::wstring> header = Split(line, columnSeparator);
    size_t nameColumns = 0;
    while (nameColumns < header.size() && !IsReferenceColumn(header[nameColumns]))
        ++nameColumns;
    if (nameColumns == 0 || nameColumns == header.size()) nameColumns = 1;
    // The name column headers are handed back because AssignCellsToPages uses them as the field
    // names of the streets in the map.
    if (nameColumnNames) nameColumnNames->assign(header.begin(), header.begin() + long(nameColumns));

    std::map<std::wstring, StreetIndexEntry> byName;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::wstring> columns = Split(line, columnSeparator);
        std::wstring name;
        for (size_t i = 0; i < nameColumns && i < columns.size(); ++i)
            if (!columns[i].empty()) name += (name.empty() ? L"" : L", ") + columns[i];
        if (name.empty()) continue;
        // The map merges rows of one name and visits names in order, which the stable sort below
        // then refines.
        StreetIndexEntry& e = byName[name];
        e.name = name;
        for (size_t i = nameColumns; i < columns.size(); ++i)
            for (const std::wstring& value : Split(columns[i], valueSeparator)) {
                if (value.empty()) continue;
                // A value of digits only that is no printed page is a hidden
                // page: neither a page nor a cell of the printed atlas.
                if (const auto page = printedPage(value))
                    AddOnce(e.pages, *page);
                else if (value.find_first_not_of(L"0123456789") != std::wstring::npos)
                    AddOnce(e.cells, value);
            }
    }
    std::vector<StreetIndexEntry> entries;
    for (auto& [name, e] : byName) {
        if (e.pages.empty()) continue;  // on no printed page: nothing to refer to
        // Pages are ordered by length first, so a page list reads "999, 1010".
        std::sort(e.pages.begin(), e.pages.end(), PageBefore);
        entries.push_back(std::move(e));
    }
    // Keys are recomputed at each comparison; equal folded keys fall back to the raw name so the
    // order is deterministic.
    std::stable_sort(entries.begin(), entries.end(), [](const StreetIndexEntry& a, const StreetIndexEntry& b) {
        const std::wstring ka = SortKey(a.name), kb = SortKey(b.name);
        return ka != kb ? ka < kb : a.name < b.name;
    });
    return entries;
}

std::vector<IndexSheet> LayOutIndexSheets(const std::vector<StreetIndexEntry>& entries, const IndexSheetGrid& grid) {
    std::vector<IndexSheet> sheets;
    // A grid with no columns or no lines gives no sheets.
    if (grid.columns <= 0 || grid.lines <= 0) return sheets;
    // Lines fill a sheet column by column: line `used` of column `column` sits at column *
    // perColumn + used, the index the print loop reads back.
    const size_t perColumn = size_t(grid.lines), perSheet = perColumn * size_t(grid.columns);
    size_t column = 0, used = 0;  // column of the current sheet, lines used in it
    auto place = [&](const IndexSheetLine& line, const std::wstring& letter) {
        // A new sheet starts when there is none yet or its last column is full; its firstLetter is
        // the letter of the first line placed, which may be a heading.
        if (sheets.empty() || (column + 1 == size_t(grid.columns) && used == perColumn)) {
            sheets.emplace_back();
            sheets.back().lines.resize(perSheet);
            sheets.back().firstLetter = letter;
            column = 0;
            used = 0;
        } else if (used == perColumn) {
            ++column;
            used = 0;
        }
        sheets.back().lines[column * perColumn + used++] = line;
        sheets.back().lastLetter = letter;
    };
    // Moves to the next column (or sheet) unless `need` lines fit in this one.
    auto keepTogether = [&](size_t need) {
        // Nothing moves when the column is still empty, the block fits, or the block is taller
        // than a column and could never fit. Otherwise the column is marked full, so the next
        // place goes to the next column or sheet: with 3 lines per column, 2 used and 2 needed,
        // the block starts a new column.
        if (sheets.empty() || used == 0 || used + need <= perColumn || need > perColumn) return;
        used = perColumn;
    };
    std::wstring letter;
    for (const StreetIndexEntry& e : entries) {
        const std::vector<IndexSheetLine> lines = EntryLines(e, grid);
        const std::wstring initial = IndexLetterOf(e.name);
        if (initial != letter) {
            letter = initial;
            // The letter heading is kept with the first entry of its letter, hence one line more
            // than the entry needs.
            keepTogether(1 + lines.size());
            IndexSheetLine heading;
            heading.heading = true;
            heading.name = letter;
            place(heading, letter);
        } else {
            keepTogether(lines.size());
        }
        for (const IndexSheetLine& line : lines)
            place(line, letter);
    }
    return sheets;
}

namespace {

// Separators of the index file, as command 1341 writes them.
std::wstring IndexSeparator(const wchar_t* name, const wchar_t* fallback) {
    // 64 bytes of char16_t less a terminator give 31 characters; a longer value, a missing one or
    // one that is not a string falls back to the default.
    constexpr size_t kMaxChars = 64 / sizeof(char16_t) - 1;
    const auto value = plat::Registry::current().get(L"Software\\KV\\Index", name);
    if (!value || (value->type != plat::RegType::String && value->type != plat::RegType::ExpandString) ||
        value->text.size() > kMaxChars)
        return fallback;
    return value->text;
}

std::wstring BlockOf(int column, int line, const std::wstring& suffix = L"") {
    // BlockOf(2, 3, L"_P1") gives "Index_C2_L3_P1".
    return L"Index_C" + std::to_wstring(column) + L"_L" + std::to_wstring(line) + suffix;
}

IndexSheetGrid CountGrid(const XgoPrint& layout) {
    IndexSheetGrid grid;
    while (layout.FindBlock(BlockOf(grid.columns + 1, 1)))
        ++grid.columns;
    while (layout.FindBlock(BlockOf(1, grid.lines + 1)))
        ++grid.lines;
    while (layout.FindBlock(BlockOf(1, 1, L"_P" + std::to_wstring(grid.pageSlots + 1))))
        ++grid.pageSlots;
    grid.cellsPerPage = layout.FindBlock(BlockOf(1, 1, L"_P1_Car")) != nullptr;
    return grid;
}

// Printed number of every page value of the atlas: small pages printed as
// themselves, small pages hidden under a large page as that large page.
std::map<std::wstring, std::wstring> PrintedPages(XGOMAP map, const std::wstring& atlas) {
    std::map<std::wstring, std::wstring> printed;
    {
        xgo::ListScope list(
            map, TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(atlas, L"SousTypeGD"), L"", L"", L"="));
        // A list that could not be found counts as empty; host list items are numbered from 1.
        for (long i = 1, n = list.get() ? XgoGetListCount(map, list.get()) : 0; i <= n; ++i) {
            std::wstring number;
            GetObjectField(map, XgoGetListItem(map, list.get(), i), L"ChampGDNumPage", number);
            if (!number.empty()) printed[number] = number;
        }
    }
    xgo::ListScope list(
        map, TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(atlas, L"SousTypeD"), L"", L"", L"="));
    for (long i = 1, n = list.get() ? XgoGetListCount(map, list.get()) : 0; i <= n; ++i) {
        XGOOBJECT* page = XgoGetListItem(map, list.get(), i);
        std::wstring number, visibility, large;
        GetObjectField(map, page, L"ChampDNumPage", number);
        GetObjectField(map, page, L"ChampDIsInvisible", visibility);
        GetObjectField(map, page, L"ChampDGrandeTuileAssocie", large);
        if (number.empty()) continue;
        // A small page marked "Visible" prints as itself; a hidden one maps to its associated
        // large page only when that large page is printed, otherwise it stays out of the map and
        // the index cannot cite it.
        if (visibility == L"Visible")
            printed[number] = number;
        else if (!large.empty() && printed.count(large))
            printed[number] = large;
    }
    return printed;
}

// The host is first asked for the name's length, then fills a buffer with one extra byte for the
// terminator; a length of zero or less gives "".
std::string HostName(long length, const std::function<long(char*, long)>& read) {
    if (length <= 0) return {};
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    read(buffer.data(), length + 1);
    return std::string(buffer.c_str());
}

// The index file pools a street's cells over all its pages; the map tells
// which cell lies on which page. The streets are found again by their name
// fields (the index's name columns) in every subtype outside the atlas that
// has them; each crosses the atlas's cells, and a cell names its page. Only
// pages and cells the index itself gives are kept, so the sheets say no more
// than the index file.
void AssignCellsToPages(XGOMAP map, const std::wstring& atlas, const std::vector<std::wstring>& nameFields,
                        const std::map<std::wstring, std::wstring>& printed, std::vector<StreetIndexEntry>& entries) {
    const short atlasType = GetAtlasTypeNumber();
    short cellSubtype = 0, kind = 0;
    // Nothing is assigned when there are no name fields, the atlas has no valid cell subtype, or
    // (below) its cell or page field is missing.
    if (nameFields.empty() || !IsAtlasSubTypeCorrect(atlas, L"SousTypeC", cellSubtype, kind)) return;
    std::wstring cellField, pageField;
    GetTypesSettingPair(L"ChampCNumCarro", &cellField, nullptr);
    GetTypesSettingPair(L"ChampCNumTuile", &pageField, nullptr);
    const long cellNo = XgoGetFieldNo(map, atlasType, cellSubtype, plat::toAnsi(cellField).c_str());
    const long pageNo = XgoGetFieldNo(map, atlasType, cellSubtype, plat::toAnsi(pageField).c_str());
    if (cellNo <= 0 || pageNo <= 0) return;

    // Names are unique here because ReadStreetIndex merged rows by name.
    std::map<std::wstring, size_t> entryOf;
    for (size_t i = 0; i < entries.size(); ++i)
        entryOf.emplace(entries[i].name, i);
    std::vector<XGOPROBE> probes;
    std::vector<size_t> probeEntry;
    ObjectFieldReader reader(map);
    for (short type = XgoGetFirstType(map); type > 0; type = XgoGetNextType(map, type)) {
        // Every type except the atlas's is scanned; a subtype is used only when it has all the
        // name fields.
        if (type == atlasType) continue;
        const std::string typeName = HostName(XgoGetTypeName(map, type, nullptr, 0),
                                              [&](char* b, long n) { return XgoGetTypeName(map, type, b, n); });
        for (short sub = XgoGetFirstSubtype(map, type); sub > 0; sub = XgoGetNextSubtype(map, type, sub)) {
            std::vector<long> fields;
            for (const std::wstring& name : nameFields)
                if (const long no = XgoGetFieldNo(map, type, sub, plat::toAnsi(name).c_str()); no > 0)
                    fields.push_back(no);
            if (fields.size() != nameFields.size()) continue;
            const std::string subName = HostName(XgoGetSubtypeName(map, type, sub, nullptr, 0), [&](char* b, long n) {
                return XgoGetSubtypeName(map, type, sub, b, n);
            });
            xgo::ListScope list(
                map, TrouverListObjetConserve(plat::fromAnsi(typeName), plat::fromAnsi(subName), L"", L"", L"="));
            for (long i = 1, n = list.get() ? XgoGetListCount(map, list.get()) : 0; i <= n; ++i) {
                XGOOBJECT* object = XgoGetListItem(map, list.get(), i);
                std::wstring name;
                for (long field : fields) {
                    const std::wstring_view value = reader.View(object, field);
                    // The name is joined exactly as ReadStreetIndex joins the name columns
                    // (non-empty values, ", "), so an object matches only with its fields in the
                    // header's order.
                    if (!value.empty()) name += (name.empty() ? L"" : L", ") + std::wstring(value);
                }
                if (const auto it = entryOf.find(name); it != entryOf.end()) {
                    // probes and probeEntry grow together, so the probe number reported by the
                    // intersection search is also the index into probeEntry.
                    probes.push_back({object, 0, 0});
                    probeEntry.push_back(it->second);
                }
            }
        }
    }
    if (probes.empty()) return;
    std::vector<std::pair<long, XGOOBJECT*>> found;
    // Every intersecting pair of probe and atlas cell is collected into found before any entry is
    // changed.
    XgoFindIntersectingObjects(
        map, atlasType, cellSubtype, XGO_RELATION_INTERSECTS, probes.data(), long(probes.size()),
        [](long probe, XGOOBJECT* cell, void* data) {
            static_cast<std::vector<std::pair<long, XGOOBJECT*>>*>(data)->emplace_back(probe, cell);
            return 1;
        },
        &found);
    // A cell is kept only when its page prints as itself, the entry already lists that page, and
    // the index file listed the cell: for a street with page 1312 and cell G2, an intersecting
    // cell H3 on 1312 is dropped.
    for (const auto& [probe, cellObject] : found) {
        StreetIndexEntry& e = entries[probeEntry[size_t(probe)]];
        const std::wstring small = reader.Text(cellObject, pageNo);
        const auto page = printed.find(small);
        // Cells of small pages printed as themselves; a large page's sheet has its own grid.
        if (page == printed.end() || page->second != small) continue;
        if (std::find(e.pages.begin(), e.pages.end(), small) == e.pages.end()) continue;
        const std::wstring cell = reader.Text(cellObject, cellNo);
        if (std::find(e.cells.begin(), e.cells.end(), cell) == e.cells.end()) continue;
        AddOnce(e.cellsOfPage[small], cell);
    }
}

// The whole file is read in binary and converted from the host's ANSI code page; a path that
// cannot be resolved or opened throws KvExceptStop.
std::wstring ReadIndexFile(const std::wstring& path) {
    std::string why;
    const auto native = plat::resolvePath(path, &why);
    std::ifstream in;
    if (native) in.open(*native, std::ios::binary);
    if (!in) throw KvExceptStop(L"Le fichier d'index n'a pu être lu :\n" + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return plat::fromAnsi(bytes.str());
}

}  // namespace

// Answers the number of sheets printed; throws KvExceptStop when no atlas is active, the template
// is missing or has no index blocks, the index cites no printed page, or a sheet fails to print.
int PrintStreetIndex(const std::wstring& path) {
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlas;
    if (!map || GetAtlasTypeNumber() == 0 || !GetCurrentAtlas(map, atlas) || atlas.empty())
        throw KvExceptStop(L"Aucun atlas n'est actif.");
    XGOOBJECT* parameters = FindAtlasParameterObject(atlas);
    std::wstring format, orientation;
    if (parameters) {
        GetObjectField(map, parameters, L"ChampPFormatAtlas", format);
        GetObjectField(map, parameters, L"ChampPOrientAtlas", orientation);
    }
    // The index template is named like the other kinds: Modele + Index +
    // format + orientation.
    std::wstring layoutName = GetLayoutSetting(L"Modele") + GetLayoutSetting(L"Index") + format;
    // Any orientation other than "Paysage", including an empty one when the atlas has no parameter
    // object, selects the portrait template.
    layoutName += GetLayoutSetting(orientation == L"Paysage" ? L"Paysage" : L"Portrait");
    if (XgoFindLayout(map, plat::toAnsi(layoutName).c_str()) == 0)
        throw KvExceptStop(L"La mise en page de l'index n'existe pas : " + layoutName);

    // One map of printed pages serves both the page lookup of the index and the cell assignment.
    const auto printed = PrintedPages(map, atlas);
    std::vector<std::wstring> nameFields;
    auto entries = ReadStreetIndex(
        ReadIndexFile(path), IndexSeparator(L"ColSep", L";"), IndexSeparator(L"ValSep", L" - "),
        [&](const std::wstring& value) -> std::optional<std::wstring> {
            const auto it = printed.find(value);
            if (it == printed.end()) return std::nullopt;
            return it->second;
        },
        &nameFields);
    if (entries.empty()) throw KvExceptStop(L"L'index ne cite aucune page imprimée de l'atlas.");
    AssignCellsToPages(map, atlas, nameFields, printed, entries);

    IndexSheetGrid grid;
    {
        // The probe layout lives only in this block, released before any sheet is built.
        XgoPrint probe(map, layoutName);
        if (!probe.IsValid()) throw KvExceptStop(L"La mise en page de l'index n'existe pas : " + layoutName);
        grid = CountGrid(probe);
    }
    // Without page slots no page number of a line would have a block to go in.
    if (grid.columns == 0 || grid.lines == 0 || grid.pageSlots == 0)
        throw KvExceptStop(L"La mise en page de l'index n'a pas de lignes (blocs Index_C1_L1, Index_C1_L1_P1) : " +
                           layoutName);

    int count = 0;
    for (const IndexSheet& sheet : LayOutIndexSheets(entries, grid)) {
        // Every sheet starts from the template's empty blocks: only the used
        // ones are written.
        XgoPrint layout(map, layoutName);
        std::vector<std::pair<std::wstring, std::wstring>> links;  // block, page
        for (int c = 1; c <= grid.columns; ++c)
            for (int l = 1; l <= grid.lines; ++l) {
                // The same column-major index LayOutIndexSheets used to place the line.
                const IndexSheetLine& line = sheet.lines[size_t(c - 1) * size_t(grid.lines) + size_t(l - 1)];
                if (!line.name.empty())
                    layout.SetBlockText(BlockOf(c, l), line.heading ? L"— " + line.name + L" —" : line.name);
                // EntryLines never puts more pages on a line than there are slots; the bound only
                // guards the block names.
                for (size_t k = 0; k < line.pages.size() && k < size_t(grid.pageSlots); ++k) {
                    const std::wstring block = BlockOf(c, l, L"_P" + std::to_wstring(k + 1));
                    layout.SetBlockText(block, line.pages[k]);
                    links.emplace_back(block, line.pages[k]);
                    if (k < line.pageCells.size() && !line.pageCells[k].empty())
                        layout.SetBlockText(block + L"_Car", line.pageCells[k]);
                }
                if (!line.cells.empty()) layout.SetBlockText(BlockOf(c, l, L"_Car"), line.cells);
            }
        // The bookmark and the links are added only after the sheet printed; the title spans
        // letters when the sheet does, e.g. "A – C".
        if (!layout.Print()) throw KvExceptStop(L"La mise en page de l'index n'a pu être imprimée.");
        const std::wstring title =
            sheet.firstLetter == sheet.lastLetter ? sheet.firstLetter : sheet.firstLetter + L" – " + sheet.lastLetter;
        XgoAddPrintBookmark(plat::toAnsi(title).c_str(), plat::toAnsi(L"Index des rues").c_str());
        for (const auto& [block, page] : links)
            layout.AddLink(block, nullptr, PageBookmarkTitle(page));
        ++count;
    }
    return count;
}

void PrintStreetIndexCommand() {
    // Exceptions thrown by PrintStreetIndex are handed to RunShowingErrors; a cancelled file
    // dialog gives no path and prints nothing.
    RunShowingErrors([] {
        using namespace plat::ui;
        const auto path = openFileDialog(L"Fichier txt (*.txt)|*.txt|Tous (*.*)|*.*||", L"txt", L"*.txt",
                                         OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
        if (path) PrintStreetIndex(*path);
    });
}
