// Resource script of the index dialog.
#include "addon/res/IndexDialogTemplate.h"

namespace {

using namespace plat::ui;

// Controls that no code reads or changes share id -1.
constexpr int kStatic = -1;

// The arguments take y before x, unlike the rectangles: iconButton(IDC_IDX_REF_ADD, L"Add", 30,
// 172) places the button at x 172, y 30, 22 by 14. BS_ICON makes the button show an icon instead
// of its text.
ControlTemplate iconButton(int id, const wchar_t* text, int y, int x) {
    return ctl::button(id, text, {x, y, 22, 14}, BS_ICON | WS_TABSTOP);
}

// Two mirrored blocks share one layout: a source control at x 14 to 164, then a column of four
// icon buttons at x 172 spaced 18 units apart, then the chosen list at x 202 to 366. In the
// reference block the buttons sit at y 30, 48, 66 and 84. The host tree and combo controls are
// created by window class name through ctl::custom.
DialogTemplate IndexTemplate() {
    DialogTemplate t;
    t.id = IDD_INDEX_CREATE;
    t.caption = L"Création d'index";
    t.cx = 380;
    t.cy = 330;
    // LBS_EXTENDEDSEL lets the user select several entries at once with Shift or Ctrl in both
    // chosen lists.
    const unsigned multiList = LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP;
    // Of the three indexation radios, only "Point de référence" is created checked, so it is the
    // default.
    t.controls = {
        ctl::group(kStatic, L"Choix des objets de référence :", {7, 4, 366, 112}),
        ctl::label(kStatic, L"Objets disponibles :", {14, 14, 150, 8}),
        ctl::custom(IDC_IDX_REF_TREE, L"XgoCtl TSTFList", {14, 24, 150, 86}),
        iconButton(IDC_IDX_REF_ADD, L"Add", 30, 172),
        iconButton(IDC_IDX_REF_DEL, L"Del", 48, 172),
        iconButton(IDC_IDX_REF_UP, L"Up", 66, 172),
        iconButton(IDC_IDX_REF_DOWN, L"Down", 84, 172),
        ctl::label(kStatic, L"Objets de référence :", {202, 14, 164, 8}),
        ctl::listBox(IDC_IDX_REF_LIST, {202, 24, 164, 58}, multiList),
        ctl::label(IDC_IDX_FILTER_LABEL, L"Filtre sur le sous atlas :", {202, 86, 164, 8}),
        ctl::combo(IDC_IDX_FILTER, {202, 96, 164, 60}),

        ctl::group(kStatic, L"Objets indexés :", {7, 120, 366, 112}),
        ctl::label(kStatic, L"Choix du sous-type :", {14, 130, 150, 8}),
        ctl::custom(IDC_IDX_SUBTYPE, L"XgoCtl TSTFCombo", {14, 140, 150, 60}),
        ctl::label(kStatic, L"Champs disponibles :", {14, 156, 150, 8}),
        ctl::custom(IDC_IDX_FIELD_TREE, L"XgoCtl TSTFList", {14, 166, 150, 60}),
        iconButton(IDC_IDX_FIELD_ADD, L"Add", 146, 172),
        iconButton(IDC_IDX_FIELD_DEL, L"Del", 164, 172),
        iconButton(IDC_IDX_FIELD_UP, L"Up", 182, 172),
        iconButton(IDC_IDX_FIELD_DOWN, L"Down", 200, 172),
        ctl::label(kStatic, L"Champs sélectionnées :", {202, 130, 164, 8}),
        ctl::listBox(IDC_IDX_FIELD_LIST, {202, 140, 164, 86}, multiList),

        ctl::group(kStatic, L"Type d'indexation :", {7, 236, 366, 24}),
        ctl::radio(IDC_IDX_REFERENCE_POINT, L"Point de référence", {14, 246, 100, 10}, true),
        ctl::radio(IDC_IDX_INTERSECTION, L"Intersection", {130, 246, 100, 10}, false),
        ctl::radio(IDC_IDX_INCLUSION, L"Inclusion", {246, 246, 100, 10}, false),

        ctl::group(kStatic, L"Fichier d'index :", {7, 262, 366, 24}),
        ctl::edit(IDC_IDX_FILE, {14, 272, 326, 12}),
        ctl::button(IDC_IDX_FILE_BROWSE, L"...", {344, 271, 22, 14}),

        ctl::group(kStatic, L"Fichier de paramétrage : ", {7, 288, 366, 24}),
        ctl::edit(IDC_IDX_PARAM_FILE, {14, 298, 214, 12}),
        ctl::button(IDC_IDX_PARAM_LOAD, L"Charger...", {232, 297, 64, 14}),
        ctl::button(IDC_IDX_PARAM_SAVE, L"Enregistrer...", {302, 297, 64, 14}),

        ctl::defButton(IDOK, L"Valider", {262, 314, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {316, 314, 50, 14}),
    };
    return t;
}

}  // namespace

// If id 100 is already present, emplace leaves the table unchanged.
void AddIndexDialogTemplate(std::map<int, DialogTemplate>& all) {
    all.emplace(IDD_INDEX_CREATE, IndexTemplate());
}
