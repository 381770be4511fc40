/*
 * Exercises ComputeIndex, which writes one line for each selected object of the indexed subtype.
 * Each line holds the object's field values and, for each entry, the objects found by
 * intersection, inclusion or reference point. Tests build objects in the fixture map, select them
 * through XGO_LIST_SELECTION and read back the file written to a temporary folder. A reference,
 * perObjectIndex, repeats the search one object at a time, and its file must equal the batched
 * one. ui.boxes must stay empty unless an error is reported, and stopped or failed runs must leave
 * an existing file alone.
 */
#include "addon/index/ComputeIndex.h"
#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include "platform/registry/Registry.h"
#include "tests/addon/host/HostFixture.h"
#include "tests/support/TempFolder.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <gtest/gtest.h>
#include <xgo_scopes.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace {

using testsupport::createSubtype;

// Streets (lines of Rues/Rue with Nom and Commune) against two pages side by
// side, 1010 west of 1011, each 1000 wide between y 1000 and 2000, and two
// cells 12 and 13 on the same squares.
class ComputeIndexTest : public HostFixture {
protected:
    // Subtype creation is checked only through streets.first. Pages and cells get two squares
    // each, at x 0 and x 1000, with the default top y of 2000.
    void SetUp() override {
        HostFixture::SetUp();
        streets = createSubtype(map, L"Rues", L"Rue", 2, {{L"Nom", 1}, {L"Commune", 1}});
        pages = createSubtype(map, L"Atlas", L"Pages", 4, {{L"NumPage", 1}});
        cells = createSubtype(map, L"Atlas", L"Carreaux", 4, {{L"NumCarro", 1}});
        grid = createSubtype(map, L"Atlas", L"Grille", 4);
        ASSERT_NE(streets.first, 0);
        square(pages, 0, L"NumPage", L"1010");
        square(pages, 1000, L"NumPage", L"1011");
        square(cells, 0, L"NumCarro", L"12");
        square(cells, 1000, L"NumCarro", L"13");
    }

    // The eight values are four relative (dx, dy) steps from (x, y): right 1000, down 1000, left
    // 1000, then up 1000 back to the start. The square therefore spans x to x+1000 and y-1000 to
    // y.
    XGOOBJECT* square(std::pair<short, short> subtype, int32_t x, const wchar_t* field, const std::wstring& value,
                      int32_t y = 2000) {
        const int32_t moves[] = {1000, 0, 0, -1000, -1000, 0, 0, 1000};
        XGOOBJECT* o = XgoCreateObject(map, subtype.first, subtype.second, x, y, 4, moves);
        // A null field leaves the object without a value, as for grid squares.
        if (field) SetObjectFieldText(map, o, field, value);
        return o;
    }

    // A selected street from (x1, y1) to (x2, y2).
    XGOOBJECT* street(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::wstring& name = L"Rue A",
                      std::pair<short, short> subtype = {}) {
        // The default pair has first equal to 0, which selects the street subtype.
        if (subtype.first == 0) subtype = streets;
        const int32_t move[] = {x2 - x1, y2 - y1};
        XGOOBJECT* o = XgoCreateObject(map, subtype.first, subtype.second, x1, y1, 1, move);
        SetObjectFieldText(map, o, L"Nom", name);
        SetObjectFieldText(map, o, L"Commune", L"Ville");
        // The street is handed to the host selection through a scoped list, so repeated calls
        // build up a selection of several streets.
        const xgo::ListScope list(map, XgoCreateList(map));
        XgoAddToList(map, list.get(), o);
        XgoAddToHostList(map, XGO_LIST_SELECTION, list.get());
        return o;
    }

    // Each call uses a new CIdx with only the indexation type set. It always writes the Nom and
    // Commune fields and returns the whole file as bytes.
    std::string run(int type, const std::vector<std::wstring>& entries, int* count = nullptr,
                    const std::wstring& indexed = L"Rues/Rue") {
        CIdx index(map);
        index.m_indexationType = type;
        const int n = ComputeIndex(index, entries, indexed, {L"Nom", L"Commune"}, file.wstring());
        if (count) *count = n;
        return testsupport::readFile(file);
    }

