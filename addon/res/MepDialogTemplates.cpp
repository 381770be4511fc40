// Resource script of the layout template choice.
#include "addon/res/MepDialogTemplates.h"

using namespace plat::ui;

// The label above the name field has empty text and is filled at run time. The name edit carries
// WS_DISABLED, so it shows the chosen layout but cannot be typed into.
void AddMepDialogTemplates(std::map<int, DialogTemplate>& all) {
    DialogTemplate t;
    t.id = IDD_CREATE_MEP;
    t.caption = L"Mise en page";
    t.cx = 260;
    t.cy = 150;
    t.controls = {
        ctl::label(-1, L"Choix du modèle :", {7, 7, 180, 8}),
        ctl::listBox(IDC_MEP_LIST, {7, 18, 186, 90}, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        ctl::label(IDC_MEP_NAME_LABEL, L"", {7, 112, 186, 8}),
        ctl::edit(IDC_MEP_NAME, {7, 123, 246, 12}, ES_AUTOHSCROLL | WS_DISABLED),
        ctl::defButton(IDOK, L"Valider", {203, 18, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {203, 35, 50, 14}),
    };
    // t is moved into the table and not used after this line.
    all.emplace(t.id, std::move(t));
}
