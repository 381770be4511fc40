// The street index printed at the end of the atlas: the index file read
// back, laid out on sheets, and printed into the PDF with links to the pages.
#include "addon/print/StreetIndexSheets.h"
#include "tests/addon/print/PrintFixture.h"
#include "platform/codepage/CodePage.h"
#include "tests/xgo/print/PdfInspection.h"
#include "tests/support/CommandOutput.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "tests/support/ScopedSession.h"

using namespace plat::ui;

namespace {

// Copies the table into the lambda, so the lookup outlives its argument. A value found maps to the
// page printed for it; any other value gives nullopt, which marks it as not printed.
PrintedPageOf PagesOf(std::map<std::wstring, std::wstring> printed) {
    return [printed](const std::wstring& value) -> std::optional<std::wstring> {
        const auto it = printed.find(value);
        if (it == printed.end()) return std::nullopt;
        return it->second;
    };
}

TEST(StreetIndexRead, MergesNamesSortsWithoutAccentsAndKeepsPrintedPagesOnly) {
    // 1112 lies under the large page GD01; 1213 is hidden and under none.
    const auto printed =
        PagesOf({{L"1010", L"1010"}, {L"1011", L"1011"}, {L"1110", L"1110"}, {L"1112", L"GD01"}, {L"GD01", L"GD01"}});
    // The header names the columns: the street name first, then the page column and the cell
    // column. Within a field, several values are separated by " - ".
    const std::wstring file =
        L"Nom;Atlas/Pages_Nord[NumPage];Atlas/Carreaux_Nord[NumCarreau]\r\n"
        L"Rue des Lilas;1110 - 1010;B3 - C3\r\n"
        L"Allée du Bois;1011;A1\r\n"
        L"Rue des Lilas;1011;C3 - D4\r\n"
        L"Écluse;1112 - 1213;E2\r\n"
        L"avenue Foch;1213;A2\r\n"
        L"8 Mai 1945;1010;H8\r\n"
        L";1010;A1\r\n";
    // The arguments are the field separator ";", the value separator " - " and the printed-page
    // lookup.
    const auto entries = ReadStreetIndex(file, L";", L" - ", printed);
    struct Expected {
        std::wstring name;
        std::vector<std::wstring> pages, cells;
    };
    // Digits sort before letters. The two "Rue des Lilas" rows are merged, so their pages 1110,
    // 1010 and 1011 come out sorted, and their cells B3, C3, C3 and D4 keep C3 once. The row with
    // an empty name is not listed.
    const std::vector<Expected> expected = {
        {L"8 Mai 1945", {L"1010"}, {L"H8"}},
        {L"Allée du Bois", {L"1011"}, {L"A1"}},
        // Under E, not after Z; the hidden page is left out, its large page kept.
        {L"Écluse", {L"GD01"}, {L"E2"}},
        {L"Rue des Lilas", {L"1010", L"1011", L"1110"}, {L"B3", L"C3", L"D4"}},
        // "avenue Foch" is on no printed page: not listed.
    };
    // The sizes are checked first, so indexing entries with the expected positions stays in range.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].pages, expected[i].pages) << i;
        EXPECT_EQ(entries[i].cells, expected[i].cells) << i;
    }
}

