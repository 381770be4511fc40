#pragma once
// The host's menu bar and the items add-ons insert into it (XgoAddMenuItem).
//
// Every entry has a 32-bit handle. The host's own top-level menus exist from
// the start; handle 99 is the host's last menu ("?", help), so an add-on that
// inserts "before 99" lands just in front of it, as Windows programs do.
//
// Insertion flags (combinable):
//   0x01 kAfter       new item right after the anchor, in the anchor's menu
//   0x02 kBefore      new item right before the anchor, in the anchor's menu
//   0x04 kPopup       the new item opens a submenu
//   0x08 kFirstChild  new item first in the anchor's submenu
//   0x20 kSeparator   the new item is a separator (no caption, id 0)
//   0x40 kLastChild   new item last in the anchor's submenu
// Position precedence: kLastChild, kFirstChild, kBefore, then after (the
// default). Inserting into an anchor that is not a submenu fails.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace xgo {

class MenuTree {
public:
    static constexpr unsigned kAfter = 0x01;
    static constexpr unsigned kBefore = 0x02;
    static constexpr unsigned kPopup = 0x04;
    static constexpr unsigned kFirstChild = 0x08;
    static constexpr unsigned kSeparator = 0x20;
    static constexpr unsigned kLastChild = 0x40;

    static constexpr std::int32_t kMenuBar = 0;  // the bar itself (not an item)
    static constexpr std::int32_t kHostHelpMenu = 99;

    struct Item {
        std::int32_t handle = 0;
        std::int32_t parent = kMenuBar;  // handle of the submenu holding it
        int id = 0;                      // command id; 0 for separators and host menus
        std::wstring caption;
        unsigned flags = 0;  // as passed at insertion
        bool popup = false;
        bool separator = false;
        bool host = false;   // one of the host's own menus
        std::wstring owner;  // section name of the add-on that inserted it
    };

    MenuTree();

    // Answers the new item's handle, 0 when the anchor is unknown or cannot
    // hold children.
    std::int32_t insert(std::int32_t anchor, int id, const std::wstring& caption, unsigned flags,
                        const std::wstring& owner);

    // Every item, host menus first, then add-on items in insertion order.
    const std::vector<Item>& items() const { return items_; }
    const Item* find(std::int32_t handle) const;
    // First add-on item carrying this command id.
    const Item* findCommand(int id) const;
    // Handles of the entries of a submenu (kMenuBar for the bar), in display order.
    std::vector<std::int32_t> children(std::int32_t parent) const;
    // Removes every item an add-on inserted (and whatever they held).
    void removeOwnedBy(const std::wstring& owner);
    // Text dump of the tree, one line per entry, indented by depth:
    // "<caption> [id] {flags}" - handy for transcripts and tests.
    std::wstring dump() const;

private:
    std::vector<Item> items_;                                               // insertion order
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> children_;  // display order
    std::int32_t nextHandle_ = 1000;
};

}  // namespace xgo
