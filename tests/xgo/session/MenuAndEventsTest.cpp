/*
 * Exercises the session's add-on services with in-process callbacks. It covers registering and
 * starting add-ons, building their menu tree from XgoAddMenuItem calls made during the load event,
 * routing menu-state and command events back to the add-on that owns the item, and sending events
 * by add-on name. Three callbacks act as add-ons and append what they receive to g_received, which
 * SetUp clears so each test reads only its own traffic. Results are checked both through the C++
 * MenuTree and through the XgoHost C calls a host application would use. Each test registers its
 * add-ons before starting them, since these add-ons insert their menu items only while handling
 * event 4.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "SessionFixture.h"

namespace {

using xgo::MenuTree;

// What the two test add-ons received, in order.
std::vector<std::string> g_received;
int g_instance;  // stands for the add-on's module handle

// Inserts a menu tree the way the atlas add-on does at load: each row is
// (id, anchor, flags) where the anchor is 99, 'A' (first item), 'S' (the
// separator just before), 'P' (previous item) or '2' (second item).
long AtlasLikeAddOn(long event, long param) {
    // Every event is logged, the load event and menu-state queries included, so tests can check
    // both order and routing.
    g_received.push_back("atlas " + std::to_string(event) + " " + std::to_string(param));
    if (event == 4) {
        struct Row {
            int id;
            char anchor;
            int flags;
        } rows[] = {{1300, '9', 6},  {1310, 'A', 13}, {1305, '2', 72}, {1315, '2', 64}, {1319, '2', 64},
                    {1370, '2', 64}, {1375, '2', 64}, {0, 'A', 96},    {1313, 'S', 5},  {1308, 'P', 9},
                    {1309, 'P', 1},  {0, 'A', 96},    {1314, 'S', 5},  {1306, 'P', 9},  {1307, 'P', 1},
                    {0, 'A', 96},    {1360, 'S', 1}};
        // first and second end up holding the handles of the first two items inserted (1300, then
        // 1310), and previous holds the last one; because a separator row also becomes previous,
        // the next 'S' row anchors on that separator.
        int32_t first = 0, second = 0, previous = 0;
        for (const Row& r : rows) {
            // '9' maps to anchor 99, which places 1300 in the menu bar; every other character
            // picks one of the three remembered handles.
            int32_t anchor = r.anchor == '9' ? 99 : r.anchor == 'A' ? first : r.anchor == '2' ? second : previous;
            const std::string caption = r.id ? "Item " + std::to_string(r.id) : "";
            const int32_t handle = XgoAddMenuItem(&g_instance, r.id ? caption.c_str() : nullptr, anchor, r.id, r.flags);
            // A refused insertion makes the add-on report a failed load.
            if (!handle) return 0;
            if (!first)
                first = handle;
            else if (!second)
                second = handle;
            previous = handle;
        }
        return 1;
    }
    // Event 38 asks for a command's menu state: 1305 answers 0x20000, 1308 answers 0x10000, and
    // any other command answers 0.
    if (event == 38) return param == 1305 ? 0x20000 : param == 1308 ? 0x10000 : 0;
    // Event 0x8085 (32901) answers 7, which XgoSendAddOnEvent passes back to its caller.
    if (event == 0x8085) return 7;
    return 1;
}

long OtherAddOn(long event, long param) {
    g_received.push_back("other " + std::to_string(event) + " " + std::to_string(param));
    if (event == 4) return XgoAddMenuItem(nullptr, "Autre", 99, 500, 2) ? 1 : 0;
    return 1;
}

// Refuses to load after inserting an item.
long RefusingAddOn(long event, long) {
    if (event == 4) {
        // The item is inserted before the refusal, so the tests can check that it is removed along
        // with the add-on.
        XgoAddMenuItem(nullptr, "Fant\xF4me", 99, 900, 2);
        return 0;
    }
    // Never reached for event 4, so any entry here means the refused add-on still received events.
    g_received.push_back("refusing " + std::to_string(event));
    return 1;
}

class MenuAndEventsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        g_received.clear();
    }
    // Returns the command ids of a menu's children in order; separators appear as 0.
    std::vector<int> ids(int32_t parent) {
        std::vector<int> out;
        for (int32_t h : services().menus().children(parent))
            out.push_back(services().menus().find(h)->id);
        return out;
    }
    // The command must have been inserted: findCommand gives null for unknown ids, and this
    // dereferences the result.
    int32_t handleOf(int id) { return services().menus().findCommand(id)->handle; }
};

TEST_F(MenuAndEventsTest, MenuTreeFollowsAnchorsAndFlags) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    services().startAddOns();
    const MenuTree& menus = services().menus();

    // The add-on's menu sits in the menu bar just before the host's "?" menu.
    const auto bar = menus.children(MenuTree::kMenuBar);
    ASSERT_GE(bar.size(), 2u);
    EXPECT_EQ(menus.find(bar[bar.size() - 2])->id, 1300);
    EXPECT_EQ(bar.back(), MenuTree::kHostHelpMenu);

    // Submenus after separators, each filled in order, the last entry a plain item.
    EXPECT_EQ(ids(handleOf(1300)), (std::vector<int>{1310, 0, 1313, 0, 1314, 0, 1360}));
    EXPECT_EQ(ids(handleOf(1310)), (std::vector<int>{1305, 1315, 1319, 1370, 1375}));
    // 1308 (flags 9), anchored on 1313, goes inside it; 1309 (flags 1), anchored on 1308, lands
    // beside it in the same submenu.
    EXPECT_EQ(ids(handleOf(1313)), (std::vector<int>{1308, 1309}));
    EXPECT_EQ(ids(handleOf(1314)), (std::vector<int>{1306, 1307}));
    EXPECT_TRUE(menus.find(handleOf(1313))->popup);
    EXPECT_FALSE(menus.find(handleOf(1360))->popup);
    EXPECT_EQ(menus.find(handleOf(1360))->flags, 1u);
    EXPECT_EQ(menus.find(handleOf(1308))->caption, L"Item 1308");
    EXPECT_EQ(menus.find(handleOf(1308))->owner, L"ORVALISV47");

    // Anchors that cannot take the item are refused.
    EXPECT_EQ(XgoAddMenuItem(nullptr, "x", 123456, 1, 1), 0);           // unknown anchor
    // 1360 is a plain item, so it cannot take a child with flags 64, the flags that placed 1315
    // through 1375 inside 1310.
    EXPECT_EQ(XgoAddMenuItem(nullptr, "x", handleOf(1360), 1, 64), 0);  // not a submenu
}

// A desktop host draws the bar by walking it through host calls.
TEST_F(MenuAndEventsTest, HostCallsWalkTheMenuBarByHandle) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    XgoHostStartAddOns();
    // Two-pass pattern: the first call, with no buffer, returns the count, and the second fills a
    // buffer of that size.
    const auto children = [](long parent) {
        std::vector<long> handles(static_cast<size_t>(XgoHostGetMenuChildren(parent, nullptr, 0)));
        EXPECT_EQ(XgoHostGetMenuChildren(parent, handles.data(), static_cast<long>(handles.size())),
                  static_cast<long>(handles.size()));
        return handles;
    };
    const auto entry = [](long handle) {
        XgoMenuItemInfo info{};
        char caption[64] = {};
        EXPECT_GE(XgoHostGetMenuEntry(handle, &info, caption, sizeof caption), 0) << handle;
        return std::pair{info, std::string(caption)};
    };

    const std::vector<long> bar = children(0);
    ASSERT_GE(bar.size(), 2u);
    const auto [help, helpCaption] = entry(bar.back());
    EXPECT_TRUE(help.hostMenu);
    EXPECT_EQ(help.handle, MenuTree::kHostHelpMenu);
    const auto [atlas, atlasCaption] = entry(bar[bar.size() - 2]);
    EXPECT_FALSE(atlas.hostMenu);
    EXPECT_TRUE(atlas.popup);
    EXPECT_EQ(atlas.id, 1300);
    EXPECT_EQ(atlas.parentHandle, 0);
    EXPECT_EQ(atlasCaption, "Item 1300");

    // The add-on's menu as the tree holds it: separators, submenus, items.
    std::vector<long> ids;
    for (long handle : children(atlas.handle)) {
        const auto [info, caption] = entry(handle);
        EXPECT_EQ(info.parentHandle, atlas.handle);
        ids.push_back(info.separator ? -1 : info.id);
    }
    EXPECT_EQ(ids, (std::vector<long>{1310, -1, 1313, -1, 1314, -1, 1360}));
    EXPECT_EQ(entry(children(atlas.handle)[2]).first.popup, 1);
    EXPECT_EQ(children(children(atlas.handle)[2]).size(), 2u);

    // A short buffer gets the first handles; unknown handles have nothing.
    long first = 0;
    // The return value is the full child count, 7, even though only one handle fits in the buffer.
    EXPECT_EQ(XgoHostGetMenuChildren(atlas.handle, &first, 1), 7);
    EXPECT_EQ(entry(first).first.id, 1310);
    EXPECT_EQ(XgoHostGetMenuChildren(123456, nullptr, 0), 0);
    EXPECT_EQ(XgoHostGetMenuEntry(123456, nullptr, nullptr, 0), -1);
    EXPECT_EQ(XgoHostGetMenuEntry(0, nullptr, nullptr, 0), -1);  // the bar is no entry
}

TEST_F(MenuAndEventsTest, StartUpSendsLoadThenReadyAndRoutesMenuEvents) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    ASSERT_TRUE(services().registerAddOn(L"Other", &OtherAddOn));
    ASSERT_TRUE(services().registerAddOn(L"Refusing", &RefusingAddOn));
    EXPECT_FALSE(services().registerAddOn(L"orvalisv47", &OtherAddOn));  // names are case-insensitive
    services().startAddOns();
    // Every load event (4) goes out in registration order before any ready event (61). The
    // refusing add-on logs only events other than 4, so its load leaves no entry, and it never
    // gets a ready event.
    EXPECT_EQ(g_received, (std::vector<std::string>{"atlas 4 0", "other 4 0", "atlas 61 0", "other 61 0"}));
    services().startAddOns();  // nothing new to start
    EXPECT_EQ(g_received.size(), 4u);
    // The refusing add-on's menu went with it, and it receives nothing more.
    EXPECT_EQ(services().menus().findCommand(900), nullptr);
    EXPECT_NE(services().menus().findCommand(500), nullptr);

    g_received.clear();
    // menuState forwards event 38 with the command id to the add-on that inserted the item and
    // returns its answer; an id nobody owns gives 0x10000, the same value 1308 reports.
    EXPECT_EQ(services().menuState(1305), 0x20000);
    EXPECT_EQ(services().menuState(1308), 0x10000);
    EXPECT_EQ(services().menuState(4242), 0x10000);  // nobody inserted it
    // Command 500 belongs to the other add-on, so only that add-on receives event 7 with the id.
    EXPECT_EQ(services().runMenuCommand(500), 1);
    EXPECT_EQ(g_received, (std::vector<std::string>{"atlas 38 1305", "atlas 38 1308", "other 7 500"}));
}

TEST_F(MenuAndEventsTest, EventsReachAddOnsByNameAndUnknownNamesAreDropped) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    services().startAddOns();
    g_received.clear();
    services().activity().log.clear();

    // The display refresh sequence the add-on runs around host commands.
    EXPECT_EQ(XgoSendAddOnEvent("ZETA42_MAJ_COURANTE", 33068, 0), 0);
    EXPECT_TRUE(XgoUpdateInterface());
    // Host command 7 logs itself and then a map redraw, as the expected log below shows.
    EXPECT_TRUE(XgoRunHostCommand(7));
    EXPECT_EQ(XgoSendAddOnEvent("ZETA42_MAJ_COURANTE", 33168, 0), 0);
    // The name matches ORVALISV47 regardless of case, and the add-on's answer, 7, comes back; the
    // log keeps the name as the caller wrote it.
    EXPECT_EQ(XgoSendAddOnEvent("OrvalisV47", 0x8085, 0), 7);
    // A null name returns 0 and leaves neither a log line nor a dropped entry.
    EXPECT_EQ(XgoSendAddOnEvent(nullptr, 1, 0), 0);

    EXPECT_EQ(g_received, (std::vector<std::string>{"atlas 32901 0"}));
    const auto dropped = services().addOns().dropped();
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].name, L"ZETA42_MAJ_COURANTE");
    EXPECT_EQ(dropped[0].event, 33068);
    EXPECT_EQ(dropped[1].event, 33168);
    EXPECT_EQ(services().activity().log,
              (std::vector<std::wstring>{L"event 33068 to ZETA42_MAJ_COURANTE dropped", L"update interface",
                                         L"host command 7", L"redraw map",
                                         L"event 33168 to ZETA42_MAJ_COURANTE dropped", L"event 32901 to OrvalisV47"}));
    EXPECT_FALSE(XgoRunHostCommand(12345));
}

TEST_F(MenuAndEventsTest, ServicesEndWithTheSession) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    services().startAddOns();
    ASSERT_NE(services().menus().findCommand(1305), nullptr);
    // Destroying the session drops the registered add-ons and their menus; map is replaced because
    // the old handle belonged to the ended session.
    XgoSessionDestroy();
    ASSERT_TRUE(XgoSessionCreate());
    map = XgoHostNewMap("again");
    EXPECT_EQ(services().menus().findCommand(1305), nullptr);
    EXPECT_TRUE(services().addOns().addOns().empty());
}

}  // namespace

// What a host application sees of the add-ons and their menus through its C calls.
TEST_F(MenuAndEventsTest, HostCallsListAddOnsMenusAndActivity) {
    ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &AtlasLikeAddOn));
    ASSERT_TRUE(services().registerAddOn(L"Refusing", &RefusingAddOn));
    XgoHostStartAddOns();

    ASSERT_EQ(XgoHostGetAddOnCount(), 2);
    char name[16];
    // Add-ons are numbered from 1 in registration order, the refused one included; the call
    // returns the name's length, 8.
    EXPECT_EQ(XgoHostGetAddOnName(2, name, sizeof name), 8);
    EXPECT_STREQ(name, "Refusing");
    EXPECT_EQ(XgoHostGetAddOnName(3, name, sizeof name), -1);
    // Add-ons registered as callbacks have no module, so no symbol is found.
    EXPECT_EQ(XgoHostGetAddOnSymbol(1, "GeoConceptAdd"), nullptr);  // in-process: no module
    EXPECT_EQ(XgoHostCallAddOn(1, 38, 1305), XGO_MENU_CHECKED);
    EXPECT_EQ(XgoHostCallAddOn(2, 38, 1305), 0);  // refused to load: receives nothing
    EXPECT_EQ(XgoHostCallAddOn(0, 38, 1305), 0);

    // Items in insertion order; the refusing add-on's item is gone.
    struct Row {
        long id, parentId;
        int inHostMenu, separator, popup;
        long flags;
        const char* caption;
    } rows[] = {{1300, 0, 1, 0, 1, 6, "Item 1300"},     {1310, 1300, 0, 0, 1, 13, "Item 1310"},
                {1305, 1310, 0, 0, 0, 72, "Item 1305"}, {1315, 1310, 0, 0, 0, 64, "Item 1315"},
                {1319, 1310, 0, 0, 0, 64, "Item 1319"}, {1370, 1310, 0, 0, 0, 64, "Item 1370"},
                {1375, 1310, 0, 0, 0, 64, "Item 1375"}, {0, 1300, 0, 1, 0, 96, ""},
                {1313, 1300, 0, 0, 1, 5, "Item 1313"}};
    // The 17 items are exactly the atlas add-on's rows, so the refusing add-on's item is not
    // counted.
    ASSERT_EQ(XgoHostGetMenuItemCount(), 17);
    for (long i = 1; i <= static_cast<long>(std::size(rows)); ++i) {
        const Row& r = rows[i - 1];
        XgoMenuItemInfo info{};
        char caption[32] = "?";
        // The return value is the caption's length, which is 0 for the separator row.
        EXPECT_EQ(XgoHostGetMenuItem(i, &info, caption, sizeof caption), static_cast<long>(std::strlen(r.caption)));
        EXPECT_EQ(info.id, r.id) << i;
        EXPECT_EQ(info.parentId, r.parentId) << i;
        EXPECT_EQ(info.inHostMenu, r.inHostMenu) << i;
        EXPECT_EQ(info.separator, r.separator) << i;
        EXPECT_EQ(info.popup, r.popup) << i;
        EXPECT_EQ(info.flags, r.flags) << i;
        EXPECT_STREQ(caption, r.caption) << i;
    }
    char small[5];
    // The return value stays at the full length, 9, while the 5-byte buffer holds the first four
    // characters and the terminator.
    EXPECT_EQ(XgoHostGetMenuItem(1, nullptr, small, sizeof small), 9);  // cut, NUL-terminated
    EXPECT_STREQ(small, "Item");
    EXPECT_EQ(XgoHostGetMenuItem(18, nullptr, nullptr, 0), -1);

    EXPECT_TRUE(XgoHostHasMenuCommand(1308));
    EXPECT_FALSE(XgoHostHasMenuCommand(900));
    EXPECT_EQ(XgoHostGetMenuState(1308), XGO_MENU_GREYED);
    EXPECT_EQ(XgoHostGetMenuState(1309), XGO_MENU_ENABLED);
    EXPECT_EQ(XgoHostGetMenuState(4242), XGO_MENU_GREYED);  // nobody inserted it

    const long before = XgoHostGetActivityCount();
    // Running a command adds one activity line; lines are numbered from 1, so the new line is
    // before + 1 and nothing exists after it.
    EXPECT_EQ(XgoHostRunMenuCommand(1309), 1);
    ASSERT_EQ(XgoHostGetActivityCount(), before + 1);
    char line[64];
    EXPECT_GT(XgoHostGetActivityLine(before + 1, line, sizeof line), 0);
    EXPECT_STREQ(line, "menu command 1309");
    EXPECT_EQ(XgoHostGetActivityLine(before + 2, line, sizeof line), -1);
}
