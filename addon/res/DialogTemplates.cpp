// Dialog resources of the add-on (the resource script). One builder per
// dialog; FindAddOnDialogTemplate maps resource ids to them, the atlas
// definition dialogs included (their builders are in AtlasDialogTemplates.cpp).
#include "addon/res/DialogTemplates.h"

#include "addon/res/AtlasDialogTemplates.h"
#include "addon/res/IndexDialogTemplate.h"
#include "addon/res/RenumberingDialogTemplate.h"
#include "addon/res/TileDialogTemplates.h"
#include "addon/res/LargeTileDialogTemplates.h"
#include "addon/res/MepDialogTemplates.h"
#include "addon/res/PrintPageDialogTemplate.h"

#include <map>

namespace {

using namespace plat::ui;

// Two dialogs are built here and the rest come from the Add functions. Control rectangles are x,
// y, width, height: the list spans x 7 to 167, which leaves the buttons at x 175 (175 + 50 = 225)
// a 7-unit margin inside the 232-wide dialog. LBS_SORT keeps the atlas names in sorted order
// whatever order they are added in.
DialogTemplate AtlasListTemplate() {
    DialogTemplate t;
    t.id = IDD_ATLAS_LIST;
    t.caption = L"Choix de l'atlas actif";
    t.cx = 232;
    t.cy = 95;
    t.controls = {
        ctl::listBox(IDC_ATLAS_LIST, {7, 7, 160, 81}, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        ctl::defButton(IDOK, L"Valider", {175, 7, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {175, 24, 50, 14}),
    };
    return t;
}

// The five company labels are created empty but with ids, so the dialog can set their text at run
// time. Only the centred title line uses -1, since no code needs to address it.
DialogTemplate AboutTemplate() {
    DialogTemplate t;
    t.id = IDD_ABOUT;
    t.caption = L"A propos d'Orvalis";
    t.cx = 220;
    t.cy = 110;
    t.controls = {
        ctl::label(-1, L"Orvalis 4.x", {10, 8, 200, 10}, SS_CENTER),
        ctl::label(IDC_SOCIETE_NOM, L"", {10, 26, 200, 10}),
        ctl::label(IDC_SOCIETE_RUE, L"", {10, 40, 200, 10}),
        ctl::label(IDC_SOCIETE_VILLE, L"", {10, 54, 200, 10}),
        ctl::label(IDC_SOCIETE_NUMTEL, L"", {10, 72, 200, 10}),
        ctl::label(IDC_SOCIETE_NUMFAX, L"", {10, 86, 200, 10}),
    };
    return t;
}

// Every Add function shown inserts with emplace, which keeps an existing entry when a key repeats.
// On a duplicate dialog id, the entry inserted first wins. Control ids may repeat across dialogs
// (1047 appears in three of them) because the map is keyed only by dialog id.
std::map<int, DialogTemplate> BuildTemplates() {
    std::map<int, DialogTemplate> all = {
        {IDD_ATLAS_LIST, AtlasListTemplate()},
        {IDD_ABOUT, AboutTemplate()},
    };
    AddAtlasDialogTemplates(all);
    AddTileDialogTemplates(all);
    AddRenumberingDialogTemplate(all);
    AddLargeTileDialogTemplates(all);
    AddMepDialogTemplates(all);
    AddIndexDialogTemplate(all);
    AddPrintPageDialogTemplate(all);
    return all;
}

// The function-local static is built once, on the first call, and C++ guarantees that
// initialisation runs once even with concurrent callers. The map is never changed afterwards, so
// pointers handed out by FindAddOnDialogTemplate stay valid.
const std::map<int, DialogTemplate>& AllTemplates() {
    static const std::map<int, DialogTemplate> all = BuildTemplates();
    return all;
}

}  // namespace

// The result points into the static table, so callers must not free it.
const plat::ui::DialogTemplate* FindAddOnDialogTemplate(int id) {
    auto it = AllTemplates().find(id);
    return it == AllTemplates().end() ? nullptr : &it->second;
}

// std::map iterates by key, which is what makes the returned ids increasing.
std::vector<int> AddOnDialogTemplateIds() {
    std::vector<int> ids;
    for (const auto& entry : AllTemplates())
        ids.push_back(entry.first);
    return ids;
}
