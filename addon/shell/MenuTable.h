#pragma once
// Command ids of the add-on and the Menus value names of their captions.
// One table for the whole add-on: the menu tree, the menu-state answers and
// the dialog titles all look captions up here.
#include <cstddef>
#include <span>

struct MenuEntry {
    int id;
    const wchar_t* valueName;  // value under Menus holding the caption
    bool inTree;               // inserted into the host's menu bar
};

// Every command id with a caption, in id order.
std::span<const MenuEntry> MenuTable();

// Value name of the caption of `id`, or nullptr when the id has none.
const wchar_t* MenuValueName(int id);
