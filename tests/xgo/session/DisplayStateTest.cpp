#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "SessionFixture.h"

namespace {

using xgo::Style;

class DisplayStateTest : public SessionTest {
protected:
    xgo::MapDisplay& display() { return *services().display(map); }
};

TEST_F(DisplayStateTest, StylesPerViewAndLevel) {
    const short pages = subtype(L"Pages");
    const short t = typeT();
    ASSERT_EQ(XgoGetCurrentView(map), 1);

    // The add-on's default appearance: set the subtype's style, apply it to levels 1-12.
    XGOSTYLE style = XgoGetSubtypeStyle(map, XgoGetCurrentView(map), t, pages);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(XgoGetSubtypeStyle(map, 1, t, pages), style);  // one style per subtype and view
    XgoSetStyleColor1(style, 255);
    XgoSetStyleColor2(style, 0x00FF00);
    XgoSetStyleColor3(style, -1);
    XgoSetStylePattern(style, 5);
    XgoSetStyleWidth1(style, 65535);
    XgoSetStyleWidth2(style, 3);
    for (long level = 1; level <= 12; ++level)
        EXPECT_TRUE(XgoApplyStyleToLevel(map, style, t, pages, level));
    EXPECT_FALSE(XgoApplyStyleToLevel(map, style, t, pages, 13));
    EXPECT_FALSE(XgoApplyStyleToLevel(map, style, t, pages, 0));

    // Then level 4 alone gets another colour.
    XgoSetStyleColor1(style, 42);
    ASSERT_TRUE(XgoApplyStyleToLevel(map, style, t, pages, 4));
    const Style level3 = display().effectiveStyle(1, {t, pages}, 3);
    const Style level4 = display().effectiveStyle(1, {t, pages}, 4);
    EXPECT_EQ(level3.colour1, 255);
    EXPECT_EQ(level3.colour3, -1);
    EXPECT_EQ(level3.width1, 65535);
    EXPECT_EQ(level4.colour1, 42);
    EXPECT_EQ(level4.pattern, 5);
    // What the style handle reads is the subtype's style in that view.
    EXPECT_EQ(XgoGetStyleColor1(style), 42);
    EXPECT_EQ(XgoGetStyleWidth1(style), 65535);

    // Another view starts from view 1's style and then lives its own life.
    ASSERT_TRUE(display().setCurrentView(2));
    XGOSTYLE style2 = XgoGetSubtypeStyle(map, 2, t, pages);
    ASSERT_NE(style2, nullptr);
    EXPECT_NE(style2, style);
    EXPECT_EQ(XgoGetStyleColor2(style2), 0x00FF00);
    XgoSetStyleColor2(style2, 7);
    EXPECT_EQ(XgoGetStyleColor2(style), 0x00FF00);
    EXPECT_EQ(XgoGetSubtypeStyle(map, 3, t, pages), nullptr);  // no such view
    EXPECT_EQ(XgoGetSubtypeStyle(map, 1, t, 99), nullptr);     // no such subtype

    // An object may carry its own style.
    const int32_t moves[] = {10, 0, 0, 10};
    XGOOBJECT* page = XgoCreateObject(map, t, pages, 0, 0, 2, moves);
    XGOOBJECT* plain = XgoCreateObject(map, t, pages, 20, 0, 2, moves);
    ASSERT_TRUE(XgoApplyStyleToObject(map, page, style2));
    EXPECT_EQ(display().objectStyle(page)->colour2, 7);
    EXPECT_EQ(display().drawStyle(1, page, 3).colour2, 7);
    EXPECT_EQ(display().drawStyle(1, plain, 4).colour1, 42);
    EXPECT_TRUE(display().objectShown(plain));
    XgoSetObjectVisible(map, plain, 0);
    EXPECT_FALSE(display().objectShown(plain));
    XgoDeleteObject(map, page);
    EXPECT_FALSE(display().objectStyle(page).has_value());
    EXPECT_FALSE(XgoApplyStyleToObject(map, page, style2));

    // Bad handles answer the failure values.
    const int bogus = 0;
    EXPECT_EQ(XgoGetStyleColor1(reinterpret_cast<XGOSTYLE>(const_cast<int*>(&bogus))), 0);
    EXPECT_FALSE(XgoSetStyleWidth2(nullptr, 1));
    XGOMAP other = XgoHostNewMap("other");
    EXPECT_FALSE(XgoApplyStyleToLevel(other, style, t, pages, 1));
}

TEST_F(DisplayStateTest, TabsStoreAndRestoreVisibility) {
    const short a = subtype(L"A"), b = subtype(L"B"), c = subtype(L"C");
    const short t = typeT();
    const long pageTab = XgoCreateTab(map, "Page_Nord", 1);
    const long taTab = XgoCreateTab(map, "TA_Nord", 1);
    ASSERT_GT(pageTab, 0);
    ASSERT_GT(taTab, pageTab);
    EXPECT_EQ(XgoCreateTab(map, "Page_Nord", 1), 0);  // names are unique
    EXPECT_EQ(XgoFindTab(map, "Page_Nord"), pageTab);
    EXPECT_EQ(XgoFindTab(map, "nope"), 0);

    // Page tab: A and B shown, C hidden. TA tab: only C.
    XgoSetSubtypeVisible(map, t, c, 0);
    ASSERT_TRUE(XgoStoreTab(map, pageTab));
    XgoSetSubtypeVisible(map, t, a, 0);
    XgoSetSubtypeVisible(map, t, b, 0);
    XgoSetSubtypeVisible(map, t, c, 1);
    ASSERT_TRUE(XgoStoreTab(map, taTab));

    const short d = subtype(L"D");  // made after both tabs were stored
    XgoSetSubtypeVisible(map, t, d, 0);
    ASSERT_TRUE(XgoSelectTab(map, pageTab));
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, a), 1);
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, b), 1);
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, c), 0);
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, d), 0);  // untouched
    ASSERT_TRUE(XgoSelectTab(map, taTab));
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, a), 0);
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, c), 1);
    EXPECT_EQ(display().currentTab(), taTab);

    // Tab 0 (a name not found) is accepted and changes nothing.
    EXPECT_TRUE(XgoSelectTab(map, XgoFindTab(map, "absent")));
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, c), 1);

    // Deleting keeps the other numbers.
    EXPECT_TRUE(XgoDeleteTab(map, pageTab));
    EXPECT_FALSE(XgoDeleteTab(map, pageTab));
    EXPECT_FALSE(XgoSelectTab(map, pageTab));
    EXPECT_EQ(XgoFindTab(map, "TA_Nord"), taTab);
    EXPECT_TRUE(XgoRefreshTabs(map));
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, 99), -1);
    EXPECT_FALSE(XgoSetSubtypeVisible(map, t, 99, 1));
}

