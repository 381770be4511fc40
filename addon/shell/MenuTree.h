#pragma once
// The add-on's menu tree in the host's menu bar.
#include <cstdint>
#include <span>

// Where an insertion is anchored.
enum class MenuAnchor {
    MenuBar,   // the host's anchor 99
    First,     // handle of the first insertion (the "Atlas" menu)
    Step2,     // handle of step 2 (the first submenu)
    Previous,  // handle of the previous insertion (separator or item of the same group)
};

struct MenuInsertion {
    int id;  // 0 = separator
    MenuAnchor anchor;
    uint32_t flags;
};

inline constexpr int kMenuBarAnchor = 99;

// The insertions, in order.
std::span<const MenuInsertion> MenuTreeSteps();

// Inserts the whole tree with XgoAddMenuItem, captions from GetMenuCaption.
// Throws when the host refuses an insertion (the caller absorbs it).
void BuildMenuTree(void* instanceHandle);
