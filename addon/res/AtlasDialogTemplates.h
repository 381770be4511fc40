#pragma once
// Dialog resources of the atlas definition commands: the parameter dialog
// (167), the extent dialog (169) and the wizard (216), with the ids of their
// controls and of the bitmaps they show.
#include "addon/res/DialogTemplates.h"

#include <map>
#include <vector>

// Bitmaps. 208-214: two neighbouring pages, side by side (portrait) or one
// above the other (landscape), with or without the overlap on the binding side.
enum : int {
    IDB_PAYSAGE_AVEC_DEBORD = 208,
    IDB_PORTRAIT_AVEC_DEBORD = 209,
    IDB_PAYSAGE_SANS_DEBORD = 210,
    IDB_PORTRAIT_SANS_DEBORD = 212,
    IDB_AUCUN_CHOIX = 214,       // orientation or binding option not chosen yet
    IDB_BIENVENUE_ATLAS = 230,   // welcome: a sheet of the atlas with its grid
    IDB_BIENVENUE_PAGES = 231,   // welcome: pages laid over a map
    IDB_BANDE_H_PRESENTE = 240,  // horizontal band strip, band present
    IDB_BANDE_H_ABSENTE = 241,
    IDB_BANDE_V_PRESENTE = 242,  // vertical band strip, band present
    IDB_BANDE_V_ABSENTE = 243,
    IDB_FLECHE_SUD = 244,    // rows lettered from the north (arrow pointing down)
    IDB_FLECHE_NORD = 245,   // rows lettered from the south
    IDB_FLECHE_EST = 246,    // columns numbered from the west (arrow pointing right)
    IDB_FLECHE_OUEST = 247,  // columns numbered from the east
};

// Controls of dialog 167.
enum : int {
    IDC_PAR_NOM = 1100,
    IDC_PAR_PORTRAIT = 1102,
    IDC_PAR_PAYSAGE = 1103,
    IDC_PAR_FORMAT = 1104,
    IDC_PAR_ECHELLE = 1105,
    IDC_PAR_DEBORD_H = 1101,
    IDC_PAR_DEBORD_V = 1107,
    IDC_PAR_SPIN_H = 1049,
    IDC_PAR_SPIN_V = 1050,
    IDC_PAR_RELIURE_OUI = 1078,
    IDC_PAR_RELIURE_NON = 1077,
    IDC_PAR_IMAGE = 1106,
    IDC_PAR_TAILLE_HAUTEUR = 1070,
    IDC_PAR_TAILLE_LARGEUR = 1071,
    IDC_PAR_NOMBRE_HAUTEUR = 1072,
    IDC_PAR_NOMBRE_LARGEUR = 1073,
    IDC_PAR_CALCULER = 1083,
};

// Controls of dialog 169.
enum : int {
    IDC_EMP_NO_X = 1051,
    IDC_EMP_NO_Y = 1050,
    IDC_EMP_SE_X = 1103,
    IDC_EMP_SE_Y = 1102,
    IDC_EMP_COLONNE = 1104,
    IDC_EMP_LIGNE = 1105,
    IDC_EMP_TYPE_1 = 1079,
    IDC_EMP_TYPE_2 = 1080,
    IDC_EMP_TYPE_GROUPE = 1081,
};

