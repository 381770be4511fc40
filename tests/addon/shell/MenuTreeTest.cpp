// The menu tree the add-on inserts at start-up.
#include "ShellFixture.h"

#include "addon/base/CommandTable.h"
#include "addon/base/Settings.h"
#include "addon/shell/MenuTree.h"

#include <map>

namespace {

// One row of the expected tree, in insertion order.
struct ExpectedItem {
    int id;        // 0 = separator
    int parentId;  // id of the submenu holding it; 0 = the menu bar
    unsigned flags;
};

// Insertion order, with the submenu each item lands in.
const std::vector<ExpectedItem> kTree = {
    {1300, 0, 6},     {1310, 1300, 13}, {1305, 1310, 72}, {1315, 1310, 64}, {1319, 1310, 64}, {1370, 1310, 64},
    {1375, 1310, 64}, {0, 1300, 96},    {1313, 1300, 5},  {1308, 1313, 9},  {1309, 1313, 1},  {0, 1300, 96},
    {1314, 1300, 5},  {1306, 1314, 9},  {1307, 1314, 1},  {0, 1300, 96},    {1340, 1300, 5},  {1341, 1340, 9},
    {1342, 1340, 1},  {0, 1300, 96},    {201, 1300, 5},   {200, 201, 9},    {0, 1300, 96},    {1320, 1300, 5},
    {1325, 1320, 9},  {1326, 1320, 1},  {0, 1300, 96},    {1330, 1300, 5},  {1333, 1330, 9},  {1332, 1330, 1},
    {1331, 1330, 1},  {1334, 1330, 1},  {0, 1300, 96},    {1350, 1300, 5},  {1351, 1350, 9},  {1352, 1350, 1},
    {1353, 1350, 1},  {1354, 1350, 1},  {0, 1300, 96},    {1360, 1300, 1},
};

// Skips the host's own items, leaving only the add-on's insertions in the order they were
// recorded.
std::vector<const xgo::MenuTree::Item*> AddOnItems() {
    std::vector<const xgo::MenuTree::Item*> items;
    for (const auto& item : xgo::Services::current().menus().items())
        if (!item.host) items.push_back(&item);
    return items;
}

// Ids of the entries of a submenu in display order (0 for separators).
std::vector<int> ChildIds(int32_t parent) {
    std::vector<int> ids;
    const auto& menus = xgo::Services::current().menus();
    // Each child handle is looked up again to read its command id; find is assumed to succeed for
    // every child.
    for (int32_t h : menus.children(parent))
        ids.push_back(menus.find(h)->id);
    return ids;
}

}  // namespace

using MenuTreeTest = ShellFixture;

// Items are compared step by step with kTree. Parents are resolved through a handle-to-id map
// filled as the loop goes, so every parent must be inserted before its children.
TEST_F(MenuTreeTest, InsertionsFollowTheTableWithConfiguredCaptions) {
    StartAddOn();
    const auto items = AddOnItems();
    ASSERT_EQ(items.size(), kTree.size());
    ASSERT_EQ(MenuTreeSteps().size(), kTree.size());

    // The menu bar handle maps to id 0, matching parentId 0 in the table.
    std::map<int32_t, int> idOfHandle{{xgo::MenuTree::kMenuBar, 0}};
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = *items[i];
        const ExpectedItem& expected = kTree[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        idOfHandle[item.handle] = item.id;
        EXPECT_EQ(item.id, expected.id);
        // The separator bit is masked out of both sides and checked through item.separator
        // instead.
        EXPECT_EQ(item.flags & ~xgo::MenuTree::kSeparator, expected.flags & ~xgo::MenuTree::kSeparator);
        EXPECT_EQ(item.separator, expected.id == 0);
        if (item.parent == xgo::MenuTree::kMenuBar) {
            EXPECT_EQ(expected.parentId, 0);
        } else {
            // at() throws for a parent handle not seen at an earlier step, which fails the test.
            EXPECT_EQ(idOfHandle.at(item.parent), expected.parentId);
        }
        if (expected.id != 0) {
            EXPECT_EQ(item.caption, GetMenuCaption(expected.id));
            EXPECT_NE(item.caption, kInvalidRegistryText);
        }
    }

    // What the user sees.
    const int32_t atlasMenu = items[0]->handle;
    EXPECT_EQ(ChildIds(atlasMenu),
              (std::vector<int>{1310, 0, 1313, 0, 1314, 0, 1340, 0, 201, 0, 1320, 0, 1330, 0, 1350, 0, 1360}));
    EXPECT_EQ(ChildIds(items[1]->handle), (std::vector<int>{1305, 1315, 1319, 1370, 1375}));
    EXPECT_EQ(ChildIds(items[27]->handle), (std::vector<int>{1333, 1332, 1331, 1334}));
    EXPECT_EQ(ChildIds(items[33]->handle), (std::vector<int>{1351, 1352, 1353, 1354}));
}

// With the Menus key deleted, every non-separator caption becomes the placeholder, yet every item
// is still inserted and command 1375 still answers enabled.
TEST_F(MenuTreeTest, EmptyMenusSectionGivesInvalidRegistryCaptionsAndAFullTree) {
    plat::Registry::current().deleteKey(L"Software\\KV\\OrvalisV47\\Menus");
    StartAddOn();
    const auto items = AddOnItems();
    ASSERT_EQ(items.size(), kTree.size());
    for (const auto* item : items) {
        if (!item->separator) {
            EXPECT_EQ(item->caption, L"<Base de registre invalide>") << item->id;
        }
    }
    // The commands are still available.
    EXPECT_EQ(GeoConceptAdd(38, 1375), 0);
}

// None of these ids has a menu item.
TEST_F(MenuTreeTest, CommandsOutsideTheTreeStillRun) {
    StartAddOn();
    for (int id : {1311, 1312, 1316, 1317, 1321, 1322, 1323, 1324, 1380})
        EXPECT_EQ(xgo::Services::current().menus().findCommand(id), nullptr) << id;
    // The about box opens although no menu item carries 1380.
    user->queue(plat::ui::DialogAction::clickDialog().in(195));
    EXPECT_EQ(GeoConceptAdd(7, 1380), 1);
    EXPECT_TRUE(user->transcriptContains(L"dialog opened 195"));
    EXPECT_FALSE(user->failure().has_value());
}

// An accented caption written to the registry comes back unchanged after passing through the ANSI
// code page.
TEST_F(MenuTreeTest, AccentedCaptionsSurviveTheAnsiCodePage) {
    ShellFixture::SetValue(L"Software\\KV\\OrvalisV47\\Menus", L"mnuAtlas", L"Atlas été");
    StartAddOn();
    EXPECT_EQ(AddOnItems().front()->caption, L"Atlas été");
}
