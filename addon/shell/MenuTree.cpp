#include "addon/shell/MenuTree.h"

#include "addon/shell/Settings.h"
#include "platform/codepage/CodePage.h"

#include <xgo.h>

#include <stdexcept>

namespace {

using enum MenuAnchor;

constexpr MenuInsertion kSteps[] = {
    {1300, MenuBar, 6},  {1310, First, 13},   {1305, Step2, 72},   {1315, Step2, 64},   {1319, Step2, 64},
    {1370, Step2, 64},   {1375, Step2, 64},   {0, First, 96},      {1313, Previous, 5}, {1308, Previous, 9},
    {1309, Previous, 1}, {0, First, 96},      {1314, Previous, 5}, {1306, Previous, 9}, {1307, Previous, 1},
    {0, First, 96},      {1340, Previous, 5}, {1341, Previous, 9}, {1342, Previous, 1}, {0, First, 96},
    {201, Previous, 5},  {200, Previous, 9},  {0, First, 96},      {1320, Previous, 5}, {1325, Previous, 9},
    {1326, Previous, 1}, {0, First, 96},      {1330, Previous, 5}, {1333, Previous, 9}, {1332, Previous, 1},
    {1331, Previous, 1}, {1334, Previous, 1}, {0, First, 96},      {1350, Previous, 5}, {1351, Previous, 9},
    {1352, Previous, 1}, {1353, Previous, 1}, {1354, Previous, 1}, {0, First, 96},      {1360, Previous, 1},
};

}  // namespace

std::span<const MenuInsertion> MenuTreeSteps() {
    return kSteps;
}

void BuildMenuTree(void* instanceHandle) {
    int32_t first = 0, step2 = 0, previous = 0;
    int step = 0;
    for (const MenuInsertion& ins : kSteps) {
        ++step;
        int32_t anchor = 0;
        switch (ins.anchor) {
            case MenuBar:
                anchor = kMenuBarAnchor;
                break;
            case First:
                anchor = first;
                break;
            case Step2:
                anchor = step2;
                break;
            case Previous:
                anchor = previous;
                break;
        }
        // Separators have no caption; items are passed in the ANSI code page.
        std::string caption = ins.id == 0 ? std::string() : plat::toAnsi(GetMenuCaption(ins.id));
        int32_t handle = XgoAddMenuItem(instanceHandle, caption.c_str(), anchor, ins.id, ins.flags);
        if (handle == 0) throw std::runtime_error("menu insertion refused");
        if (step == 1) first = handle;
        if (step == 2) step2 = handle;
        previous = handle;
    }
}
