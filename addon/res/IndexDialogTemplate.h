#pragma once
// Dialog resource 100 "Création d'index" with the ids of its controls.
#include "addon/res/DialogTemplates.h"

#include <map>

enum : int {
    // Reference objects: host tree of the map, the reference list and its buttons.
    IDC_IDX_REF_TREE = 1001,
    IDC_IDX_REF_LIST = 1002,
    IDC_IDX_REF_UP = 1004,
    IDC_IDX_REF_DOWN = 1008,
    IDC_IDX_REF_ADD = 1009,
    IDC_IDX_REF_DEL = 1010,
    IDC_IDX_FILTER = 1018,
    IDC_IDX_FILTER_LABEL = 1020,
    // Indexed objects: host sub-type combo, field tree, the field list and its buttons.
    IDC_IDX_SUBTYPE = 1003,
    IDC_IDX_FIELD_TREE = 1006,
    IDC_IDX_FIELD_LIST = 1007,
    IDC_IDX_FIELD_UP = 1011,
    IDC_IDX_FIELD_DOWN = 1012,
    IDC_IDX_FIELD_ADD = 1013,
    IDC_IDX_FIELD_DEL = 1014,
    // Indexation type.
    IDC_IDX_REFERENCE_POINT = 1016,
    IDC_IDX_INTERSECTION = 1017,
    IDC_IDX_INCLUSION = 1019,
    // Index file and parameter file.
    IDC_IDX_FILE = 1005,
    IDC_IDX_FILE_BROWSE = 1015,
    IDC_IDX_PARAM_FILE = 5000,
    IDC_IDX_PARAM_LOAD = 5002,
    IDC_IDX_PARAM_SAVE = 5003,
};

// Icons of the small list buttons (16 x 16).
enum : int {
    IDI_IDX_UP = 131,
    IDI_IDX_DOWN = 133,
    IDI_IDX_DEL = 135,
    IDI_IDX_ADD = 136,
};

// Adds the template of dialog 100 to the add-on's table.
void AddIndexDialogTemplate(std::map<int, plat::ui::DialogTemplate>& all);