    // Counts every Rues/Rue object through a finder query with no condition, so leftover temporary
    // objects would show in the count.
    long streetCount() {
        const xgo::ListScope all(map, TrouverListObjetConserve(L"Rues", L"Rue", L"", L"", L"="));
        return XgoGetListCount(map, all.get());
    }

    std::pair<short, short> streets, pages, cells, grid;
    testsupport::TempFolder folder{"index-test"};
    std::filesystem::path file = folder / "index.txt";
    // Each entry is "layer/subtype" followed by the field in brackets.
    const std::vector<std::wstring> pagesAndCells{L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"};
};

// The street from x 500 to 1500 at y 1500 crosses both pages and both cells. Values in one group
// are joined by " - ", columns by ';', and each line ends with CRLF. IndexResultMessage has
// separate wording for 0, for 1 and for larger counts.
TEST_F(ComputeIndexTest, HeaderAndLineWithTheDefaultSeparators) {
    street(500, 1500, 1500, 1500);
    int n = 0;
    EXPECT_EQ(run(kIndexIntersection, pagesAndCells, &n),
              "Nom;Commune;Atlas/Pages[NumPage];Atlas/Carreaux[NumCarro]\r\n"
              "Rue A;Ville;1010 - 1011;12 - 13\r\n");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(IndexResultMessage(n), L"Un objet de la sélection a été indéxé.");
    EXPECT_EQ(IndexResultMessage(0), L"La sélection ne contient pas d'objet pour cette indexation !");
    EXPECT_EQ(IndexResultMessage(3), L"3 objets de la sélection ont été indéxés.");
    EXPECT_TRUE(ui.boxes.empty());
}

// Text goes through the 8-bit code page: é and the euro sign each become one byte.
TEST_F(ComputeIndexTest, ValuesAreWrittenInTheEightBitCodePage) {
    street(500, 1500, 1500, 1500, L"All\u00e9e \u20ac \u03a9");  // a character the code page lacks becomes '?'
    EXPECT_EQ(run(kIndexIntersection, pagesAndCells),
              "Nom;Commune;Atlas/Pages[NumPage];Atlas/Carreaux[NumCarro]\r\n"
              "All\xe9"
              "e \x80 ?;Ville;1010 - 1011;12 - 13\r\n");
}

// The tab taken from ColSep is used as the column separator. The 32-character ValSep is ignored,
// so " - " still joins values.
TEST_F(ComputeIndexTest, SeparatorsFromTheIndexKey) {
    auto& reg = plat::Registry::current();
    ASSERT_TRUE(reg.set(kIndexSettingsKey, L"ColSep", plat::RegValue::str(L"\t")));
    ASSERT_TRUE(reg.set(kIndexSettingsKey, L"ValSep", plat::RegValue::str(std::wstring(32, L'x'))));  // too long
    street(500, 1500, 1500, 1500);
    EXPECT_EQ(run(kIndexIntersection, pagesAndCells),
              "Nom\tCommune\tAtlas/Pages[NumPage]\tAtlas/Carreaux[NumCarro]\r\n"
              "Rue A\tVille\t1010 - 1011\t12 - 13\r\n");
}

// The street at x 5200 to 5800 lies only on the grid square spanning 5000 to 6000. The Pages group
// stays empty but keeps its separator. The bracketless entry writes the grid object's host name,
// converted with toAnsi.
TEST_F(ComputeIndexTest, EntryWithoutFieldWritesTheHostNameAndEmptyGroupsKeepTheirSeparator) {
    XGOOBJECT* g = square(grid, 5000, nullptr, L"", 2000);
    wchar_t name[256] = {};
    XgoGetObjectName(map, g, name, 256);
    street(5200, 1500, 5800, 1500);  // on the grid square only, on no page
    int n = 0;
    EXPECT_EQ(run(kIndexIntersection, {L"Atlas/Pages[NumPage]", L"Atlas/Grille"}, &n),
              "Nom;Commune;Atlas/Pages[NumPage];Atlas/Grille\r\nRue A;Ville;;" + plat::toAnsi(name) + "\r\n");
    EXPECT_EQ(n, 1);
}

// The second street gives the same line and is dropped, and the street on nothing has no
// references. n counts only written lines, without the header.
TEST_F(ComputeIndexTest, DuplicateLinesAndObjectsWithoutReferencesAreNotWritten) {
    street(500, 1500, 1500, 1500);
    street(600, 1400, 1400, 1400);                 // same values, same pages and cells
    street(9000, 9000, 9100, 9000);                // on nothing
    street(100, 1500, 200, 1500, L"Nom;Commune");  // equal to the header once written
    int n = 0;
    EXPECT_EQ(run(kIndexIntersection, {L"Atlas/Pages[NumPage]"}, &n),
              "Nom;Commune;Atlas/Pages[NumPage]\r\nRue A;Ville;1010 - 1011\r\nNom;Commune;Ville;1010\r\n");
    EXPECT_EQ(n, 2);
}

// "Dedans", from x 100 to 800, lies inside page 1010. "Travers" crosses the border at x 1000, so
// no page includes it and it gets no line.
TEST_F(ComputeIndexTest, InclusionRefusesAPageTheStreetCrosses) {
    street(100, 1500, 800, 1500, L"Dedans");
    street(500, 1500, 1500, 1500, L"Travers");
    int n = 0;
    EXPECT_EQ(run(kIndexInclusion, {L"Atlas/Pages[NumPage]"}, &n),
              "Nom;Commune;Atlas/Pages[NumPage]\r\nDedans;Ville;1010\r\n");
    EXPECT_EQ(n, 1);
}

TEST_F(ComputeIndexTest, ReferencePointOfLinesAndSurfaces) {
    struct Case {
        int32_t x1, y1, x2, y2;
        const char* page;
    } cases[] = {
        {1500, 1500, 500, 1500, "1010"},  // horizontal: the western end
        {500, 1500, 1500, 1500, "1010"},
        {500, 1100, 1500, 1900, "1011"},  // northwards: the northern end
        {1500, 1900, 500, 1100, "1011"},
    };
    // The selection is cleared each time, so only the new street is indexed. Each direction is
    // tried both ways to show that the chosen end does not depend on the drawing order. For
    // example, (500, 1100) to (1500, 1900) has its northern end at x 1500, on page 1011.
    for (const Case& c : cases) {
        XgoClearSelection(map);
        street(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(run(kIndexReferencePoint, {L"Atlas/Pages[NumPage]"}),
                  std::string("Nom;Commune;Atlas/Pages[NumPage]\r\nRue A;Ville;") + c.page + "\r\n")
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    // Surfaces by the centre of their box, from the centroid search itself.
    const auto blocks = createSubtype(map, L"Rues", L"Ilot", 4, {{L"Nom", 1}});
    // From (200, 1800) the outline goes to (1600, 1800) and then to (1600, 1200). Its box spans x
    // 200 to 1600 with centre 900, which is on page 1010 and cell 12. The two results are joined
    // by the column separator.
    const int32_t moves[] = {1400, 0, 0, -600, -1400, 0};
    XGOOBJECT* block = XgoCreateObject(map, blocks.first, blocks.second, 200, 1800, 3, moves);  // centre x 900
    CIdx index(map);
    EXPECT_EQ(GetIncludeCentroidObjectList(index, block, pagesAndCells), L"1010;12");
    // The temporary points are gone.
    EXPECT_EQ(streetCount(), 4);
    EXPECT_TRUE(ui.boxes.empty());
}

// A quote inside a layer or subtype name must not break the queries: the objects are found and no
// error box appears.
TEST_F(ComputeIndexTest, NamesWithQuotesAreOnlyNames) {
    const auto quotedPages = createSubtype(map, L"Atlas", L"Pa\"ges", 4, {{L"NumPage", 1}});
    const auto quotedStreets = createSubtype(map, L"Ru\"es", L"Rue", 2, {{L"Nom", 1}, {L"Commune", 1}});
    square(quotedPages, 0, L"NumPage", L"Q1");
    street(100, 1500, 800, 1500, L"Dedans", quotedStreets);
    int n = 0;
    EXPECT_EQ(run(kIndexInclusion, {L"Atlas/Pa\"ges[NumPage]"}, &n, L"Ru\"es/Rue"),
              "Nom;Commune;Atlas/Pa\"ges[NumPage]\r\nDedans;Ville;Q1\r\n");
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(ui.boxes.empty());
}

// The entry without a slash is reported once, even though two objects are indexed, and its group
// stays empty on every line.
TEST_F(ComputeIndexTest, BadEntryIsReportedOnceAndKeepsItsEmptyGroup) {
    street(500, 1500, 1500, 1500);
    street(100, 1500, 200, 1500, L"Rue B");
    int n = 0;
    EXPECT_EQ(run(kIndexIntersection, {L"Sans barre", L"Atlas/Pages[NumPage]"}, &n),
              "Nom;Commune;Sans barre;Atlas/Pages[NumPage]\r\nRue A;Ville;;1010 - 1011\r\nRue B;Ville;;1010\r\n");
    EXPECT_EQ(n, 2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, L"[GetIntersectedObjectList] Exception !");
}

// A grid object placed in the memorized list must still be its only item after reference-point and
// inclusion runs. The street count must also stay 1.
TEST_F(ComputeIndexTest, HostListsAreLeftAsTheyWere) {
    street(500, 1500, 1500, 1500);
    XGOOBJECT* kept = square(grid, 5000, nullptr, L"");
    const xgo::ListScope memorized(map, XgoCreateList(map));
    XgoAddToList(map, memorized.get(), kept);
    XgoAddToHostList(map, XGO_LIST_MEMORIZED, memorized.get());
    run(kIndexReferencePoint, pagesAndCells);
    run(kIndexInclusion, pagesAndCells);
    EXPECT_EQ(memorizedCount(), 1);
    EXPECT_EQ(XgoGetListItem(map, XGO_LIST_MEMORIZED, 1), kept);
    EXPECT_EQ(streetCount(), 1);
}

// The index file as the per-object searches give it: one query per object
// and entry, a line kept when no equal line was written before.
std::string perObjectIndex(CIdx& index, XGOMAP map, const std::vector<XGOOBJECT*>& objects,
                           const std::vector<std::wstring>& entries, const std::wstring& header) {
    // The header is seeded into the written set, so a line equal to it is never written.
    std::string out = plat::toAnsi(header) + "\r\n";
    std::set<std::string> written{plat::toAnsi(header)};
    for (XGOOBJECT* object : objects) {
        std::wstring name;
        GetObjectFieldText(map, object, L"Nom", name);
        const std::wstring references = index.m_indexationType == kIndexReferencePoint
                                            ? GetIncludeCentroidObjectList(index, object, entries)
                                            : GetIntersectedObjectList(index, object, entries);
        const std::string line = plat::toAnsi(name + index.m_columnSeparator + references);
        // A line is kept only when the object has references and no equal line came before it.
        if (!references.empty() && written.insert(line).second) out += line + "\r\n";
    }
    return out;
}

// The fixed seed makes the map the same on every run. Pages form a 4 by 4 grid of 1000-wide
// squares, each split into four 500-wide cells numbered 1 to 4. Names repeat every 40 objects.
TEST_F(ComputeIndexTest, SameFileAsTheSearchOfEachObject) {
    // Random streets and blocks against pages, cells, non-rectangular zones
    // and a named grid, with shared names so that duplicates occur.
    const auto blocks = createSubtype(map, L"Rues", L"Ilot", 4, {{L"Nom", 1}});
    const auto zones = createSubtype(map, L"Atlas", L"Zones", 4, {{L"NumZone", 1}});
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> at(-500, 4500), step(-900, 900), side(1, 700);
    auto rectangle = [&](std::pair<short, short> subtype, int32_t x, int32_t y, int32_t side, const wchar_t* field,
                         const std::wstring& value) {
        const int32_t moves[] = {side, 0, 0, -side, -side, 0, 0, side};
        SetObjectFieldText(map, XgoCreateObject(map, subtype.first, subtype.second, x, y, 4, moves), field, value);
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            rectangle(pages, c * 1000, r * 1000 + 1000, 1000, L"NumPage", std::to_wstring(100 * r + c));
            for (int k = 0; k < 4; ++k)
                rectangle(cells, c * 1000 + (k % 2) * 500, r * 1000 + 1000 - (k / 2) * 500, 500, L"NumCarro",
                          std::to_wstring(k + 1));
        }
    for (int k = 0; k < 20; ++k) {
        const int32_t triangle[] = {side(random), 0, -side(random), side(random)};
        XGOOBJECT* zone = XgoCreateObject(map, zones.first, zones.second, at(random), at(random), 2, triangle);
        SetObjectFieldText(map, zone, L"NumZone", L"Z" + std::to_wstring(k));
    }
    square(grid, 1000, nullptr, L"", 3000);
    std::vector<XGOOBJECT*> streetObjects, blockObjects;
    for (int k = 0; k < 300; ++k) {
        const int32_t moves[] = {step(random), step(random), step(random), step(random)};
        XGOOBJECT* o = XgoCreateObject(map, streets.first, streets.second, at(random), at(random), 2, moves);
        SetObjectFieldText(map, o, L"Nom", L"Rue " + std::to_wstring(k % 40));
        streetObjects.push_back(o);
        const int32_t outline[] = {side(random), 0, 0, -side(random), -side(random), side(random) / 2};
        XGOOBJECT* b = XgoCreateObject(map, blocks.first, blocks.second, at(random), at(random), 3, outline);
        SetObjectFieldText(map, b, L"Nom", L"Ilot " + std::to_wstring(k % 40));
        blockObjects.push_back(b);
    }
    const std::vector<std::wstring> entries{L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]",
                                            L"Atlas/Zones[NumZone]", L"Atlas/Grille"};
    std::wstring header = L"Nom";
    for (const std::wstring& entry : entries)
        header += L";" + entry;
    const xgo::ListScope selection(map, XgoCreateList(map));
    // Both streets and blocks are selected. Each run indexes only the subtype named in `indexed`,
    // so the reference is built from that subtype's objects alone.
    for (const auto* objects : {&streetObjects, &blockObjects})
        for (XGOOBJECT* o : *objects)
            XgoAddToList(map, selection.get(), o);
    XgoAddToHostList(map, XGO_LIST_SELECTION, selection.get());
    for (const auto& [indexed, objects] :
         {std::pair{L"Rues/Rue", streetObjects}, std::pair{L"Rues/Ilot", blockObjects}}) {
        for (int type : {kIndexReferencePoint, kIndexIntersection, kIndexInclusion}) {
            CIdx index(map);
            index.m_indexationType = type;
            const int n = ComputeIndex(index, entries, indexed, {L"Nom"}, file.wstring());
            const std::string batched = testsupport::readFile(file);
            const std::string expected = perObjectIndex(index, map, objects, entries, header);
            EXPECT_EQ(batched, expected) << plat::toAnsi(indexed) << " type " << type;
            // n must equal the reference's line count minus the header. The lower bound keeps the
            // comparison from passing on an almost empty file.
            EXPECT_EQ(n, std::count(expected.begin(), expected.end(), '\n') - 1);
            EXPECT_GT(n, 10);
        }
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ComputeIndexTest, LargeBatchSplitBetweenTwoThreadsKeepsTheDuplicateRule) {
    // Enough streets for the look-ups of a batch to be shared by two threads,
    // each half of the batch on one; the second half repeats streets of the
    // first (same name, same place: the same line), and shares names with it.
    std::mt19937 random(17);
    std::uniform_int_distribution<int32_t> x(-200, 2200), y(800, 2200), step(-400, 400);
    // The first kHalf streets are random. In the second half, every third object copies the
    // endpoints of the street kHalf positions earlier.
    constexpr int kHalf = 1500;
    std::vector<XGOOBJECT*> objects;
    std::vector<std::array<int32_t, 4>> placed;
    for (int k = 0; k < 2 * kHalf; ++k) {
        std::array<int32_t, 4> at{x(random), y(random), 0, 0};
        at[2] = at[0] + step(random);
        at[3] = at[1] + step(random);
        if (k >= kHalf && k % 3 == 0) at = placed[size_t(k - kHalf)];
        placed.push_back(at);
        objects.push_back(street(at[0], at[1], at[2], at[3], L"Rue " + std::to_wstring(k % 40)));
    }
    const std::wstring header = L"Nom;Atlas/Pages[NumPage];Atlas/Carreaux[NumCarro]";
    for (int type : {kIndexReferencePoint, kIndexIntersection, kIndexInclusion}) {
        CIdx index(map);
        index.m_indexationType = type;
        const int n = ComputeIndex(index, pagesAndCells, L"Rues/Rue", {L"Nom"}, file.wstring());
        const std::string expected = perObjectIndex(index, map, objects, pagesAndCells, header);
        EXPECT_EQ(testsupport::readFile(file), expected) << "type " << type;
        EXPECT_EQ(n, std::count(expected.begin(), expected.end(), '\n') - 1);
        // With copied placements, the written line count must fall well below the number of
        // streets.
        EXPECT_LT(n, 2 * kHalf - 100) << "type " << type;  // duplicates were dropped
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// Stops a cancellable progress run once it has been polled `stopAfter` times.
struct StoppingHooks : xgo::HostHooks {
    long stopAfter = -1;
    long steps = 0;
    // The count restarts at each progress run, so stopAfter counts steps within the current run.
    void progressBegin(long, const std::wstring&, bool) override { steps = 0; }
    void progressStep(long, long, const std::wstring&) override { ++steps; }
    bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
};

// Stopping after the first progress step must return kIndexStopped with no message. The old file
// content and both streets must be left as they were.
TEST_F(ComputeIndexTest, AStopOrAFailureKeepsThePreviousIndex) {
    testsupport::writeFile(file, "previous\r\n");
    street(500, 1500, 1500, 1500);
    street(100, 1500, 200, 1500, L"Rue B");
    StoppingHooks hooks;
    hooks.stopAfter = 1;
    // The hooks are global and point to a local object, so they are cleared right after the run,
    // before `hooks` goes out of scope.
    xgo::Services::setHooks(&hooks);
    int n = 0;
    const std::string stopped = run(kIndexIntersection, pagesAndCells, &n);
    xgo::Services::setHooks(nullptr);
    EXPECT_EQ(n, kIndexStopped);
    EXPECT_EQ(IndexResultMessage(n), L"");
    EXPECT_EQ(stopped, "previous\r\n");
    EXPECT_EQ(streetCount(), 2);

    // A file that cannot be written: the message with the file and the
    // system's reason, a failure (no success message follows), no file.
    CIdx index(map);
    index.m_indexationType = kIndexIntersection;
    // The "none" folder does not exist, so the file cannot be created. The box must start with the
    // error text and contain both the path and the system text for ENOENT.
    const auto missing = folder / "none" / "x.txt";
    const int failed = ComputeIndex(index, pagesAndCells, L"Rues/Rue", {L"Nom"}, missing.wstring());
    EXPECT_EQ(failed, kIndexFailed);
    EXPECT_EQ(IndexResultMessage(failed), L"");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind(L"Erreur lors de la création de l'index !\n", 0), 0u)
        << plat::toUtf8(ui.boxes[0].text);
    EXPECT_NE(ui.boxes[0].text.find(missing.wstring()), std::wstring::npos);
    EXPECT_NE(ui.boxes[0].text.find(plat::fromUtf8(std::strerror(ENOENT))), std::wstring::npos);
    EXPECT_EQ(ui.boxes[0].caption, L"Création d'index");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
