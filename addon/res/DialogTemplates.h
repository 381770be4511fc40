#pragma once
// The add-on's dialog resources, by resource id.
#include "platform/ui/DialogTemplate.h"

enum : int {
    IDD_ATLAS_LIST = 168,  // AtlDlgAtlasList
    IDD_ABOUT = 195,       // KvDlgAbout
};

// Control ids of the resources above.
enum : int {
    IDC_ATLAS_LIST = 1047,
    IDC_SOCIETE_NUMTEL = 1095,
    IDC_SOCIETE_NUMFAX = 1096,
    IDC_SOCIETE_RUE = 1097,
    IDC_SOCIETE_NOM = 1098,
    IDC_SOCIETE_VILLE = 1100,
};

// Template of dialog resource `id`, or null when the add-on has none.
const plat::ui::DialogTemplate* FindAddOnDialogTemplate(int id);
