#pragma once
// Dialog resource of the tile renumbering table (181).
#include "addon/res/DialogTemplates.h"

#include <map>

enum : int {
    IDC_RENUM_LIST = 1047,  // list view of the pages, labels editable
};

// Adds the template of dialog 181 to the add-on's table.
void AddRenumberingDialogTemplate(std::map<int, plat::ui::DialogTemplate>& all);
