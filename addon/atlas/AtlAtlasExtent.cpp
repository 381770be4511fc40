/*
 * Shows the extent dialog with the stored corner coordinates and first column and row. On Valider
 * it writes the edited values back into the public members and sets m_ok. onInitDialog must find
 * the active atlas's first-page object on the current map; without it the dialog closes at once
 * with IDCANCEL. That object's oriented and orientation fields set the labels of the two type
 * radios, and in onOK they decide which numbering direction the checked radio means.
 */
#include "addon/atlas/AtlAtlasExtent.h"

#include "addon/atlas/AtlasList.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "platform/ui/DataExchange.h"

#include <xgo.h>

using namespace plat::ui;

AtlAtlasExtent::AtlAtlasExtent() : Dialog(*FindAddOnDialogTemplate(IDD_ATLAS_EMPRISE)) {}

bool AtlAtlasExtent::onInitDialog() {
    Dialog::onInitDialog();
    setText(IDC_EMP_NO_X, std::to_wstring(NOX));
    setText(IDC_EMP_NO_Y, std::to_wstring(NOY));
    setText(IDC_EMP_SE_X, std::to_wstring(SEX));
    setText(IDC_EMP_SE_Y, std::to_wstring(SEY));
    setText(IDC_EMP_COLONNE, std::to_wstring(PremiereColonne));
    setText(IDC_EMP_LIGNE, std::to_wstring(PremiereLigne));

    // The first page type depends on how the active atlas is bound.
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName, nameField;
    XGOOBJECT* p = nullptr;
    // All three must succeed: a current map, an active atlas name, and a name field read from the
    // ChampPNomAtlas setting. The page object is then looked up by atlas name with the "="
    // operator.
    if (map && GetCurrentAtlas(map, atlasName) && GetTypesSettingPair(L"ChampPNomAtlas", &nameField, nullptr))
        p = TrouverObjet(AtlasTypeName(), AtlasSubTypeName(atlasName, L"SousTypeP"), nameField, atlasName, L"=");
    if (!p) {
        endDialog(IDCANCEL);
        return true;
    }
    GetObjectField(map, p, L"ChampPAtlasOriente", m_oriente);
    std::wstring orientation;
    GetObjectField(map, p, L"ChampPOrientAtlas", orientation);
    m_orientation = ParseOrientation(orientation);

    // For an unoriented atlas the radios only show fixed corner labels and are disabled, so onOK
    // needs no choice. Landscape offers Nord and Sud; any other orientation offers Ouest and Est.
    if (m_oriente == KvText::Non) {
        setText(IDC_EMP_TYPE_1, L"Nord/Ouest");
        setText(IDC_EMP_TYPE_2, L"Sud/Est");
        enable(IDC_EMP_TYPE_1, false);
        enable(IDC_EMP_TYPE_2, false);
        enable(IDC_EMP_TYPE_GROUPE, false);
    } else if (m_orientation == Orientation::Paysage) {
        setText(IDC_EMP_TYPE_1, NumberingDirectionText(NumberingDirection::Nord));
        setText(IDC_EMP_TYPE_2, NumberingDirectionText(NumberingDirection::Sud));
    } else {
        setText(IDC_EMP_TYPE_1, NumberingDirectionText(NumberingDirection::Ouest));
        setText(IDC_EMP_TYPE_2, NumberingDirectionText(NumberingDirection::Est));
    }
    return true;
}

void AtlAtlasExtent::doDataExchange(DataExchange& dx) {
    ddxInt(dx, IDC_EMP_COLONNE, m_colonneChecked);
    // Both first-page numbers are range-checked to 10..99; when a check fails, updateData(true) in
    // onOK returns false and the dialog stays open.
    ddvMinMax(dx, m_colonneChecked, 10, 99);
    ddxInt(dx, IDC_EMP_LIGNE, m_ligneChecked);
    ddvMinMax(dx, m_ligneChecked, 10, 99);
}

void AtlAtlasExtent::onOK() {
    const bool first = isDlgButtonChecked(IDC_EMP_TYPE_1) == BST_CHECKED;
    const bool second = isDlgButtonChecked(IDC_EMP_TYPE_2) == BST_CHECKED;
    // Only an atlas whose field reads Oui needs a checked radio. This check runs before
    // updateData, so the warning about the radios comes before any range error.
    if (m_oriente == KvText::Oui && !first && !second) {
        KvExceptWarn(L"Sélectionnez le type de la tuile Nord-Oest.").Show();
        return;
    }
    if (!updateData(true)) return;
    NOX = DecimalToLong(getText(IDC_EMP_NO_X));
    NOY = DecimalToLong(getText(IDC_EMP_NO_Y));
    SEX = DecimalToLong(getText(IDC_EMP_SE_X));
    SEY = DecimalToLong(getText(IDC_EMP_SE_Y));
    PremiereColonne = m_colonneChecked;
    PremiereLigne = m_ligneChecked;
    // Example: an oriented landscape atlas with the first radio checked gets Nord and with the
    // second gets Sud; an oriented portrait atlas gets Ouest or Est.
    if (m_oriente == KvText::Non)
        SensNumerotation = NumberingDirection::Normal;
    else if (m_orientation == Orientation::Paysage)
        SensNumerotation = first ? NumberingDirection::Nord : NumberingDirection::Sud;
    else
        SensNumerotation = first ? NumberingDirection::Ouest : NumberingDirection::Est;
    m_ok = 1;
    endDialog(IDOK);
}

void AtlAtlasExtent::onCancel() {
    m_ok = 0;
    endDialog(IDCANCEL);
}