// Controls of dialog 216.
enum : int {
    IDC_B_SUI = 1120,
    IDC_B_PREC = 1122,
    IDC_WIZ_PANEL_FIRST = 1112,  // step panels 1112..1119
    IDC_WIZ_TITRE = 1175,
    IDC_WIZ_EXPLICATION = 1174,
    IDC_WIZ_IMAGE_1 = 1173,
    IDC_WIZ_IMAGE_2 = 1176,
    IDC_WIZ_NOM_LABEL = 1123,
    IDC_WIZ_NOM = 1124,
    IDC_WIZ_ORIENT_GROUPE = 1125,
    IDC_R_POR = 1127,
    IDC_R_PAY = 1128,
    IDC_WIZ_FORMAT_GROUPE = 1126,
    IDC_WIZ_FORMAT = 1129,
    IDC_WIZ_ECHELLE_GROUPE = 1131,
    IDC_WIZ_ECHELLE = 1130,
    IDC_WIZ_GRANDEUR_GROUPE = 1178,
    IDC_WIZ_GRANDEUR = 1206,
    IDC_WIZ_DEBORD_GROUPE = 1132,
    IDC_WIZ_DEBORD_H = 1133,
    IDC_WIZ_SPIN_H = 1134,
    IDC_WIZ_DEBORD_V = 1181,
    IDC_WIZ_SPIN_V = 1185,
    IDC_WIZ_RELIURE_GROUPE = 1135,
    IDC_R_DEB_REL_AVEC = 1136,
    IDC_R_DEB_REL_SANS = 1137,
    IDC_WIZ_IMAGE_RELIURE = 1170,
    IDC_WIZ_BANDEAU_TEXTE = 1194,
    IDC_WIZ_BANDEAU_GROUPE = 1138,
    IDC_R_BAND_POS_EXT = 1141,
    IDC_R_BAND_POS_INT = 1140,
    IDC_WIZ_IMAGE_BANDEAUX = 1172,
    IDC_WIZ_BANDE_NORD = 1196,
    IDC_WIZ_BANDE_SUD = 1197,
    IDC_WIZ_BANDE_OUEST = 1198,
    IDC_WIZ_BANDE_EST = 1199,
    IDC_WIZ_BANDE_RELIURE_OUEST = 1200,  // portrait: west side of the right page
    IDC_WIZ_BANDE_RELIURE_EST = 1201,    // portrait: east side of the left page
    IDC_WIZ_BANDE_RELIURE_NORD = 1202,   // landscape: north side of the lower page
    IDC_WIZ_BANDE_RELIURE_SUD = 1203,    // landscape: south side of the upper page
    IDC_WIZ_CARRO_GROUPE = 1139,
    IDC_WIZ_COL_HAUTEUR = 1149,
    IDC_WIZ_COL_LARGEUR = 1150,
    IDC_WIZ_LIGNE_TAILLE = 1147,
    IDC_WIZ_LIGNE_NOMBRE = 1148,
    IDC_WIZ_TAILLE_HAUTEUR = 1142,
    IDC_WIZ_NOMBRE_HAUTEUR = 1143,
    IDC_WIZ_TAILLE_LARGEUR = 1144,
    IDC_WIZ_NOMBRE_LARGEUR = 1145,
    IDC_B_CALCULER = 1146,
    IDC_WIZ_SENS_GROUPE = 1151,
    IDC_WIZ_IMAGE_SENS = 1171,
    IDC_WIZ_FLECHE_V_A_OUEST = 1186,  // vertical arrows: first page west / east,
    IDC_WIZ_FLECHE_V_A_EST = 1187,    // second page west / east
    IDC_WIZ_FLECHE_H_A_NORD = 1188,   // horizontal arrows: first page north / south,
    IDC_WIZ_FLECHE_H_A_SUD = 1189,    // second page north / south
    IDC_WIZ_FLECHE_V_B_OUEST = 1190,
    IDC_WIZ_FLECHE_V_B_EST = 1191,
    IDC_WIZ_FLECHE_H_B_NORD = 1192,
    IDC_WIZ_FLECHE_H_B_SUD = 1193,
    IDC_WIZ_EMPRISE_GROUPE = 1161,
    IDC_WIZ_COL_NO = 1154,
    IDC_WIZ_COL_SE = 1155,
    IDC_WIZ_LIGNE_X = 1152,
    IDC_WIZ_LIGNE_Y = 1153,
    IDC_WIZ_X1 = 1156,
    IDC_WIZ_Y1 = 1157,
    IDC_WIZ_X2 = 1158,
    IDC_WIZ_Y2 = 1159,
    IDC_B_SAISIE = 1160,
    IDC_WIZ_NUMERO_GROUPE = 1163,
    IDC_WIZ_LIGNE_LABEL = 1166,
    IDC_WIZ_LIGNE = 1167,
    IDC_WIZ_COLONNE_LABEL = 1168,
    IDC_WIZ_COLONNE = 1169,
    IDC_WIZ_TYPE_GROUPE = 1162,
    IDC_R_TUILE_NouO = 1164,
    IDC_R_TUILE_SouE = 1165,
    IDC_WIZ_ONGLETS = 1177,
    IDC_WIZ_MODELES_LABEL = 1179,
    IDC_WIZ_MODELES_PAGE = 1180,
    IDC_WIZ_MODELES_TA = 1182,
    IDC_WIZ_MODELES_LEGENDE = 1183,
    IDC_WIZ_MODELES_MODE_EMPLOI = 1184,
};

// Puts the templates of dialogs 167, 169 and 216 into the add-on's table
// (FindAddOnDialogTemplate builds it once).
void AddAtlasDialogTemplates(std::map<int, plat::ui::DialogTemplate>& table);

// The controls of each wizard step (1-8), panel frame excluded.
const std::vector<int>& WizardStepControls(int step);
