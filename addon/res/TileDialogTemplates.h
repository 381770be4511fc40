#pragma once
// Dialog resources of the stand-alone grid (129) and the folder chooser
// (170), with the ids of their controls.
#include "addon/res/DialogTemplates.h"

#include <map>

// Dialog 129 "Création d'un carroyage".
enum : int {
    // Extent, metres.
    IDC_CAR_YMAX = 1000,
    IDC_CAR_YMIN = 1001,
    IDC_CAR_XMAX = 1002,
    IDC_CAR_XMIN = 1003,
    // Cell size, metres, and the counts that follow from it (read-only).
    IDC_CAR_LARGEUR = 1004,
    IDC_CAR_HAUTEUR = 1005,
    IDC_CAR_NB_COLONNES = 1018,
    IDC_CAR_NB_LIGNES = 1028,
    // Column and row origins at each corner.
    IDC_CAR_SO_LIGNE = 1006,
    IDC_CAR_SO_COLONNE = 1007,
    IDC_CAR_NO_LIGNE = 1008,
    IDC_CAR_NO_COLONNE = 1009,
    IDC_CAR_SE_LIGNE = 1010,
    IDC_CAR_SE_COLONNE = 1011,
    IDC_CAR_NE_LIGNE = 1012,
    IDC_CAR_NE_COLONNE = 1013,
    // Steps and modulos along the edges, with their labels.
    IDC_CAR_PAS_H_HAUT = 1014,
    IDC_CAR_PAS_H_BAS = 1015,
    IDC_CAR_PAS_V_DROITE = 1016,
    IDC_CAR_PAS_V_GAUCHE = 1017,
    IDC_CAR_LBL_PAS_H_HAUT = 1019,
    IDC_CAR_LBL_PAS_H_BAS = 1020,
    IDC_CAR_LBL_PAS_V_DROITE = 1021,
    IDC_CAR_LBL_PAS_V_GAUCHE = 1022,
    IDC_CAR_LBL_ORIGINE_NO = 1023,
    IDC_CAR_LBL_ORIGINE_SO = 1024,
    IDC_CAR_LBL_ORIGINE_NE = 1025,
    IDC_CAR_LBL_ORIGINE_SE = 1026,
    IDC_CAR_LBL_MOD_DROITE = 1027,
    IDC_CAR_MOD_DROITE = 1029,
    IDC_CAR_LBL_MOD_GAUCHE = 1030,
    IDC_CAR_MOD_GAUCHE = 1031,
    IDC_CAR_LBL_MOD_HAUT = 1032,
    IDC_CAR_MOD_HAUT = 1033,
    IDC_CAR_LBL_MOD_BAS = 1034,
    IDC_CAR_MOD_BAS = 1035,
    // Numbering corner.
    IDC_CAR_COIN_SO = 1100,
    IDC_CAR_COIN_NO = 1101,
    IDC_CAR_COIN_SE = 1102,
    IDC_CAR_COIN_NE = 1103,
};

// Dialog 170 "Choix du répertoire".
enum : int {
    IDC_DIR_TREE = 1201,
    IDC_DIR_PATH = 1202,
    IDB_DIR_IMAGES = 1203,  // tree images, 17 pixels wide each
};

// Adds the templates of dialogs 129 and 170 to the add-on's table.
void AddTileDialogTemplates(std::map<int, plat::ui::DialogTemplate>& all);