// Restored tab numbers come from documents: the largest one left room for
// the next tab, anything beyond is refused instead of overflowing.
TEST_F(DisplayStateTest, RestoredTabNumbersStayInRange) {
    xgo::DisplayTab saved;
    saved.name = "Loin";
    for (long number : {0L, -1L, xgo::kMaxTabNumber + 1, LONG_MAX}) {
        saved.number = number;
        EXPECT_FALSE(display().restoreTab(saved)) << number;
    }
    saved.number = xgo::kMaxTabNumber;
    ASSERT_TRUE(display().restoreTab(saved));
    EXPECT_EQ(XgoCreateTab(map, "Suivant", 1), 0);  // numbers exhausted: refused, not wrapped
    EXPECT_EQ(display().tabs().size(), 1u);
}

// The add-on's label layer sequence: create, field, own type/subtype, their
// names, naming, release; then found by name with 16.
XGOLAYER makeLabelLayer(XGOMAP map, short t, short st, const char* field, const char* name) {
    XGOLAYER layer = XgoCreateVirtualLayer(map, t, st, t, 16);
    if (!layer) return nullptr;
    const int32_t fieldNo = static_cast<int32_t>(XgoGetFieldNo(map, t, st, field));
    if (!XgoSetLayerProperty(layer, 100, 4, &fieldNo)) return nullptr;
    short lt = 0, lst = 0;
    if (!XgoGetLayerTypeSubtype(layer, &lt, &lst)) return nullptr;
    char typeName[128] = {}, subtypeName[128] = {};
    XgoGetTypeName(map, lt, typeName, sizeof typeName);
    XgoGetSubtypeName(map, lt, lst, subtypeName, sizeof subtypeName);
    if (!XgoNameVirtualLayer(map, typeName, subtypeName, name)) return nullptr;
    XgoReleaseLayer(layer);
    return layer;
}

