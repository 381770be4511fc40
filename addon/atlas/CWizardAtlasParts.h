#pragma once
// What the pieces of the wizard share: the control groups its reactions
// look up and the texts several steps show. The wizard is split by what the
// code does: step table (CWizardSteps.cpp), drawings (CWizardDrawings.cpp),
// texts (CWizardTexts.cpp), values, reactions and creation (CWizardAtlas.cpp).
#include "addon/res/AtlasDialogTemplates.h"

namespace wizard {

inline constexpr wchar_t kNoTemplate[] = L"Aucun modèle disponible";
inline constexpr wchar_t kNextText[] = L"Suivant >>";
inline constexpr wchar_t kCreateText[] = L"Créer";

inline constexpr int kStrips[] = {IDC_WIZ_BANDE_NORD,         IDC_WIZ_BANDE_SUD,           IDC_WIZ_BANDE_OUEST,
                                  IDC_WIZ_BANDE_EST,          IDC_WIZ_BANDE_RELIURE_OUEST, IDC_WIZ_BANDE_RELIURE_EST,
                                  IDC_WIZ_BANDE_RELIURE_NORD, IDC_WIZ_BANDE_RELIURE_SUD};
inline constexpr int kVerticalArrows[] = {IDC_WIZ_FLECHE_V_A_OUEST, IDC_WIZ_FLECHE_V_A_EST, IDC_WIZ_FLECHE_V_B_OUEST,
                                          IDC_WIZ_FLECHE_V_B_EST};
inline constexpr int kHorizontalArrows[] = {IDC_WIZ_FLECHE_H_A_NORD, IDC_WIZ_FLECHE_H_A_SUD, IDC_WIZ_FLECHE_H_B_NORD,
                                            IDC_WIZ_FLECHE_H_B_SUD};

// Texts the wizard gives its controls at creation, and the tab titles of
// the template lists.
struct ControlText {
    int id;
    const wchar_t* text;
};
const ControlText* ControlTexts(size_t& count);
extern const wchar_t* const kTemplateTabs[4];

}  // namespace wizard
