// Display tabs of an atlas and the ".atla" appearance files (commands 1322,
// 1323, 1325, 1326).
#include "addon/print/DisplayTabs.h"
#include "tests/addon/print/PrintFixture.h"
#include "xgo/session/DisplayState.h"

using namespace plat::ui;

namespace {

TEST(AppearanceLine, OddLinesAreReadAsTheHostWroteThem) {
    struct Case {
        const char* line;
        AppearanceRecord expected;
    };
    const Case cases[] = {
        {"Voirie|Rues|0|1|0|255|-16777216|65280|2|3|65535\r\n",
         {"Voirie", "Rues", 0, 1, 0, 255, -16777216, 65280, 2, 3, 65535}},
        // A "|" inside a subtype name shifts every following field.
        {"Voirie|Rues|bis|1|1|0|255|0|0|2|3|4", {"Voirie", "Rues", 0, 1, 1, 0, 255, 0, 0, 2, 3}},
        // An empty name: the next token is taken as the subtype name.
        {"Voirie||2|1|0|7|8|9|1|2|3", {"Voirie", "2", 1, 0, 7, 8, 9, 1, 2, 3, 0}},
        // Decimal prefixes, 0 without digits, 32-bit saturation, widths on 16 bits.
        {"T|S| 12abc|x|-3|99999999999|-99999999999|+5|0|70000|-1",
         {"T", "S", 12, 0, -3, 2147483647, -2147483647 - 1, 5, 0, 4464, 65535}},
        {"T", {"T", "", 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"|||", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAppearanceLine(c.line), c.expected) << c.line;
    const AppearanceRecord r{"Réseau", "Canaux", 3, 1, 0, -1, 16777215, 0, 7, 0, 65535};
    EXPECT_EQ(FormatAppearanceLine(r), "Réseau|Canaux|3|1|0|-1|16777215|0|7|0|65535\r\n");
    EXPECT_EQ(ParseAppearanceLine(FormatAppearanceLine(r)), r);
}

// Each subtype's style comes from its last line alone: the lines applied
// are one a subtype, not one a line of the file.
TEST(AppearanceLine, OnlyTheLastRecordOfEachSubtypeIsApplied) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<size_t> applied;
    };
    const std::vector<std::string> many(2000, "Voirie|Rues|0|1|1|255|0|0|1|9|9");
    std::vector<std::string> interleaved;
    for (int i = 0; i < 1000; ++i) {
        interleaved.push_back("Voirie|Rues|0|1|1|" + std::to_string(i) + "|0|0|1|9|9");
        interleaved.push_back("Quartiers|Ilots|1|1|1|" + std::to_string(i) + "|0|0|1|9|9");
    }
    const Case cases[] = {
        {{}, {}},
        {many, {1999}},
        {interleaved, {1998, 1999}},
        // Unknown subtypes are left out; the order of the file is kept.
        {{"Quartiers|Ilots|0", "Inconnu|Rien|1", "Voirie|Rues|2", "Quartiers|Ilots|3"}, {2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<AppearanceRecord> records;
        for (const std::string& line : c.lines)
            records.push_back(ParseAppearanceLine(line));
        const auto subtypeOf = [](const AppearanceRecord& r) {
            return r.typeName == "Voirie" ? 1L : r.typeName == "Quartiers" ? 2L : 0L;
        };
        EXPECT_EQ(LastRecordOfEachSubtype(records, subtypeOf), c.applied) << c.lines.size();
    }
}

class DisplayTabsTest : public PrintFixture {
protected:
    void SetUp() override {
        PrintFixture::SetUp();
        streets = testsupport::createSubtype(map, L"Voirie", L"Rues", XGO_KIND_LINE);
        testsupport::createSubtype(map, L"Voirie", L"Arbres", XGO_KIND_POINT);
        districts = testsupport::createSubtype(map, L"Quartiers", L"Ilots", XGO_KIND_SURFACE);
    }
    void setStyle(std::pair<short, short> sub, long view, int32_t c1, int32_t pattern, uint16_t w1) {
        XGOSTYLE s = XgoGetSubtypeStyle(map, view, sub.first, sub.second);
        ASSERT_NE(s, nullptr);
        XgoSetStyleColor1(s, c1);
        XgoSetStylePattern(s, pattern);
        XgoSetStyleWidth1(s, w1);
        for (long level = 1; level <= 12; ++level)
            XgoApplyStyleToLevel(map, s, sub.first, sub.second, level);
    }
    std::vector<std::string> lines(const std::filesystem::path& path) const {
        std::vector<std::string> out;
        const std::string bytes = testsupport::readFile(path);
        for (size_t start = 0; start < bytes.size();) {
            const size_t end = bytes.find("\r\n", start);
            out.push_back(bytes.substr(start, end - start));
            start = end == std::string::npos ? bytes.size() : end + 2;
        }
        return out;
    }
    std::pair<short, short> streets, districts;
};

// Export writes the line and surface subtypes of every type in host order;
// import puts styles and visibility back.
TEST_F(DisplayTabsTest, AppearanceFileRoundTrip) {
    setStyle(streets, XgoGetCurrentView(map), 255, 1, 7);
    setStyle(districts, XgoGetCurrentView(map), 65280, 2, 3);
    XgoSetSubtypeVisible(map, districts.first, districts.second, 0);
    const auto path = folder / "apparence.atla";
    user.answerFile(path.wstring());
    user.answerMessageBox(IDNO, L"Voulez-vous enregistrer l'apparence ?", L"ATLAS");
    ExportDisplayCommand();
    ASSERT_FALSE(user.failure());
    const auto written = lines(path);
    ASSERT_GE(written.size(), 2u);
    // The atlas's own subtypes come first (its type was created first).
    XGOSTYLE current = XgoGetSubtypeStyle(map, XgoGetCurrentView(map), streets.first, streets.second);
    const std::string rest = std::to_string(XgoGetStyleColor2(current)) + "|" +
                             std::to_string(XgoGetStyleColor3(current)) + "|1|7|" +
                             std::to_string(XgoGetStyleWidth2(current));
    EXPECT_EQ(written[written.size() - 2], "Voirie|Rues|" + std::to_string(written.size() - 2) + "|1|1|255|" + rest);
    EXPECT_EQ(written.back().rfind("Quartiers|Ilots|", 0), 0u);
    for (const std::string& line : written)
        EXPECT_EQ(line.find("Arbres"), std::string::npos);

    setStyle(streets, 1, 0, 0, 1);
    XgoSetSubtypeVisible(map, districts.first, districts.second, 1);
    user.answerFile(path.wstring());
    ImportDisplayCommand();
    ASSERT_FALSE(user.failure());
    XGOSTYLE s = XgoGetSubtypeStyle(map, 1, streets.first, streets.second);
    EXPECT_EQ(XgoGetStyleColor1(s), 255);
    EXPECT_EQ(XgoGetStylePattern(s), 1);
    EXPECT_EQ(XgoGetStyleWidth1(s), 7);
    EXPECT_EQ(XgoGetSubtypeVisible(map, districts.first, districts.second), 0);
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{L"Voulez-vous enregistrer l'apparence ?"});
}

// The second visibility value wins; unknown subtypes and point subtypes get
// no style, and a line of them does not stop the file.
TEST_F(DisplayTabsTest, ImportAppliesTheSecondVisibilityAndSkipsWhatItCannotStyle) {
    const auto path = folder / "odd.atla";
    testsupport::writeFile(path,
                           "Voirie|Arbres|0|1|1|255|0|0|1|9|9\r\n"
                           "Inconnu|Rien|1|1|1|255|0|0|1|9|9\r\n"
                           "\r\n"
                           "Voirie|Rues|2|1|0|123|0|0|1|4|4\r\n");
    user.answerFile(path.wstring());
    ImportDisplayCommand();
    EXPECT_EQ(XgoGetSubtypeVisible(map, streets.first, streets.second), 0);
    EXPECT_EQ(XgoGetStyleColor1(XgoGetSubtypeStyle(map, 1, streets.first, streets.second)), 123);
    EXPECT_TRUE(boxTexts().empty());
}

// A file repeating its lines gives the map its last line of each subtype,
// on the subtype's style and on each of its objects.
TEST_F(DisplayTabsTest, RepeatedLinesLeaveTheLastStyleOfEachSubtype) {
    const int32_t move[] = {100, 0};
    XGOOBJECT* street = XgoCreateObject(map, streets.first, streets.second, 0, 0, 1, move);
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "Voirie|Rues|0|1|1|" + std::to_string(1000 + i) + "|0|0|1|9|9\r\nQuartiers|Ilots|1|1|0|" +
                 std::to_string(i) + "|0|0|2|3|3\r\n";
    const auto path = folder / "repete.atla";
    testsupport::writeFile(path, bytes);
    user.answerFile(path.wstring());
    ImportDisplayCommand();
    ASSERT_FALSE(user.failure());
    EXPECT_EQ(XgoGetStyleColor1(XgoGetSubtypeStyle(map, 1, streets.first, streets.second)), 1299);
    EXPECT_EQ(XgoGetStyleColor1(XgoGetSubtypeStyle(map, 1, districts.first, districts.second)), 299);
    EXPECT_EQ(XgoGetSubtypeVisible(map, districts.first, districts.second), 0);
    auto* display = xgo::Services::current().display(map);
    ASSERT_NE(display, nullptr);
    const auto& perObject = display->objectStyles();
    const auto own = perObject.find(street);
    ASSERT_NE(own, perObject.end());
    EXPECT_EQ(own->second.colour1, 1299);
    EXPECT_TRUE(boxTexts().empty());
}

// Without an active atlas the export touches no file, and the import stops.
TEST_F(DisplayTabsTest, WithoutActiveAtlasNothingIsWrittenOrRead) {
    const auto path = folder / "garde.atla";
    testsupport::writeFile(path, "Voirie|Rues|0|1|1|1|1|1|1|1|1\r\n");
    ClearActiveAtlasRecord();
    user.answerFile(path.wstring());
    EXPECT_FALSE(ExportDisplay());
    EXPECT_EQ(testsupport::readFile(path), "Voirie|Rues|0|1|1|1|1|1|1|1|1\r\n");
    user.clearQueue();
    user.answerMessageBox(IDOK, std::wstring(L"Problème sur l'atlas courant.") + kAbortSentence);
    ImportDisplayCommand();
    EXPECT_FALSE(user.failure());
    EXPECT_EQ(boxTexts().size(), 1u);
}

TEST_F(DisplayTabsTest, StoringTheAssemblyTableTabTwiceKeepsTheLastState) {
    const std::string page = "Pages Nord", ta = "Tableau d'assemblage Nord";
    for (int visible : {0, 1}) {
        XgoSetSubtypeVisible(map, streets.first, streets.second, visible);
        user.answerMessageBox(
            IDOK, L"La visibilité courante a été enregistrée dans l'onglet Tableau d'assemblage Nord.", L"ATLAS");
        SaveTADisplayCommand();
        ASSERT_FALSE(user.failure());
    }
    EXPECT_EQ(boxTexts().size(), 2u);
    EXPECT_NE(XgoFindTab(map, page.c_str()), 0);
    XgoSetSubtypeVisible(map, streets.first, streets.second, 0);
    XgoSelectTab(map, XgoFindTab(map, ta.c_str()));
    EXPECT_EQ(XgoGetSubtypeVisible(map, streets.first, streets.second), 1);

    // 1322 makes both tabs current in turn: the assembly table's stays.
    XgoSetSubtypeVisible(map, streets.first, streets.second, 0);
    NewDisplayCommand();
    EXPECT_EQ(XgoGetSubtypeVisible(map, streets.first, streets.second), 1);
}

}  // namespace
