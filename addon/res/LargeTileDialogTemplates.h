#pragma once
// Dialog resources of the large tile commands: the number of a new large
// tile (185) and the ratio of the automatic concatenation (264).
#include "addon/res/DialogTemplates.h"

#include <map>

enum : int {
    IDD_NUM_GRANDE_TUILE = 185,  // AtlDlgNumGrdTuile
    IDD_CONCAT_BATCH = 264,      // CDlgConcatBatch
};

enum : int {
    IDC_NUM_GRANDE_TUILE = 1082,  // number of the large tile (dialog 185)
    IDC_CONCAT_RAPPORT = 1205,    // ratio of small to large tiles (dialog 264)
};

// Adds dialogs 185 and 264 to the add-on's table.
void AddLargeTileDialogTemplates(std::map<int, plat::ui::DialogTemplate>& all);
