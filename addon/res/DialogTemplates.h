#pragma once
// The add-on's dialog resources, by resource id.
#include "platform/ui/DialogTemplate.h"

#include <vector>

// Every dialog resource of the add-on.
enum : int {
    IDD_INDEX_CREATE = 100,      // CIdxDlgCreate (controls in IndexDialogTemplate.h)
    IDD_CARROYAGE = 129,         // CDialogNewCarroyage (controls in TileDialogTemplates.h)
    IDD_ATLAS_PARAMETRES = 167,  // AtlDlgNewAtlas (controls in AtlasDialogTemplates.h)
    IDD_ATLAS_LIST = 168,        // AtlDlgAtlasList
    IDD_ATLAS_EMPRISE = 169,     // AtlAtlasExtent (controls in AtlasDialogTemplates.h)
    IDD_DIR_CHOOSER = 170,       // KvDirDlg (controls in TileDialogTemplates.h)
    IDD_CREATE_MEP = 172,        // AtlDlgCreateMEP (controls in MepDialogTemplates.h)
    IDD_RENUM_TUILE = 181,       // AtlDlgRenumTuile (controls in RenumberingDialogTemplate.h)
    IDD_ABOUT = 195,             // KvDlgAbout
    IDD_WIZARD_ATLAS = 216,      // CWIZARD_ATLAS (controls in AtlasDialogTemplates.h)
};

// Control ids of dialogs 168 and 195.
enum : int {
    IDC_ATLAS_LIST = 1047,
    IDC_SOCIETE_NUMTEL = 1095,
    IDC_SOCIETE_NUMFAX = 1096,
    IDC_SOCIETE_RUE = 1097,
    IDC_SOCIETE_NOM = 1098,
    IDC_SOCIETE_VILLE = 1100,
};

// Template of dialog resource `id`, or null when the add-on has none: the
// one table of the add-on's dialogs, built on first use.
const plat::ui::DialogTemplate* FindAddOnDialogTemplate(int id);

// Ids of every dialog resource of the add-on, in increasing order.
std::vector<int> AddOnDialogTemplateIds();
