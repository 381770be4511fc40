// Resource script of the tile renumbering table.
#include "addon/res/RenumberingDialogTemplate.h"

using namespace plat::ui;

void AddRenumberingDialogTemplate(std::map<int, DialogTemplate>& all) {
    DialogTemplate t;
    t.id = IDD_RENUM_TUILE;
    t.caption = L"Renumérotation des tuiles";
    t.cx = 420;
    t.cy = 260;
    // The Cancel button stays in the template with id IDCANCEL but is hidden, so only "Quitter"
    // shows.
    ControlTemplate cancel = ctl::button(IDCANCEL, L"Cancel", {300, 239, 50, 14});
    cancel.hidden = true;
    // In report mode, the list view allows one selected row at a time, and LVS_EDITLABELS lets the
    // user edit a row's label in place.
    t.controls = {
        ctl::listView(IDC_RENUM_LIST, {7, 7, 406, 226},
                      LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_NOLABELWRAP | LVS_SHOWSELALWAYS | WS_TABSTOP),
        ctl::defButton(IDOK, L"Quitter", {363, 239, 50, 14}),
        cancel,
    };
    all.emplace(t.id, std::move(t));
}
