/*
 * Builds two small dialogs and adds them to the add-on's table: one to enter the number of a large
 * tile (185) and one for the ratio of the automatic concatenation (264). Both share one layout,
 * with a group box on the left and the Valider/Annuler pair stacked at x 130.
 */
#include "addon/res/LargeTileDialogTemplates.h"

namespace {

using namespace plat::ui;

DialogTemplate NumGrandeTuileTemplate() {
    DialogTemplate t;
    t.id = IDD_NUM_GRANDE_TUILE;
    // The caption is set when the dialog opens (the renumbering command's).
    t.cx = 186;
    t.cy = 62;
    t.controls = {
        ctl::group(-1, L"Numérotation de tuile", {7, 7, 116, 48}),
        ctl::label(-1, L"Numéro de la tuile :", {14, 20, 100, 9}),
        ctl::edit(IDC_NUM_GRANDE_TUILE, {14, 32, 100, 12}),
        ctl::defButton(IDOK, L"Valider", {130, 10, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {130, 28, 50, 14}),
    };
    return t;
}

DialogTemplate ConcatBatchTemplate() {
    DialogTemplate t;
    t.id = IDD_CONCAT_BATCH;
    t.caption = L"Concaténation automatique de tuiles";
    t.cx = 186;
    t.cy = 52;
    // ES_NUMBER makes the ratio field accept digits only. The tile number field in dialog 185
    // keeps ctl::edit's default style.
    t.controls = {
        ctl::group(-1, L"Rapport petites/grandes tuiles :", {7, 7, 116, 38}),
        ctl::edit(IDC_CONCAT_RAPPORT, {14, 22, 60, 12}, ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP),
        ctl::defButton(IDOK, L"Valider", {130, 10, 50, 14}),
        ctl::button(IDCANCEL, L"Annuler", {130, 28, 50, 14}),
    };
    return t;
}

}  // namespace

// Both calls use emplace, so an id already in the table keeps its first entry.
void AddLargeTileDialogTemplates(std::map<int, DialogTemplate>& all) {
    all.emplace(IDD_NUM_GRANDE_TUILE, NumGrandeTuileTemplate());
    all.emplace(IDD_CONCAT_BATCH, ConcatBatchTemplate());
}
