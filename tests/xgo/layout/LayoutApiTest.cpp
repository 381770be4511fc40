/*
 * Exercises the layout calls of the C API on a session's map. Layouts are imported from XML files
 * written into a temporary folder, numbered, found by exact name and deleted. Each open returns a
 * working copy whose blocks can be walked by position. Block properties are read and written
 * through byte buffers, and each buffer's size must equal the property's own. Layouts also travel
 * with the map document when it is saved and reopened.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/Screen.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "xgo.h"
#include "xgo_host.h"

namespace {

const char* kPage = R"(<layout name="Page_A4" width="210" height="297">
  <text name="NumPage" x="170" y="10" width="30" height="12">modèle</text>
  <text name="%NumPage%" x="10" y="10" width="30" height="12"/>
  <map name="CartePage" x="10" y="25" width="190" height="254" scale="25000"/>
  <line x="10" y="24" width="190" height="0"/>
</layout>)";

class LayoutApiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(map(), nullptr); }
    XGOMAP map() const { return session.map(); }

    // Each import rewrites the same file; a given name replaces the XML's name. Returns the layout
    // number, or 0 when refused.
    long import(const std::string& xml, const char* name = nullptr) {
        const auto path = folder / "layout.xml";
        testsupport::writeFile(path, xml);
        return XgoHostImportLayout(map(), path.c_str(), name);
    }
    // Walks the numbers from the first onward until 0, reading each layout's name.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (long n = XgoGetFirstLayout(map()); n; n = XgoGetNextLayout(map(), n)) {
            char buffer[256] = {};
            EXPECT_GT(XgoGetLayoutName(map(), n, buffer, sizeof buffer), 0);
            out.push_back(buffer);
        }
        return out;
    }
    static std::string text(XGOLAYOUT layout, const char* block) {
        XGOBLOCK b = XgoFindLayoutBlock(layout, block);
        std::string value(std::size_t(XgoBlockPropertySize(layout, b, 10)), '\0');
        if (value.empty() || !XgoGetBlockProperty(layout, b, 10, long(value.size()), value.data())) return "<none>";
        value.pop_back();
        return value;
    }
    static bool setText(XGOLAYOUT layout, const char* block, const char* value) {
        // The text is written together with its NUL, the form the size check accepts.
        return XgoSetBlockProperty(layout, XgoFindLayoutBlock(layout, block), 10, long(std::strlen(value) + 1), value);
    }

    testsupport::ScopedSession session;
    testsupport::TempFolder folder;
};

TEST_F(LayoutApiTest, ImportedLayoutsAreNumberedFoundAndDeleted) {
    EXPECT_EQ(XgoGetFirstLayout(map()), 0);
    const long a = import(kPage), b = import(kPage, "Legende_A4"), c = import(kPage, "TA_A4");
    EXPECT_EQ(names(), (std::vector<std::string>{"Page_A4", "Legende_A4", "TA_A4"}));
    EXPECT_EQ(XgoFindLayout(map(), "Legende_A4"), b);
    // Lookup is case-sensitive.
    EXPECT_EQ(XgoFindLayout(map(), "legende_a4"), 0);
    EXPECT_EQ(import(kPage, "Legende_A4"), b) << "same name replaces, keeps the number";
    EXPECT_TRUE(XgoDeleteLayout(map(), b));
    EXPECT_FALSE(XgoDeleteLayout(map(), b));
    // With b deleted, the layout after a is c.
    EXPECT_EQ(XgoGetNextLayout(map(), a), c);
    EXPECT_EQ(XgoOpenLayout(map(), "Legende_A4"), nullptr);
    EXPECT_GT(import(kPage, "Neuve"), c) << "numbers are not reused";
    char small[4] = {};
    // Returns 7, the full length of Page_A4, while the 4-byte buffer holds 3 characters and the
    // NUL.
    EXPECT_EQ(XgoGetLayoutName(map(), a, small, sizeof small), 7);  // full length, cut text
    EXPECT_STREQ(small, "Pag");

    // Truncated XML is refused with 0, and an error text is left to read.
    EXPECT_EQ(import("<layout"), 0);
    char why[512] = {};
    XgoHostGetLayoutError(why, sizeof why);
    EXPECT_NE(std::string(why).find("invalide"), std::string::npos);
    EXPECT_EQ(import(kPage, "Œuvre ☃"), 0) << "a name the code page cannot hold";
}

TEST_F(LayoutApiTest, OpenGivesAWorkingCopyUntilSavedUnderAName) {
    import(kPage);
    XGOLAYOUT first = XgoOpenLayout(map(), "Page_A4");
    ASSERT_NE(first, nullptr);
    // The text comes back in the ANSI code page rather than as the XML wrote it.
    EXPECT_EQ(text(first, "NumPage"), "mod\xE8le");
    ASSERT_TRUE(setText(first, "NumPage", "0101A"));
    EXPECT_EQ(text(first, "NumPage"), "0101A");

    // Opening again starts from the stored layout, not from the last page's text.
    XGOLAYOUT second = XgoOpenLayout(map(), "Page_A4");
    EXPECT_EQ(text(second, "NumPage"), "mod\xE8le");
    EXPECT_EQ(text(first, "NumPage"), "0101A") << "earlier copies stay usable";

    // Saving the edited copy under a new name stores it as a separate layout and leaves Page_A4 as
    // it was.
    ASSERT_TRUE(XgoSaveLayoutAs(first, "0101A - "));
    EXPECT_EQ(text(XgoOpenLayout(map(), "0101A - "), "NumPage"), "0101A");
    EXPECT_EQ(text(XgoOpenLayout(map(), "Page_A4"), "NumPage"), "mod\xE8le");
    EXPECT_FALSE(XgoSaveLayoutAs(first, ""));

    // A bounded number of copies: the oldest handles fail cleanly.
    for (int i = 0; i < 64; ++i)
        XgoOpenLayout(map(), "Page_A4");
    // After 64 more openings the first copy has been dropped, so its handle gives -1, null and
    // false.
    EXPECT_EQ(XgoLayoutBlockCount(first), -1);
    EXPECT_EQ(XgoFindLayoutBlock(first, "NumPage"), nullptr);
    EXPECT_FALSE(XgoSaveLayoutAs(first, "x"));
}

TEST_F(LayoutApiTest, BlocksAreWalkedByPositionWithKindAndName) {
    import(kPage);
    XGOLAYOUT l = XgoOpenLayout(map(), "Page_A4");
    ASSERT_EQ(XgoLayoutBlockCount(l), 4);
    EXPECT_EQ(XgoLayoutBlockAt(l, 0), nullptr);
    // Positions run from 1 to 4, so 0 and 5 are out of range.
    EXPECT_EQ(XgoLayoutBlockAt(l, 5), nullptr);
    std::vector<std::pair<long, std::string>> seen;
    for (long i = 1; i <= 4; ++i) {
        XGOBLOCK b = XgoLayoutBlockAt(l, i);
        // The first call, with no buffer, gives the length; the name is then read into a buffer
        // one byte longer for the NUL.
        const long n = XgoLayoutBlockName(l, b, nullptr, 0);
        std::string name(std::size_t(n) + 1, '\0');
        XgoLayoutBlockName(l, b, name.data(), n + 1);
        name.resize(std::size_t(n));
        seen.emplace_back(XgoLayoutBlockKind(l, b), name);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<long, std::string>>{
                        {101, "NumPage"}, {101, "%NumPage%"}, {102, "CartePage"}, {105, ""}}));
}

TEST_F(LayoutApiTest, PropertiesRefuseEverySizeButTheirOwn) {
    import(kPage);
    XGOLAYOUT l = XgoOpenLayout(map(), "Page_A4");
    XGOBLOCK label = XgoFindLayoutBlock(l, "NumPage"), carte = XgoFindLayoutBlock(l, "CartePage");
    double scale = 0;
    std::int32_t centre = 0, extent[4] = {};
    char buffer[32] = {};
    EXPECT_EQ(XgoBlockPropertySize(l, label, 10), 7);  // "mod\xE8le" in the ANSI code page, and the NUL
    // The scale takes 8 bytes, a double; the centre 4; and the extent 16, four int32 values.
    EXPECT_EQ(XgoBlockPropertySize(l, carte, 18), 8);
    EXPECT_EQ(XgoBlockPropertySize(l, carte, 25), 4);
    EXPECT_EQ(XgoBlockPropertySize(l, carte, 29), 16);
    // A property that a block lacks has size 0.
    EXPECT_EQ(XgoBlockPropertySize(l, label, 18), 0);
    EXPECT_EQ(XgoBlockPropertySize(l, carte, 10), 0);

    struct Case {
        const char* what;
        int result;
        int expected;
    };
    const double half = 0.5, bad = -1.0;
    const std::int64_t wide = 5;
    // Every call runs in order while the array is built, so the two accepted writes at the end
    // come after all the refusals.
    const Case cases[] = {
        {"text read, buffer larger", XgoGetBlockProperty(l, label, 10, 32, buffer), 0},
        {"text read, buffer smaller", XgoGetBlockProperty(l, label, 10, 3, buffer), 0},
        {"text write, NUL inside", XgoSetBlockProperty(l, label, 10, 4, "ab\0c"), 0},
        {"text write, no NUL at the end", XgoSetBlockProperty(l, label, 10, 2, "abc"), 0},
        {"text write on a map block", XgoSetBlockProperty(l, carte, 10, 2, "a"), 0},
        {"scale read as float", XgoGetBlockProperty(l, carte, 18, 4, &scale), 0},
        {"scale written as 4 bytes", XgoSetBlockProperty(l, carte, 18, 4, &half), 0},
        {"scale not positive", XgoSetBlockProperty(l, carte, 18, 8, &bad), 0},
        {"centre written as 8 bytes", XgoSetBlockProperty(l, carte, 25, 8, &wide), 0},
        {"centre read as 8 bytes", XgoGetBlockProperty(l, carte, 26, 8, buffer), 0},
        {"extent read short", XgoGetBlockProperty(l, carte, 29, 8, extent), 0},
        {"extent is read only", XgoSetBlockProperty(l, carte, 29, 16, extent), 0},
        {"unknown property", XgoGetBlockProperty(l, carte, 11, 8, buffer), 0},
        {"scale at its size", XgoSetBlockProperty(l, carte, 18, 8, &half), 1},
        {"centre at its size", XgoSetBlockProperty(l, carte, 26, 4, &wide), 1},  // little-endian low half
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    ASSERT_TRUE(XgoGetBlockProperty(l, carte, 18, 8, &scale));
    // The accepted 8-byte write of 0.5 is what reads back.
    EXPECT_EQ(scale, 0.5);
    ASSERT_TRUE(XgoGetBlockProperty(l, carte, 26, 4, &centre));
    EXPECT_EQ(centre, 5);
    EXPECT_EQ(text(l, "NumPage"), "mod\xE8le") << "refused writes change nothing";
}

TEST_F(LayoutApiTest, ExtentIsTheFrameInScreenPixels) {
    import(kPage);
    plat::setScreenMetricsOverride({1000, 2000, 500, 500});  // 2 px/mm across, 4 down
    XGOLAYOUT l = XgoOpenLayout(map(), "Page_A4");
    XGOBLOCK carte = XgoFindLayoutBlock(l, "CartePage");
    std::int32_t e[4] = {};
    EXPECT_TRUE(XgoRefreshLayout(l, 1, 1));
    ASSERT_TRUE(XgoGetBlockProperty(l, carte, 29, 16, e));
    plat::clearScreenMetricsOverride();
    // The map frame at x 10, y 25, 190 by 254 mm gives 10×2 = 20, 25×4 = 100, (10+190)×2 = 400 and
    // (25+254)×4 = 1116.
    EXPECT_EQ(std::vector<std::int32_t>(e, e + 4), (std::vector<std::int32_t>{20, 100, 400, 1116}));
}

TEST_F(LayoutApiTest, LayoutsTravelWithTheMapDocument) {
    import(kPage);
    const long legend = import(kPage, "Legende_A4");
    import(kPage, "Temporaire");
    // Temporaire is deleted before saving, so it must not come back after the reopen.
    XgoDeleteLayout(map(), XgoFindLayout(map(), "Temporaire"));
    XGOLAYOUT l = XgoOpenLayout(map(), "Legende_A4");
    setText(l, "NumPage", "L\xE9gende ;\n2 lignes");
    // Saving under its own name replaces the stored Legende_A4 with the edited two-line text.
    XgoSaveLayoutAs(l, "Legende_A4");
    const long last = import(kPage, "Dernière");

    const std::string path = (folder / "carte.gpkg").string();
    ASSERT_TRUE(XgoHostSaveDocument(map(), path.c_str()));
    XGOMAP reopened = XgoHostOpenDocument(path.c_str());
    ASSERT_NE(reopened, nullptr);
    std::vector<std::pair<long, std::string>> layouts;
    for (long n = XgoGetFirstLayout(reopened); n; n = XgoGetNextLayout(reopened, n)) {
        char name[64] = {};
        XgoGetLayoutName(reopened, n, name, sizeof name);
        layouts.emplace_back(n, name);
    }
    // Numbers come back as they were, gaps included, and names come back in the code page.
    EXPECT_EQ(layouts, (std::vector<std::pair<long, std::string>>{
                           {1, "Page_A4"}, {legend, "Legende_A4"}, {last, "Derni\xE8re"}}));
    EXPECT_EQ(text(XgoOpenLayout(reopened, "Legende_A4"), "NumPage"), "L\xE9gende ;\n2 lignes");
    EXPECT_GT(import(kPage, "Autre"), last) << "numbering goes on after the kept numbers";
}

}  // namespace
