/*
 * Inserts the menu items one by one in step order. Each item is anchored on the menu bar, on the
 * first item's handle, on the second item's handle, or on the item inserted just before it.
 */
#include "addon/shell/MenuTree.h"

#include "addon/base/CommandTable.h"

#include "addon/base/Settings.h"
#include "platform/codepage/CodePage.h"

#include <xgo.h>

#include <stdexcept>

void BuildMenuTree(void* instanceHandle) {
    int32_t first = 0, step2 = 0, previous = 0;
    int step = 0;
    for (const MenuInsertion& ins : MenuTreeSteps()) {
        // The step count includes skipped None rows, so first and step2 hold the handles of the
        // first and second rows only when those rows are inserted.
        ++step;
        int32_t anchor = 0;
        switch (ins.anchor) {
            case MenuAnchor::None:
                continue;
            case MenuAnchor::MenuBar:
                anchor = kMenuBarAnchor;
                break;
            case MenuAnchor::First:
                anchor = first;
                break;
            case MenuAnchor::Step2:
                anchor = step2;
                break;
            case MenuAnchor::Previous:
                anchor = previous;
                break;
        }
        // Separators have no caption; items are passed in the ANSI code page.
        std::string caption = ins.id == 0 ? std::string() : plat::toAnsi(GetMenuCaption(ins.id));
        int32_t handle = XgoAddMenuItem(instanceHandle, caption.c_str(), anchor, ins.id, ins.flags);
        // The throw ends the loop, so later items are not inserted and OnLoad leaves the command
        // flag down.
        if (handle == 0) throw std::runtime_error("menu insertion refused");
        if (step == 1) first = handle;
        if (step == 2) step2 = handle;
        previous = handle;
    }
}