// Every column before the page column is a name column, joined with ", ". Here the fields are
// split on "|" and the values on " / ".
TEST(StreetIndexRead, SeveralNameColumnsAndOtherSeparators) {
    const std::wstring file = L"Nom|Commune|Atlas/Pages_Nord[NumPage]\nRue Haute|Brest|1010 / 1011\n";
    const auto entries = ReadStreetIndex(file, L"|", L" / ", PagesOf({{L"1010", L"1010"}, {L"1011", L"1011"}}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"Rue Haute, Brest");
    EXPECT_EQ(entries[0].pages, (std::vector<std::wstring>{L"1010", L"1011"}));
}

// Cells reduce to their bounding range: for H3, G2 and G3 the columns run G to H and the rows 2 to
// 3, giving "G2-H3". In {B2, Nord, C1} the columns are B to C and the rows 1 to 2, so the result
// is "B1-C2", with "Nord" appended after a space.
TEST(StreetIndexCells, OneCellAsItIsSeveralAsTheRangeOfRowsAndColumns) {
    const std::pair<std::vector<std::wstring>, std::wstring> cases[] = {
        {{L"G2"}, L"G2"},
        {{L"G2", L"H3"}, L"G2-H3"},
        {{L"H3", L"G2", L"G3"}, L"G2-H3"},
        {{L"A9", L"A10"}, L"A9-A10"},              // columns as numbers
        {{L"AA2", L"Z1"}, L"Z1-AA2"},              // Z comes before AA
        {{L"B2", L"Nord", L"C1"}, L"B1-C2 Nord"},  // what is no cell stays as it is
        {{}, L""},
    };
    // The expected text is converted to UTF-8 only for the failure message.
    for (const auto& [cells, text] : cases)
        EXPECT_EQ(CellRangeText(cells), text) << plat::toUtf8(text);
}

// The letter is the first character after leading spaces, without its accent and upper-cased, so
// "Œ" gives O. A digit or an empty name gives "0-9".
TEST(StreetIndexLetters, FirstLetterWithoutAccent) {
    const std::pair<std::wstring, std::wstring> cases[] = {{L"Rue", L"R"},    {L"écluse", L"E"},       {L"Œuvre", L"O"},
                                                           {L" Allée", L"A"}, {L"14 Juillet", L"0-9"}, {L"", L"0-9"}};
    for (const auto& [name, letter] : cases)
        EXPECT_EQ(IndexLetterOf(name), letter);
}

// Each street gets the single cell A1 and `pages` consecutive page numbers from 1010: {"Cours", 3}
// gives 1010, 1011 and 1012. The last member, the per-page cells, stays empty.
std::vector<StreetIndexEntry> Streets(std::initializer_list<std::pair<const wchar_t*, int>> namesAndPages) {
    std::vector<StreetIndexEntry> entries;
    for (const auto& [name, pages] : namesAndPages) {
        StreetIndexEntry e{name, {}, {L"A1"}, {}};
        for (int p = 0; p < pages; ++p)
            e.pages.push_back(std::to_wstring(1010 + p));
        entries.push_back(e);
    }
    return entries;
}

// Sheet lines as text: "#A" a heading, "name p1,p2" a street, "+ p" a
// continuation, "" an empty slot.
std::vector<std::wstring> Shown(const IndexSheet& sheet) {
    std::vector<std::wstring> out;
    for (const IndexSheetLine& line : sheet.lines) {
        std::wstring text = line.heading ? L"#" + line.name : line.name;
        // A line with no name but with pages is a continuation and is shown as "+". A line with no
        // name and no pages stays "", an empty slot.
        if (!line.heading && line.name.empty() && !line.pages.empty()) text = L"+";
        // The first page follows after a space, the rest after commas.
        for (size_t i = 0; i < line.pages.size(); ++i)
            text += (i ? L"," : L" ") + line.pages[i];
        out.push_back(text);
    }
    return out;
}

// Two columns of four lines each, two page slots a line, names cut to 10 characters. Sheet lines
// run down column 1 and then down column 2.
TEST(StreetIndexLayout, HeadingsStayWithTheirStreetsAndLongEntriesWrap) {
    IndexSheetGrid grid;
    grid.columns = 2;
    grid.lines = 4;
    grid.pageSlots = 2;
    grid.nameChars = 10;
    const auto sheets = LayOutIndexSheets(
        Streets({{L"Allée", 1}, {L"Avenue", 1}, {L"Boulevard de la Mer", 1}, {L"Chemin", 1}, {L"Cours", 3}}), grid);
    // "Cours" needs two lines because it has three pages on two slots, and column 2 has none left,
    // so it opens sheet 2.
    ASSERT_EQ(sheets.size(), 2u);
    // "B" would be alone at the foot of column 1: it starts column 2.
    EXPECT_EQ(Shown(sheets[0]), (std::vector<std::wstring>{L"#A", L"Allée 1010", L"Avenue 1010", L"", L"#B",
                                                           L"Boulevard… 1010", L"#C", L"Chemin 1010"}));
    EXPECT_EQ(sheets[0].firstLetter, L"A");
    EXPECT_EQ(sheets[0].lastLetter, L"C");
    // Three pages on two slots: a continuation line, in the same column.
    EXPECT_EQ(Shown(sheets[1]),
              (std::vector<std::wstring>{L"Cours 1010,1011", L"+ 1012", L"", L"", L"", L"", L"", L""}));
    EXPECT_EQ(sheets[1].firstLetter, L"C");
}

TEST(StreetIndexLayout, EachPageCarriesItsOwnCells) {
    StreetIndexEntry e{L"Rue Haute", {L"1312", L"1412", L"1413"}, {L"G2", L"H3", L"A3", L"B1"}, {}};
    e.cellsOfPage = {{L"1312", {L"G2", L"H3"}}, {L"1412", {L"A3"}}};  // 1413: none known
    IndexSheetGrid grid;
    grid.columns = 1;
    grid.lines = 3;
    grid.pageSlots = 2;
    grid.cellsPerPage = true;
    auto sheets = LayOutIndexSheets({e}, grid);
    ASSERT_EQ(sheets.size(), 1u);
    const auto& lines = sheets[0].lines;
    EXPECT_EQ(lines[1].pages, (std::vector<std::wstring>{L"1312", L"1412"}));
    EXPECT_EQ(lines[1].pageCells, (std::vector<std::wstring>{L"G2-H3", L"A3"}));
    EXPECT_EQ(lines[2].pages, (std::vector<std::wstring>{L"1413"}));
    // A page with no entry in cellsOfPage gets an empty cell text.
    EXPECT_EQ(lines[2].pageCells, (std::vector<std::wstring>{L""}));
    // A template without a cell block beside each page: the pages' cells after their numbers.
    grid.cellsPerPage = false;
    grid.pageSlots = 3;
    grid.cellChars = 40;
    sheets = LayOutIndexSheets({e}, grid);
    ASSERT_EQ(sheets.size(), 1u);
    // Each page that has known cells is written as its number and its range, joined by ", ". 1413,
    // which has none, is left out of the text.
    EXPECT_EQ(sheets[0].lines[1].cells, L"1312 G2-H3, 1412 A3");
}

TEST(StreetIndexLayout, NoStreetsOrNoLinesGiveNoSheet) {
    IndexSheetGrid grid;
    // A grid left as constructed gives no sheet, even with a street to place.
    EXPECT_TRUE(LayOutIndexSheets(Streets({{L"Rue", 1}}), grid).empty());
    grid.columns = grid.lines = grid.pageSlots = 1;
    EXPECT_TRUE(LayOutIndexSheets({}, grid).empty());
}

// Runs a shell command and returns what it prints.
std::string RunCommand(const std::string& command) {
    return testsupport::commandOutput(command);
}

// Imports an index template whose blocks are named Index_C<column>_L<line>, each with the page
// blocks _P1 and _P2 and a cell block _Car. It then creates pages 1010 and 1011, which are
// visible, and page 1012, which is invisible.
class StreetIndexPrintTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        // Two columns of three lines, two page references a line.
        std::string blocks;
        for (int c = 1; c <= 2; ++c)
            for (int l = 1; l <= 3; ++l) {
                const std::string base = "Index_C" + std::to_string(c) + "_L" + std::to_string(l);
                const double x = 10 + (c - 1) * 95, y = 30 + (l - 1) * 10;
                auto text = [&](const std::string& name, double dx, double w) {
                    blocks += "  <text name=\"" + name + "\" x=\"" + std::to_string(x + dx) + "\" y=\"" +
                              std::to_string(y) + "\" width=\"" + std::to_string(w) + "\" height=\"8\"></text>\n";
                };
                // The name block is 50 wide, followed by two page blocks 12 wide and a cell block
                // 20 wide.
                text(base, 0, 50);
                text(base + "_P1", 50, 12);
                text(base + "_P2", 62, 12);
                text(base + "_Car", 74, 20);
            }
        const auto path = folder / "index.xml";
        testsupport::writeFile(
            path, "<layout name=\"Modele_Index_A4_Portrait\" width=\"210\" height=\"297\">\n" + blocks + "</layout>\n");
        ASSERT_NE(XgoHostImportLayout(map, path.c_str(), nullptr), 0);
        page(L"1010", 0);
        page(L"1011", 5000);
        page(L"1012", 10000, L"Invisible");
    }
    void page(const std::wstring& number, int32_t x, const wchar_t* visibility = L"Visible") {
        // Four moves trace a 5000-unit square from (x, 10000): page 1010 covers x 0 to 5000 and y
        // 10000 down to 5000.
        const int32_t moves[] = {5000, 0, 0, -5000, -5000, 0, 0, 5000};
        XGOOBJECT* o = XgoCreateObject(map, GetAtlasTypeNumber(), GetAtlasSubTypeNumber(L"Nord", L"SousTypeD"), x,
                                       10000, 4, moves);
        SetObjectField(map, o, L"ChampDNumPage", number);
        SetObjectField(map, o, L"ChampDIsInvisible", visibility);
    }
    // The pages' sheets, then the index: sheets 1 and 2 are pages 1010, 1011.
    std::filesystem::path printAtlasWithIndex(const std::string& indexText, const wchar_t* message = nullptr) {
        testsupport::writeFile(folder / "index-rues.txt", indexText);
        const auto pdf = folder / "atlas.pdf";
        // The PDF stays open from here until XgoHostEndPrint, so the page sheets and the index
        // land in one file.
        EXPECT_TRUE(XgoHostBeginPrint(pdf.c_str(), XGO_PRINT_PDF, 0));
        layout("Modele_Page_A4_Portrait");
        for (const char* number : {"1010", "1011"}) {
            XGOLAYOUT sheet = XgoOpenLayout(map, "Modele_Page_A4_Portrait");
            EXPECT_TRUE(XgoPrintLayout(sheet));
            // Each sheet gets a bookmark right after it is printed, which the outline test reads
            // back.
            XgoAddPrintBookmark((std::string("Page ") + number).c_str(), nullptr);
        }
        // The answers are queued before the command runs, so its file chooser receives the index
        // path and its message box, if one is expected, gets IDOK.
        user.answerFile((folder / "index-rues.txt").wstring());
        if (message) user.answerMessageBox(IDOK, message);
        PrintStreetIndexCommand();
        XgoHostEndPrint();
        return pdf;
    }
};

