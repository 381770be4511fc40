/*
 * Lists the given atlas names for command 1370 or 1375 and relabels OK for that command, keeping
 * it disabled until a row is selected. onOK records the text of the selected row in chosenName and
 * sets confirmed.
 */
#include "addon/atlas/AtlDlgAtlasList.h"

#include "addon/base/Settings.h"
#include "addon/res/DialogTemplates.h"

using namespace plat::ui;

AtlDlgAtlasList::AtlDlgAtlasList(std::vector<std::wstring> names, int id)
    : Dialog(*FindAddOnDialogTemplate(IDD_ATLAS_LIST)), atlasNames(std::move(names)), commandId(id) {}

bool AtlDlgAtlasList::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(GetMenuCaptionForDialog(commandId));
    setText(IDOK, L"Valider");
    enable(IDOK, false);
    if (commandId == 1370)
        setText(IDOK, L"Activer");
    else if (commandId == 1375)
        setText(IDOK, L"Supprimer");
    for (const std::wstring& name : atlasNames)
        addString(IDC_ATLAS_LIST, name);
    return true;
}

bool AtlDlgAtlasList::onCommand(int id, int notifyCode) {
    if (id == IDC_ATLAS_LIST && notifyCode == LBN_SELCHANGE) {
        enable(IDOK, getCurSel(IDC_ATLAS_LIST) >= 0);
        return true;
    }
    return false;
}

void AtlDlgAtlasList::onOK() {
    const int sel = getCurSel(IDC_ATLAS_LIST);
    // With no selection the dialog stays open and confirmed stays false.
    if (sel < 0) return;
    confirmed = true;
    chosenName = getItemText(IDC_ATLAS_LIST, sel);
    endDialog(IDOK);
}
