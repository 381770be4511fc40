// Resource script of the stand-alone grid dialog and the folder chooser.
#include "addon/res/TileDialogTemplates.h"

namespace {

using namespace plat::ui;

// Labels and group boxes that no code touches share id -1.
constexpr int kStatic = -1;

// The extent group is laid out like a compass: Y max at the top centre, X min on the left, X max
// on the right, Y min at the bottom. Below it, the numbering group spans y 68 to 200, and the tile
// group ends at y 240, above the buttons at y 244. OK at x 212 and Annuler ending at 273 + 50 =
// 323 line up with the right edge of the groups (7 + 316).
DialogTemplate CarroyageTemplate() {
    DialogTemplate t;
    t.id = IDD_CARROYAGE;
    t.caption = L"Création d'un carroyage";
    t.cx = 330;
    t.cy = 262;
    // The coordinate and size fields use coord, which keeps free text so decimal points and minus
    // signs can be typed; ES_NUMBER would refuse them. The origins, steps and moduli use num,
    // digits only. The two tile counts use count, read-only and without WS_TABSTOP, so they cannot
    // be typed into and Tab skips them.
    const unsigned coord = ES_AUTOHSCROLL | WS_TABSTOP;
    const unsigned num = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    const unsigned count = ES_READONLY | ES_AUTOHSCROLL;
    // The four corner radios sit at the corners of the numbering group: NO top left (14, 80), SO
    // bottom left (14, 184), SE bottom right (306, 184) and NE top right (306, 80). NO starts
    // checked. The NO label that follows the radios carries WS_GROUP, which closes the radio group
    // so the arrow keys cycle through the four corners only. At the north corners the row edit
    // sits below the column edit (92 under 78); at the south corners it sits above (168 over 182),
    // so each pair stays inside the group.
    t.controls = {
        ctl::group(kStatic, L"Emprise :", {7, 4, 316, 60}),
        ctl::label(kStatic, L"Y max (m)", {112, 16, 40, 8}),
        ctl::edit(IDC_CAR_YMAX, {155, 14, 64, 12}, coord),
        ctl::label(kStatic, L"X min (m)", {14, 32, 40, 8}),
        ctl::edit(IDC_CAR_XMIN, {55, 30, 64, 12}, coord),
        ctl::label(kStatic, L"X max (m)", {210, 32, 40, 8}),
        ctl::edit(IDC_CAR_XMAX, {252, 30, 64, 12}, coord),
        ctl::label(kStatic, L"Y min (m)", {112, 48, 40, 8}),
        ctl::edit(IDC_CAR_YMIN, {155, 46, 64, 12}, coord),

        ctl::group(kStatic, L"Numérotation :", {7, 68, 316, 132}),
        ctl::radio(IDC_CAR_COIN_NO, L"", {14, 80, 10, 10}, true),
        ctl::radio(IDC_CAR_COIN_SO, L"", {14, 184, 10, 10}, false),
        ctl::radio(IDC_CAR_COIN_SE, L"", {306, 184, 10, 10}, false),
        ctl::radio(IDC_CAR_COIN_NE, L"", {306, 80, 10, 10}, false),
        // Origins at the corners: column then row.
        ctl::label(IDC_CAR_LBL_ORIGINE_NO, L"Origine", {28, 80, 30, 8}, SS_LEFT | WS_GROUP),
        ctl::edit(IDC_CAR_NO_COLONNE, {60, 78, 30, 12}, num),
        ctl::edit(IDC_CAR_NO_LIGNE, {60, 92, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_ORIGINE_SO, L"Origine", {28, 184, 30, 8}),
        ctl::edit(IDC_CAR_SO_COLONNE, {60, 182, 30, 12}, num),
        ctl::edit(IDC_CAR_SO_LIGNE, {60, 168, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_ORIGINE_SE, L"Origine", {236, 184, 30, 8}),
        ctl::edit(IDC_CAR_SE_COLONNE, {270, 182, 30, 12}, num),
        ctl::edit(IDC_CAR_SE_LIGNE, {270, 168, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_ORIGINE_NE, L"Origine", {236, 80, 30, 8}),
        ctl::edit(IDC_CAR_NE_COLONNE, {270, 78, 30, 12}, num),
        ctl::edit(IDC_CAR_NE_LIGNE, {270, 92, 30, 12}, num),
        // Top and bottom edges: horizontal step and modulo.
        ctl::label(IDC_CAR_LBL_PAS_H_HAUT, L"Pas horizontal", {100, 80, 50, 8}),
        ctl::edit(IDC_CAR_PAS_H_HAUT, {150, 78, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_MOD_HAUT, L"Modulo", {186, 80, 28, 8}),
        ctl::edit(IDC_CAR_MOD_HAUT, {214, 78, 20, 12}, num),
        ctl::label(IDC_CAR_LBL_PAS_H_BAS, L"Pas horizontal", {100, 184, 50, 8}),
        ctl::edit(IDC_CAR_PAS_H_BAS, {150, 182, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_MOD_BAS, L"Modulo", {186, 184, 28, 8}),
        ctl::edit(IDC_CAR_MOD_BAS, {214, 182, 20, 12}, num),
        // Left and right edges: vertical step and modulo, side by side (each
        // label as wide as its text).
        ctl::label(IDC_CAR_LBL_PAS_V_GAUCHE, L"Pas vertical", {14, 120, 50, 8}),
        ctl::edit(IDC_CAR_PAS_V_GAUCHE, {14, 130, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_MOD_GAUCHE, L"Modulo", {64, 120, 28, 8}),
        ctl::edit(IDC_CAR_MOD_GAUCHE, {64, 130, 20, 12}, num),
        ctl::label(IDC_CAR_LBL_PAS_V_DROITE, L"Pas vertical", {236, 120, 50, 8}),
        ctl::edit(IDC_CAR_PAS_V_DROITE, {236, 130, 30, 12}, num),
        ctl::label(IDC_CAR_LBL_MOD_DROITE, L"Modulo", {286, 120, 28, 8}),
        ctl::edit(IDC_CAR_MOD_DROITE, {286, 130, 20, 12}, num),

        ctl::group(kStatic, L"Carreau :", {7, 204, 316, 36}),
        ctl::label(kStatic, L"Largeur (m)", {14, 216, 44, 8}),
        ctl::edit(IDC_CAR_LARGEUR, {60, 214, 50, 12}, coord),
        ctl::label(kStatic, L"Nombre de carreaux", {14, 228, 70, 8}),
        ctl::edit(IDC_CAR_NB_COLONNES, {86, 226, 30, 12}, count),
        ctl::label(kStatic, L"Hauteur (m)", {170, 216, 44, 8}),
        ctl::edit(IDC_CAR_HAUTEUR, {216, 214, 50, 12}, coord),
        ctl::label(kStatic, L"Nombre de carreaux", {170, 228, 70, 8}),
        ctl::edit(IDC_CAR_NB_LIGNES, {242, 226, 30, 12}, count),

        ctl::defButton(IDOK, L"OK", {212, 244, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {273, 244, 50, 14}),
    };
    return t;
}

// The path label is 16 high, room for two text lines above the tree. The Valider button is created
// with WS_DISABLED, and nothing in this template enables it.
DialogTemplate DirChooserTemplate() {
    DialogTemplate t;
    t.id = IDD_DIR_CHOOSER;
    t.caption = L"Choix du répertoire";
    t.cx = 220;
    t.cy = 200;
    t.controls = {
        ctl::label(IDC_DIR_PATH, L"Choix du répertoire", {7, 7, 206, 16}),
        ctl::treeView(IDC_DIR_TREE, {7, 26, 206, 148},
                      TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP),
        ctl::defButton(IDOK, L"Valider", {102, 180, 50, 14}, WS_TABSTOP | WS_DISABLED),
        ctl::button(IDCANCEL, L"Annuler", {163, 180, 50, 14}),
    };
    return t;
}

}  // namespace

// Both dialogs are inserted with emplace, which keeps an entry already in the table under the same
// id.
void AddTileDialogTemplates(std::map<int, DialogTemplate>& all) {
    all.emplace(IDD_CARROYAGE, CarroyageTemplate());
    all.emplace(IDD_DIR_CHOOSER, DirChooserTemplate());
}
