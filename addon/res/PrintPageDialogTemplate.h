#pragma once
// Dialog resource of the page printing dialog (173).
#include "addon/res/DialogTemplates.h"

#include <map>

enum : int {
    IDD_PRINT_PAGE = 173,
    IDC_PRINT_PAGES = 1054,         // radio "Pages:"
    IDC_PRINT_PAGE_LIST = 1055,     // edit: the page list
    IDC_PRINT_ALL = 1056,           // radio "Tout"
    IDC_PRINT_SELECTION = 1057,     // radio "Sélection"
    IDC_PRINT_INTERSECTING = 1058,  // radio "Intersectant la sélection"
    IDC_PRINT_VALIDATION = 1107,    // check box: validation filter
    IDC_PRINT_REPRINT_DATE = 1109,  // date picker
};

// Adds the template of dialog 173 to the add-on's table.
void AddPrintPageDialogTemplate(std::map<int, plat::ui::DialogTemplate>& all);
