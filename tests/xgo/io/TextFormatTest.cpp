/*
 * Tests writing a map's selected objects to a tab-separated text file and reading it back. They
 * cover a round trip into another map, the refusal of malformed files with the map left unchanged,
 * names the code page cannot hold, conversion of coordinates to the receiving map's unit, and
 * drive-letter paths. The fixture's helpers write and read files byte for byte, and `objects`
 * reduces `dump` output so that two maps can be compared.
 */
#include <fstream>

#include "IoFixture.h"
#include "xgo/io/IoError.h"
#include "xgo/io/TextFormat.h"

using namespace xgo;

namespace {

// Uses the inherited `map`, `path`, `dump`, `makeSubtype` and `setField` in every test.
class TextFormatTest : public IoTest {
protected:
    void write(const std::string& file, const std::string& bytes) {
        // Binary mode writes the bytes exactly as given, so the malformed cases reach the importer
        // without any newline translation.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator stop the line from being parsed as a
        // function declaration.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Objects of every live subtype with their fields and outline, without identifiers.
    std::string objects(XGOMAP m) {
        // Object lines lose their identifier because an import into another map gives new ones.
        // For example, "object 42 rest" keeps " rest", since `find(' ', 7)` finds the space after
        // "42".
        std::string d = dump(m), out;
        std::istringstream in(d);
        for (std::string line; std::getline(in, line);) {
            // An `rfind` at position 0 that returns 0 is a starts-with test.
            if (line.rfind("object ", 0) == 0) {
                line = line.substr(line.find(' ', 7));  // drop the identifier
            } else if (line.rfind("  field", 0) != 0 && line.rfind("  subtype", 0) != 0 && line.rfind("type", 0) != 0) {
                continue;
            }
            out += line + "\n";
        }
        return out;
    }
};

TEST_F(TextFormatTest, ExportThenImportIntoAnEmptyMapGivesTheSameObjects) {
    // `makeSubtype` returns a type and subtype pair. The field names carry accents so the export
    // must convert them to the code page.
    auto [t, rue] = makeSubtype(L"Atlas Centre", L"Tuile D", XGO_KIND_SURFACE,
                                {{L"Numéro", 2}, {L"Nom", 1}, {L"Échelle", 3}, {L"Note", 11}, {L"Visible", 4}});
    auto [t2, p] = makeSubtype(L"Atlas Centre", L"P", XGO_KIND_POINT, {{L"Paramètres", 1}});
    const int32_t sq[] = {100, 0, 0, 100, -100, 0, 0, -100};
    XGOOBJECT* a = XgoCreateObject(map, t, rue, 1000, 2000, 4, sq);
    setField(a, 1, L"12");
    // The tab, backslash and accented letters in this value are checked in the exported bytes
    // below.
    setField(a, 2, L"Cœur de ville\tà l'est\\nord");
    setField(a, 3, L"25000.5");
    // A CRLF inside a value must survive the line-based format.
    setField(a, 4, L"deux\r\nlignes");
    XGOOBJECT* b = XgoCreateObject(map, t, rue, -5000, 70000, 4, sq);
    // An empty value must round-trip as empty.
    setField(b, 2, L"");
    XGOOBJECT* made = XgoCreateObject(map, t, rue, 0, 0, 4, sq);
    ASSERT_TRUE(XgoMakePoint(map, made, 1));
    XGOOBJECT* param = XgoCreatePointObject(map, t2, p, 7, 8, nullptr);
    setField(param, 1, L"A4;25000;Portrait");
    for (XGOOBJECT* o : {a, b, made, param})
        XgoHostSelectObject(map, o, 1);

    const std::string file = path("Centre.txt");
    // A failing call prints the importer's last error message.
    ASSERT_EQ(XgoExportSelectionText(map, file.c_str(), 1, 2), 1) << io::lastTextError();
    const std::string text = read(file);
    EXPECT_EQ(text.rfind("XGOTEXT\t1\n", 0), 0u);
    // The value must appear as code-page bytes, with the tab written as \t and the backslash
    // doubled.
    EXPECT_NE(text.find("C\x9C"
                        "ur de ville\\t\xE0 l'est\\\\nord"),
              std::string::npos)
        << "ANSI with escapes";
    // The trailer records the count of the four selected objects.
    EXPECT_NE(text.find("END\t4\n"), std::string::npos);

    XGOMAP other = XgoHostNewMap("vide");
    ASSERT_EQ(XgoImportText(other, file.c_str(), 4), 1) << io::lastTextError();
    EXPECT_EQ(XgoHostGetObjectCount(other), 4);
    // After identifiers are stripped, the new map must hold exactly the same objects.
    EXPECT_EQ(objects(other), objects(map));

    // Only the selection is written.
    XgoCreatePointObject(map, t2, p, 9, 9, nullptr);
    ASSERT_EQ(XgoExportSelectionText(map, file.c_str(), 1, 2), 1);
    // The fifth, unselected object is not written, so the count stays at 4.
    EXPECT_NE(read(file).find("END\t4\n"), std::string::npos);

    // Importing again into a map that has the schema adds the objects again;
    // without option 4 a missing schema is refused.
    ASSERT_EQ(XgoImportText(other, file.c_str(), 0), 1) << io::lastTextError();
    // 4 objects from the first import plus 4 from this one gives 8.
    EXPECT_EQ(XgoHostGetObjectCount(other), 8);
    XGOMAP bare = XgoHostNewMap("nue");
    EXPECT_EQ(XgoImportText(bare, file.c_str(), 0), 0);
    EXPECT_NE(io::lastTextError().find("absent"), std::string::npos) << io::lastTextError();
    // A refused import leaves the bare map without any type.
    EXPECT_EQ(XgoGetFirstType(bare), 0);
}

TEST_F(TextFormatTest, MalformedFilesAreRejectedWithNothingImported) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_LINE, {{L"Nom", 1}});
    XGOOBJECT* o = XgoCreateObject(map, t, s, 0, 0, 1, std::vector<int32_t>{10, 10}.data());
    setField(o, 1, L"a");
    XgoHostSelectObject(map, o, 1);
    const std::string good = path("bon.txt");
    ASSERT_EQ(XgoExportSelectionText(map, good.c_str(), 1, 2), 1);
    const std::string valid = read(good);
    // This is the exact layout: header, unit, subtype, field, one object line with its value and
    // outline, then END with the object count. The outline lists position 0,0 followed by the
    // single given point 10,10.
    ASSERT_EQ(valid,
              "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tS\t2\t1\nFIELD\t1\tNom\t1\n"
              "OBJECT\t1\t2\ta\t0,0;10,10\nEND\t1\n");

