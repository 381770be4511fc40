#pragma once
// The add-on's commands: one table, one row per command id. Everything that
// knows a command reads its row here: the menu tree (where it hangs), the
// menu-state answers of event 38 (its availability rule), the dispatcher of
// event 7 (its handler), the dialog titles (its caption's value name).
//
// The rows themselves are defined by the dispatcher (addon/shell), the one
// layer that sees every subsystem's handlers; lower layers only read them.
#include <cstdint>
#include <span>
#include <vector>

// When a command is available (the answer of event 38).
enum class CommandRule : uint8_t {
    Always,       // enabled even before start-up (administration, about box)
    StartedUp,    // enabled once start-up succeeded
    ActiveAtlas,  // ... and the current map has an active atlas
    AnyAtlas,     // ... and the current map holds any atlas
    Wizard,       // ... checked while the wizard window is open
    Never,        // always greyed (a submenu that carries no command)
};

// Where an insertion of the menu tree is anchored.
enum class MenuAnchor : uint8_t {
    None,      // not in the tree
    MenuBar,   // the host's anchor 99
    First,     // handle of the first insertion (the "Atlas" menu)
    Step2,     // handle of step 2 (the first submenu)
    Previous,  // handle of the previous insertion (separator or item of the same group)
};

struct CommandEntry {
    int id;
    const wchar_t* captionValue;  // value under Menus holding the caption
    CommandRule rule;
    // What event 7 runs; null for a submenu. Only called when `built`.
    void (*run)();
    // False while the subsystem that carries the command is not written:
    // the command is greyed and refused with a message.
    bool built;
    // Place in the menu tree: a separator before it, its anchor and flags.
    bool separatorBefore;
    MenuAnchor anchor;
    uint32_t menuFlags;
};

// Every command, the menu tree's entries first in insertion order, then the
// ids that are not in the tree. Defined by the dispatcher.
std::span<const CommandEntry> AddOnCommands();

// The row of `id`, or null when the add-on has no such command.
const CommandEntry* FindCommand(int id);

// Value name of the caption of `id`, or nullptr when the id has none.
const wchar_t* MenuValueName(int id);

// One insertion of the menu tree, separators included.
struct MenuInsertion {
    int id;  // 0 = separator
    MenuAnchor anchor;
    uint32_t flags;
};

inline constexpr int kMenuBarAnchor = 99;
inline constexpr uint32_t kSeparatorFlags = 96;

// The insertions, in order, as the table places them.
std::vector<MenuInsertion> MenuTreeSteps();
