/*
 * Looks up commands in the table and turns its rows into the ordered list of menu insertions; each
 * lookup is a linear scan in which the first row with the id wins.
 */
#include "addon/base/CommandTable.h"

const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& entry : AddOnCommands())
        if (entry.id == id) return &entry;
    return nullptr;
}

const wchar_t* MenuValueName(int id) {
    const CommandEntry* entry = FindCommand(id);
    return entry ? entry->captionValue : nullptr;
}

std::vector<MenuInsertion> MenuTreeSteps() {
    std::vector<MenuInsertion> steps;
    for (const CommandEntry& entry : AddOnCommands()) {
        if (entry.anchor == MenuAnchor::None) continue;
        // A separator hangs in the "Atlas" menu and anchors the group after it.
        if (entry.separatorBefore) steps.push_back({0, MenuAnchor::First, kSeparatorFlags});
        steps.push_back({entry.id, entry.anchor, entry.menuFlags});
    }
    return steps;
}