    // `head` declares subtype "Nouveau", which the map lacks, so every case below must also undo
    // the creation of that subtype.
    const std::string head = "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tNouveau\t2\t1\nFIELD\t1\tNom\t1\n";
    // `reason` is a fragment that the French error message must contain.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty file", "", "vide"},
        {"truncated: END missing", head + "OBJECT\t1\t2\tb\t0,0;5,5\n", "tronqué"},
        {"truncated inside a line", head + "OBJECT\t1\t2\tb\t0,0;5", "tronquée"},
        {"unknown version", "XGOTEXT\t2\nUNIT\tdm\t0\nEND\t0\n", "version"},
        {"not the format", "hello\n", "en-tête"},
        {"bad escape", head + "OBJECT\t1\t2\tb\\q\t0,0;5,5\nEND\t1\n", "échappement"},
        {"escape cut at the end", head + "OBJECT\t1\t2\tb\\\t0,0;5,5\nEND\t1\n", "échappement"},
        {"too few values", head + "OBJECT\t1\t2\t0,0;5,5\nEND\t1\n", "nombre de valeurs"},
        {"too many values", head + "OBJECT\t1\t2\tb\tc\t0,0;5,5\nEND\t1\n", "nombre de valeurs"},
        {"bad outline", head + "OBJECT\t1\t2\tb\t0,0;5\nEND\t1\n", "géométrie"},
        {"count mismatch", head + "OBJECT\t1\t2\tb\t0,0;5,5\nEND\t2\n", "nombre d'objets"},
        {"undeclared subtype", head + "OBJECT\t2\t2\tb\t0,0;5,5\nEND\t1\n", "non déclaré"},
        {"missing FIELD",
         "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tN\t2\t2\nFIELD\t1\tNom\t1\nOBJECT\t1\t2\ta\tb\t0,0\nEND\t1\n",
         "FIELD"},
        {"bad kind", "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tN\t9\t0\nEND\t0\n", "nature"},
        {"kind clash with the map",
         "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tS\t4\t0\nOBJECT\t1\t4\t0,0;1,0;1,1;0,0\nEND\t1\n", "nature"},
        {"field type clash", "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tS\t2\t1\nFIELD\t1\tNom\t2\nEND\t0\n",
         "type différent"},
        {"unknown unit", "XGOTEXT\t1\nUNIT\tparsec\t0\nEND\t0\n", "unité"},
        {"text after END", head + "END\t0\nOBJECT\t1\t2\tb\t0,0;5,5\n", "après"},
        {"coordinates overflow", head + "OBJECT\t1\t2\tb\t0,0;99999999999,5\nEND\t1\n", "géométrie"},
    };
    // Every refused case is compared against this snapshot.
    const std::string before = dump(map);
    for (const auto& c : cases) {
        const std::string file = path("mauvais.txt");
        write(file, c.text);
        // Option 4 lets the schema be created, so each refusal comes from the listed fault and not
        // from a missing subtype.
        EXPECT_EQ(XgoImportText(map, file.c_str(), 4), 0) << c.what;
        EXPECT_NE(io::lastTextError().find(c.reason), std::string::npos) << c.what << ": " << io::lastTextError();
        EXPECT_EQ(dump(map), before) << c.what;
    }
    // Fields added to a subtype of the map before one is refused (here the
    // subtype's last field number is taken) are taken back too.
    auto [tl, large] = makeSubtype(L"T", L"Large", XGO_KIND_LINE, {{L"A", 1}, {L"B", 1}});
    (void)tl;
    (void)large;
    std::string wide = "XGOTEXT\t1\nUNIT\tdm\t0\nSUBTYPE\t1\tT\tLarge\t2\t32767\nFIELD\t1\tA\t1\n";
    // Field n is named NEW(n-1), so the last line, field 32767, is NEW32766, which the error must
    // name.
    for (int n = 2; n <= 32767; ++n)
        wide += "FIELD\t" + std::to_string(n) + "\tNEW" + std::to_string(n - 1) + "\t1\n";
    wide += "END\t0\n";
    write(path("large.txt"), wide);
    // This snapshot already holds Large with its two fields. Those fields added before the refusal
    // must not remain.
    const std::string withLarge = dump(map);
    EXPECT_EQ(XgoImportText(map, path("large.txt").c_str(), 4), 0);
    EXPECT_NE(io::lastTextError().find("champ refusé : NEW32766"), std::string::npos) << io::lastTextError();
    EXPECT_EQ(dump(map), withLarge);

    // A valid file whose second object is bad imports nothing at all.
    write(path("moitie.txt"), head + "OBJECT\t1\t2\tb\t0,0;5,5\nOBJECT\t1\t2\tc\t0,0;x\nEND\t2\n");
    // The second object's outline "0,0;x" is invalid. The first, valid object must not remain in
    // the map either.
    EXPECT_EQ(XgoImportText(map, path("moitie.txt").c_str(), 4), 0);
    EXPECT_EQ(dump(map), withLarge);
    EXPECT_EQ(XgoImportText(map, path("absent.txt").c_str(), 4), 0);
    // A successful import clears the last error.
    EXPECT_EQ(XgoImportText(map, good.c_str(), 4), 1);
    EXPECT_TRUE(io::lastTextError().empty());
}

