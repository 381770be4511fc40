#pragma once
// Dialog resource of the layout template choice (172).
#include "addon/res/DialogTemplates.h"

#include <map>

enum : int {
    IDC_MEP_LIST = 1047,        // candidate layouts, shown without the prefix
    IDC_MEP_NAME = 1100,        // name of the chosen layout, always disabled
    IDC_MEP_NAME_LABEL = 1110,  // label of the name field
};

// Adds the template of dialog 172 to the add-on's table.
void AddMepDialogTemplates(std::map<int, plat::ui::DialogTemplate>& all);
