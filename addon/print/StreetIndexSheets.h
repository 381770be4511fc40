#pragma once
// The street index printed at the end of the atlas, the way printed town
// atlases end: the index file written by command 1341 read back, streets
// merged by name and sorted, grouped under their initial letter, each with
// its pages, each with the grid cells the street crosses on that page
// ("1312 G2-H3, 1412 A3"); every page reference links to that page's sheet.
// Streets of the same name in different localities (when the index lists a
// locality column after the name) stay apart, each with its locality.
//
// The sheets come from a layout template (MEP settings Modele + Index +
// format + orientation) whose text blocks form a grid of lines: for column c
// and line l (from 1) the blocks "Index_C<c>_L<l>" (the name),
// "Index_C<c>_L<l>_P<k>" (page references, k from 1) and "Index_C<c>_L<l>_Car"
// (the cells). The printing counts the blocks it finds; a template with
// "Index_C<c>_L<l>_P<k>_Car" blocks gets each page's cells beside the page,
// one without them the cells of the line's pages in "Index_C<c>_L<l>_Car".
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One street of the printed index.
struct StreetIndexEntry {
    std::wstring name;
    std::vector<std::wstring> pages;  // printed page numbers, in increasing order
    std::vector<std::wstring> cells;  // grid cells, in the order first met
    // The cells of each page the street crosses, when the map told them (the
    // index file pools the cells of all pages).
    std::map<std::wstring, std::vector<std::wstring>> cellsOfPage;
};

// The printed number of an indexed page value: itself for a printed page,
// the large page for a small page hidden under it, nothing for a value that
// is no printed page (a grid cell, a hidden page).
using PrintedPageOf = std::function<std::optional<std::wstring>(const std::wstring&)>;

// Reads an index file's text (header line first; every further line the
// indexed field values, then the reference columns, values joined by
// `valueSeparator`). Header columns of the form "Type/Subtype[Field]" are the
// references; the columns before them make the street name (joined by ", ").
// Reference values that `printedPage` knows are pages, the others cells.
// Lines of the same name are merged; streets come sorted by name, ignoring
// case and accents.
// `nameColumns`, when given, receives the header's names of those columns.
std::vector<StreetIndexEntry> ReadStreetIndex(const std::wstring& text, const std::wstring& columnSeparator,
                                              const std::wstring& valueSeparator, const PrintedPageOf& printedPage,
                                              std::vector<std::wstring>* nameColumns = nullptr);

// Cells as the index prints them for one page: one cell as it is ("G2"), more
// as the range of rows and columns they span ("G2-H3": rows G to H, columns
// 2 to 3). Cells are a row of letters and a column number.
std::wstring CellRangeText(const std::vector<std::wstring>& cells);

// Letter under which a name is listed: its first letter without accent, in
// capitals; "0-9" for a name that starts otherwise.
std::wstring IndexLetterOf(const std::wstring& name);

// Capacity of one sheet of the template.
struct IndexSheetGrid {
    int columns = 0;
    int lines = 0;      // lines in a column
    int pageSlots = 0;  // page references on a line
    size_t cellChars = 12;
    size_t nameChars = 34;
    bool cellsPerPage = false;  // "_P<k>_Car" blocks: each page's cells beside it
};

// One line of a sheet: a letter heading, a street (or the continuation of a
// street whose references need more lines: empty name).
struct IndexSheetLine {
    bool heading = false;
    std::wstring name;
    std::vector<std::wstring> pages;
    std::vector<std::wstring> pageCells;  // with cellsPerPage: the cells of each page
    std::wstring cells;
};

// One sheet: its lines column by column (line l of column c at c * lines + l;
// a short last column leaves the rest empty) and the letters it covers.
struct IndexSheet {
    std::vector<IndexSheetLine> lines;
    std::wstring firstLetter, lastLetter;
};

// Lays the entries out on sheets: a heading before each letter's first
// street (never alone at the foot of a column), a street's lines kept in one
// column, names longer than the name block cut with "…".
std::vector<IndexSheet> LayOutIndexSheets(const std::vector<StreetIndexEntry>& entries, const IndexSheetGrid& grid);

// Prints the index file `path` of the active atlas after the pages of a
// print run; returns the number of sheets printed. Failures are thrown as
// the add-on's error objects.
int PrintStreetIndex(const std::wstring& path);

// Command 1355: asks for the index file and prints it.
void PrintStreetIndexCommand();