// A name the code page cannot hold would come back as "?" and name another
// subtype (or field) on import: the export is refused and writes nothing.
TEST_F(TextFormatTest, NamesTheCodePageCannotHoldRefuseTheExport) {
    // `named` holds the UTF-8 spelling that the error message must quote.
    const struct {
        const wchar_t *type, *subtype, *field;
        const char* named;
    } cases[] = {
        {L"Réseau", L"Ligne \u6771", L"Nom", "Ligne \xE6\x9D\xB1"},
        {L"\u0141\u00F3d\u017A", L"Rue", L"Nom",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA"},
        {L"Réseau", L"Place", L"Nom \u2192", "Nom \xE2\x86\x92"},
    };
    for (const auto& c : cases) {
        auto [t, s] = makeSubtype(c.type, c.subtype, XGO_KIND_POINT, {{c.field, 1}});
        XGOOBJECT* o = XgoCreatePointObject(map, t, s, 1, 1, nullptr);
        XgoHostSelectObject(map, o, 1);
        const std::string file = path("refus.txt");
        EXPECT_EQ(XgoExportSelectionText(map, file.c_str(), 1, 2), 0) << c.named;
        EXPECT_NE(io::lastTextError().find(c.named), std::string::npos) << io::lastTextError();
        // A refused export must not leave even a partial file.
        EXPECT_FALSE(std::filesystem::exists(file)) << c.named;
        // Deselecting here keeps the next case's export limited to its own object.
        XgoHostSelectObject(map, o, 0);
    }
    // Names the code page holds, accents included, still export.
    auto [t, s] = makeSubtype(L"Réseau", L"Église", XGO_KIND_POINT, {{L"Œuvre", 1}});
    XgoHostSelectObject(map, XgoCreatePointObject(map, t, s, 1, 1, nullptr), 1);
    EXPECT_EQ(XgoExportSelectionText(map, path("ok.txt").c_str(), 1, 2), 1) << io::lastTextError();
}

TEST_F(TextFormatTest, CoordinatesFollowTheUnitOfTheReceivingMap) {
    const std::string file = path("metres.txt");
    write(file, "XGOTEXT\t1\nUNIT\tm\t1\nSUBTYPE\t1\tT\tP\t1\t0\nOBJECT\t1\t1\t12345,-20\nEND\t1\n");
    ASSERT_EQ(XgoImportText(map, file.c_str(), 4), 1) << io::lastTextError();  // map in decimetres
    XGOLOCATION loc{};
    ASSERT_TRUE(XgoGetObjectLocation(map, XgoHostGetObjectAt(map, 1), &loc));
    EXPECT_EQ(int32_t(loc.x1), 12345);  // 1234.5 m = 12345 dm
    EXPECT_EQ(int32_t(loc.y1), -20);
    // The same file, imported again after the map's unit changes, is converted to that unit.
    XgoHostSetMapUnit(map, XgoGetUnitCode("km"));
    ASSERT_EQ(XgoImportText(map, file.c_str(), 4), 1);
    ASSERT_TRUE(XgoGetObjectLocation(map, XgoHostGetObjectAt(map, 2), &loc));
    EXPECT_EQ(int32_t(loc.x1), 1);  // 1.2345 km rounded at precision 0
}

TEST_F(TextFormatTest, WindowsStylePathsGoThroughTheDriveMapping) {
    // The variable maps drive C: to the test directory.
    setenv("ATLAS_DRIVE_C", dir.c_str(), 1);
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_POINT);
    XgoHostSelectObject(map, XgoCreatePointObject(map, t, s, 1, 1, nullptr), 1);
    EXPECT_EQ(XgoExportSelectionText(map, "C:\\Centre.txt", 1, 2), 1) << io::lastTextError();
    EXPECT_TRUE(std::filesystem::exists(dir / "Centre.txt"));
    // A lowercase drive letter and a name in different case still reach Centre.txt.
    EXPECT_EQ(XgoImportText(map, "c:\\CENTRE.TXT", 4), 1) << io::lastTextError();
    unsetenv("ATLAS_DRIVE_C");
    // A null map is refused with 0.
    EXPECT_EQ(XgoExportSelectionText(nullptr, path("x.txt").c_str(), 1, 2), 0);
}

}  // namespace
