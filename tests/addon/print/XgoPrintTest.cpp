/*
 * Tests the XgoPrint wrapper around a layout stored in the map, working on an open copy of it. It
 * sets text blocks, which are cut at an embedded NUL and narrowed to the ANSI code page. It also
 * sets the centre and scale of map blocks, reads a map block's extent, and fills blocks named
 * "%Field%" from the fields of a page object. A filled copy can be saved under a new name. Each
 * wrapper starts again from the stored layout, and a missing layout, map or block makes the calls
 * return false without showing any box.
 */
#include "addon/print/XgoPrint.h"

#include "tests/addon/tiles/TilesFixture.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <string>

namespace {

// Only the block whose name is wrapped in percent signs with a field name between them is filled.
// "%%", the unclosed "%NumPage" and the plain "NumPage" keep their template text.
const char* kLayout = R"(<layout name="Modele_Page" width="210" height="297">
  <text name="NumPage" x="170" y="10" width="30" height="12">modèle</text>
  <text name="%NumPage%" x="10" y="10" width="30" height="12">avant</text>
  <text name="%%" x="10" y="30" width="30" height="12">deux</text>
  <text name="%NumPage" x="10" y="50" width="30" height="12">ouvert</text>
  <text name="%Absent%" x="10" y="70" width="30" height="12">absent</text>
  <map name="CartePage" x="10" y="25" width="190" height="254" scale="25000"/>
</layout>)";

class XgoPrintTest : public TilesFixture {
protected:
    void SetUp() override {
        TilesFixture::SetUp();
        const auto path = folder / "page.xml";
        testsupport::writeFile(path, kLayout);
        ASSERT_NE(XgoHostImportLayout(map, path.c_str(), nullptr), 0);
    }

    static std::string text(const XgoPrint& print, const char* block) {
        XGOBLOCK b = XgoFindLayoutBlock(print.m_layout, block);
        std::string value(std::size_t(XgoBlockPropertySize(print.m_layout, b, kBlockPropertyText)), '\0');
        if (value.empty() ||
            !XgoGetBlockProperty(print.m_layout, b, kBlockPropertyText, long(value.size()), value.data()))
            return "<none>";
        value.pop_back();
        return value;
    }
    // Reads a fixed-size block property into a value-initialised T, so a failed read returns zero
    // after the expectation has reported it.
    template <class T>
    static T property(const XgoPrint& print, const char* block, long property) {
        T value{};
        EXPECT_TRUE(XgoGetBlockProperty(print.m_layout, XgoFindLayoutBlock(print.m_layout, block), property,
                                        sizeof value, &value));
        return value;
    }

    testsupport::TempFolder folder;
};

TEST_F(XgoPrintTest, TextsAreSetCutAtNulAndStartAgainFromTheStoredLayout) {
    {
        XgoPrint print(map, L"Modele_Page");
        ASSERT_TRUE(print.IsValid());
        // An 11-character string with an embedded NUL: only "1010", the part before the NUL,
        // reaches the block.
        EXPECT_TRUE(print.SetBlockText(L"NumPage", std::wstring(L"1010\0cachée", 11)));
        EXPECT_EQ(text(print, "NumPage"), "1010");
        EXPECT_TRUE(print.SetBlockText(L"NumPage", L"Pégase"));  // narrow text in the ANSI code page
        EXPECT_EQ(text(print, "NumPage"), "P\xE9gase");
        EXPECT_FALSE(print.SetBlockText(L"Manquant", L"x"));
        EXPECT_FALSE(print.KeepBlockText(L"NumPage"));
    }
    // The next page opens the stored layout again: nothing of the last page.
    XgoPrint next(map, L"Modele_Page");
    // The stored template text comes back as bytes in the ANSI code page, where \xE8 is è.
    EXPECT_EQ(text(next, "NumPage"), "mod\xE8le");
}

TEST_F(XgoPrintTest, MapBlockCentreScaleAndExtentAtTheirOwnSizesOnly) {
    XgoPrint print(map, L"Modele_Page");
    EXPECT_TRUE(print.SetMapBlockCentre(L"CartePage", 1234, -5678));
    EXPECT_EQ(property<int32_t>(print, "CartePage", kBlockPropertyCentreX), 1234);
    EXPECT_EQ(property<int32_t>(print, "CartePage", kBlockPropertyCentreY), -5678);
    // The scale is given as a ratio, here 1:10000.
    EXPECT_TRUE(print.SetMapBlockScale(L"CartePage", 1.0 / 10000));
    EXPECT_DOUBLE_EQ(property<double>(print, "CartePage", kBlockPropertyScale), 1.0 / 10000);
    BlockExtent extent;
    EXPECT_TRUE(print.GetMapBlockExtent(L"CartePage", extent));
    // The extent holds its minimum before its maximum on both axes.
    EXPECT_LT(extent.e0, extent.e2);
    EXPECT_LT(extent.e1, extent.e3);

    // A text block has no scale or centre: refused, nothing written.
    EXPECT_FALSE(print.SetMapBlockScale(L"NumPage", 0.5));
    EXPECT_FALSE(print.SetMapBlockCentre(L"NumPage", 1, 2));
    // Missing blocks fail quietly.
    EXPECT_FALSE(print.SetMapBlockScale(L"Manquant", 0.5));
    EXPECT_FALSE(print.SetMapBlockCentre(L"Manquant", 1, 2));
    EXPECT_FALSE(print.GetMapBlockExtent(L"Manquant", extent));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(XgoPrintTest, AMissingLayoutOrMapLeavesAnInvalidWrapperThatFailsQuietly) {
    // Takes the wrapper by rvalue so each temporary can be checked in place. FillFieldBlocks
    // returns nothing and is called only to see that it shows no box.
    const auto check = [&](XgoPrint&& print) {
        EXPECT_FALSE(print.IsValid());
        BlockExtent extent;
        EXPECT_FALSE(print.SetBlockText(L"NumPage", L"1"));
        EXPECT_FALSE(print.SetMapBlockCentre(L"CartePage", 1, 2));
        EXPECT_FALSE(print.SetMapBlockScale(L"CartePage", 0.5));
        EXPECT_FALSE(print.GetMapBlockExtent(L"CartePage", extent));
        EXPECT_FALSE(print.SaveAs(L"Copie"));
        EXPECT_FALSE(print.Print());
        print.FillFieldBlocks(map, tile(1, 1, L"1010"));
    };
    check(XgoPrint(map, L"Absente"));
    // A null map also leaves the wrapper invalid.
    check(XgoPrint(nullptr, L"Modele_Page"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(XgoPrintTest, FieldBlocksReceiveThePageFieldsByTheirMapNames) {
    // A page object whose NumPage field reads 1010, as the filled block below shows.
    XGOOBJECT* page = tile(1, 1, L"1010");
    XgoPrint print(map, L"Modele_Page");
    print.FillFieldBlocks(map, page);
    EXPECT_EQ(text(print, "%NumPage%"), "1010");
    EXPECT_EQ(text(print, "%Absent%"), "");  // no such field: emptied
    EXPECT_EQ(text(print, "%%"), "deux");
    EXPECT_EQ(text(print, "%NumPage"), "ouvert");
    EXPECT_EQ(text(print, "NumPage"), "mod\xE8le");

    // Saved under another name, the filled copy is a layout of the map.
    EXPECT_TRUE(print.SaveAs(L"1010 - "));
    XgoPrint saved(map, L"1010 - ");
    ASSERT_TRUE(saved.IsValid());
    EXPECT_EQ(text(saved, "%NumPage%"), "1010");
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
