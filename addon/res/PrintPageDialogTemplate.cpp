// Resource script of the page printing dialog.
#include "addon/res/PrintPageDialogTemplate.h"

using namespace plat::ui;

// The "Pages:" radio is 40 wide starting at x 14, so the page list edit starts just after it at x
// 56. The help label is 24 high to hold its text on more than one line.
void AddPrintPageDialogTemplate(std::map<int, DialogTemplate>& all) {
    DialogTemplate t;
    t.id = IDD_PRINT_PAGE;
    t.caption = L"Impression des Pages de l'atlas";
    t.cx = 300;
    t.cy = 190;
    // Of the four print radios, only "Tout" is created checked, so printing every page is the
    // default.
    t.controls = {
        ctl::group(-1, L"Pages à imprimer", {7, 7, 286, 92}),
        ctl::radio(IDC_PRINT_ALL, L"Tout", {14, 19, 120, 10}, true),
        ctl::radio(IDC_PRINT_SELECTION, L"Sélection", {14, 31, 120, 10}, false),
        ctl::radio(IDC_PRINT_INTERSECTING, L"Intersectant la sélection", {14, 43, 120, 10}, false),
        ctl::radio(IDC_PRINT_PAGES, L"Pages:", {14, 55, 40, 10}, false),
        ctl::edit(IDC_PRINT_PAGE_LIST, {56, 54, 230, 12}),
        ctl::label(-1,
                   L"Tapez les n° de pages et/ou les groupes de pages à imprimer, séparés par des points-virgules "
                   L"(1010;1011;1012-1110;1115)",
                   {14, 70, 272, 24}),
        ctl::group(-1, L"Mode Réédition", {7, 104, 286, 58}),
        ctl::label(-1, L"Date de réédition:", {14, 118, 70, 10}),
        ctl::datePicker(IDC_PRINT_REPRINT_DATE, {86, 116, 90, 13}, DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN | WS_TABSTOP),
        ctl::check(IDC_PRINT_VALIDATION, L"Prendre en compte le champ Validation d'impression de chaque tuile.",
                   {14, 138, 272, 18}),
        ctl::defButton(IDOK, L"Imprimer", {186, 169, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {243, 169, 50, 14}),
    };
    // With emplace, an existing entry for id 173 would be kept.
    all.emplace(t.id, std::move(t));
}