TEST_F(DisplayStateTest, LabelLayersAreFoundByNameAndFollowTheirSubtype) {
    // Seven subtypes of an atlas, one field on D.
    const wchar_t* names[] = {L"P_Nord", L"D_Nord", L"B_Nord", L"C_Nord", L"GD_Nord", L"BGD_Nord", L"CGD_Nord"};
    for (const wchar_t* n : names)
        ASSERT_NE(subtype(n), 0);
    const short t = typeT();
    const short d = XgoGetSubtypeNo(map, "T", "D_Nord");
    SchemaRecord field{};
    field.typeName = L"T";
    field.subtypeName = L"D_Nord";
    field.fieldName = L"NumPage";
    field.code = XGO_FIELD_CHARACTER;
    ASSERT_TRUE(XgoCreateSchema(map, 1, &field));
    const int32_t fieldNo = field.fieldNo;  // the record is packed: copy before binding

    XGOLAYER layer = makeLabelLayer(map, t, d, "NumPage", "NoPage_Nord");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(XgoFindVirtualLayer(map, "NoPage_Nord", 16), layer);
    EXPECT_EQ(XgoFindVirtualLayer(map, "NoPage_Sud", 16), nullptr);
    EXPECT_EQ(XgoFindVirtualLayer(map, "NoPage_Nord", 0), nullptr);

    // The layer's own subtype is not listed: the type still has seven subtypes.
    int count = 0;
    for (short s = XgoGetFirstSubtype(map, t); s; s = XgoGetNextSubtype(map, t, s))
        ++count;
    EXPECT_EQ(count, 7);

    // Its visibility is its own.
    short lt = 0, lst = 0;
    ASSERT_TRUE(XgoGetLayerTypeSubtype(layer, &lt, &lst));
    EXPECT_NE(lst, d);
    const xgo::LabelLayer& l = *display().findLayer("NoPage_Nord");
    EXPECT_EQ(l.field, fieldNo);
    EXPECT_TRUE(display().layerShown(l));
    ASSERT_TRUE(XgoSetSubtypeVisible(map, lt, lst, 0));
    EXPECT_EQ(XgoGetSubtypeVisible(map, t, d), 1);
    EXPECT_FALSE(display().layerShown(l));

    // Bad properties and fields are refused.
    const int32_t noField = 77;
    EXPECT_FALSE(XgoSetLayerProperty(layer, 100, 4, &noField));
    EXPECT_FALSE(XgoSetLayerProperty(layer, 102, 4, &fieldNo));
    // 101, the labels' height in tenths of a millimetre: up to 1 m.
    for (int32_t height : {-1, 1001})
        EXPECT_FALSE(XgoSetLayerProperty(layer, 101, 4, &height)) << height;
    const int32_t height = 60;
    EXPECT_TRUE(XgoSetLayerProperty(layer, 101, 4, &height));
    EXPECT_EQ(l.height, 60);
    EXPECT_FALSE(XgoSetLayerProperty(layer, 100, 2, &fieldNo));
    EXPECT_FALSE(XgoCreateVirtualLayer(map, t, 99, t, 16));

    // Making the structure again replaces the layer of that name.
    XGOLAYER again = makeLabelLayer(map, t, d, "NumPage", "NoPage_Nord");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(XgoFindVirtualLayer(map, "NoPage_Nord", 16), again);
    EXPECT_EQ(display().layers().size(), 1u);
    // A name held on another subtype cannot be taken.
    const short b = XgoGetSubtypeNo(map, "T", "B_Nord");
    EXPECT_EQ(makeLabelLayer(map, t, b, "X", "NoPage_Nord"), nullptr);

    // Deleting the subtype takes its layer along; deleting the type takes the rest.
    SchemaDeletionRecord del{t, d, 0};
    ASSERT_TRUE(XgoDeleteSchema(map, 1, &del));
    EXPECT_EQ(XgoFindVirtualLayer(map, "NoPage_Nord", 16), nullptr);
    EXPECT_FALSE(XgoGetLayerTypeSubtype(again, &lt, &lst));
}

}  // namespace