// "All\xe9" ends the literal so that the following "e" is not read as part of the hex escape.
TEST_F(StreetIndexPrintTest, StreetsAreFoundInThePdfAndTheirPagesLinkToTheSheets) {
    // Windows-1252 bytes, as the index command writes them.
    const auto pdf = printAtlasWithIndex(
        "Nom;Atlas/Pages_Nord[NumPage];Atlas/Carreaux_Nord[NumCarreau]\r\n"
        "Rue des Lilas;1011;C3\r\n"
        "All\xe9"
        "e du Bois;1010 - 1011 - 1012;A1 - B2\r\n"
        "Quai Cach\xe9;1012;A2\r\n");
    // No box was left showing, and every scripted answer matched what the command asked.
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(user.failure());
    // "-f 3" extracts text from sheet 3 on, which is where the index starts.
    const std::string text = RunCommand("pdftotext -f 3 '" + pdf.string() + "' -");
    for (const char* shown : {"Allée du Bois", "Rue des Lilas", "A1 B2", "C3"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_EQ(text.find("Caché"), std::string::npos) << "a street on hidden pages only is left out";
    EXPECT_EQ(text.find("1012"), std::string::npos) << "a hidden page is not referred to";

    const PdfSummary summary = InspectPdf(pdf.string());
    // The index bookmark and its letter range, indented by two spaces, both point at sheet 3.
    EXPECT_EQ(summary.outline, (std::vector<std::pair<std::string, int>>{
                                   {"Page 1010", 1}, {"Page 1011", 2}, {"Index des rues", 3}, {"  A – R", 3}}));
    // Collects the link targets of sheet 3 in order: 1010 leads to sheet 1 and 1011 to sheet 2.
    std::vector<int> targets;
    for (const PdfLink& link : SheetLinks(pdf.string(), 3))
        targets.push_back(link.targetSheet);
    // Allée du Bois: 1010, 1011; Rue des Lilas: 1011.
    EXPECT_EQ(targets, (std::vector<int>{1, 2, 2}));
}

TEST_F(StreetIndexPrintTest, TheMapTellsWhichCellsLieOnWhichPage) {
    // Cells A1 and B1 of page 1010 (x 0-5000), A1 of 1011 (x 5000-10000);
    // the street crosses both A1 only, the index file pools A1 and B1.
    const short cells = GetAtlasSubTypeNumber(L"Nord", L"SousTypeC");
    // Each cell is a 2500-unit square hanging from its (x, y). A1 of 1010 spans x 0 to 2500 and y
    // 10000 down to 7500, and B1 of 1010 spans y 7500 down to 5000.
    for (auto [page, cell, x, y] : {std::tuple{L"1010", L"A1", 0, 10000}, std::tuple{L"1010", L"B1", 0, 7500},
                                    std::tuple{L"1011", L"A1", 5000, 10000}}) {
        const int32_t moves[] = {2500, 0, 0, -2500, -2500, 0, 0, 2500};
        XGOOBJECT* o = XgoCreateObject(map, GetAtlasTypeNumber(), cells, x, y, 4, moves);
        SetObjectField(map, o, L"ChampCNumTuile", page);
        SetObjectField(map, o, L"ChampCNumCarro", cell);
    }
    const short rue =
        testsupport::createSubtype(map, L"Voirie", L"Rue", XGO_KIND_LINE, {{L"Nom", XGO_FIELD_CHARACTER}}).second;
    // The street runs along y 9000 from x 1000 to 6500, so it crosses both A1 cells and misses B1
    // below them.
    const int32_t east[] = {5500, 0};
    XGOOBJECT* street = XgoCreateObject(map, XgoGetTypeNo(map, "Voirie"), rue, 1000, 9000, 1, east);
    XGORECORD record = XgoOpenObjectRecord(map, street);
    XgoSetFieldText(map, record, 1, L"Rue des Lilas");
    // The street name is written to field 1 of the record, which only takes effect on commit.
    XgoCommitObjectRecord(map, record);
    // A template with the cells of each page beside it.
    std::string blocks;
    for (int l = 1; l <= 3; ++l) {
        const std::string base = "Index_C1_L" + std::to_string(l), y = std::to_string(30 + 10 * l);
        blocks += "  <text name=\"" + base + "\" x=\"10\" y=\"" + y + "\" width=\"60\" height=\"8\"></text>\n";
        for (int k = 1; k <= 2; ++k) {
            // Page block k sits at x 70 + 40(k-1) and its cell block 15 further right: for k = 2
            // these are 110 and 125.
            const std::string x = std::to_string(70 + 40 * (k - 1)), x2 = std::to_string(85 + 40 * (k - 1));
            blocks += "  <text name=\"" + base + "_P" + std::to_string(k) + "\" x=\"" + x + "\" y=\"" + y +
                      "\" width=\"14\" height=\"8\"></text>\n";
            blocks += "  <text name=\"" + base + "_P" + std::to_string(k) + "_Car\" x=\"" + x2 + "\" y=\"" + y +
                      "\" width=\"24\" height=\"8\"></text>\n";
        }
    }
    // The fixture's index template is deleted so that this one can be imported under the same
    // name.
    XgoDeleteLayout(map, XgoFindLayout(map, "Modele_Index_A4_Portrait"));
    const auto path = folder / "index-cells.xml";
    testsupport::writeFile(
        path, "<layout name=\"Modele_Index_A4_Portrait\" width=\"210\" height=\"297\">\n" + blocks + "</layout>\n");
    ASSERT_NE(XgoHostImportLayout(map, path.c_str(), nullptr), 0);

    const auto pdf = printAtlasWithIndex(
        "Nom;Atlas/Pages_Nord[NumPage];Atlas/Carreaux_Nord[NumCarreau]\r\n"
        "Rue des Lilas;1010 - 1011;A1 - B1\r\n");
    EXPECT_TRUE(boxTexts().empty());
    const std::string text = RunCommand("pdftotext -layout -f 3 '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Rue des Lilas"), std::string::npos) << text;
    EXPECT_EQ(text.find("B1"), std::string::npos) << "a cell of the street's pages that it does not cross\n" << text;
    size_t a1 = 0, count = 0;
    // Each search resumes one character past the last match, so every occurrence is counted.
    while ((a1 = text.find("A1", a1)) != std::string::npos)
        ++count, ++a1;
    EXPECT_EQ(count, 2u) << "A1 on each of its two pages\n" << text;
}

// The only page cited is 1012, which is hidden. The command must show this message, and a clear
// user.failure() confirms the scripted box was asked for with that text.
TEST_F(StreetIndexPrintTest, AnIndexWithoutPrintedPagesIsSaid) {
    struct Case {
        const char* what;
        std::string text;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"no printed page", "Nom;Atlas/Pages_Nord[NumPage]\r\nQuai;1012\r\n",
         L"L'index ne cite aucune page imprimée de l'atlas.\n\nLa procédure en cours va être abandonnée !"},
    };
    for (const Case& c : cases) {
        printAtlasWithIndex(c.text, c.message);
        EXPECT_FALSE(user.failure()) << c.what << ": " << plat::toUtf8(user.failure().value_or(L""));
    }
}

}  // namespace
