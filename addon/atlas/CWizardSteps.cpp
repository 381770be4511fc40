// The wizard's step table: the panels of the eight steps, what each step
// does when shown, and the moves between them (Next checks a step's input).
#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/AtlasName.h"
#include "addon/atlas/CWizardAtlas.h"
#include "addon/atlas/CWizardAtlasParts.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/res/AtlasDialogTemplates.h"

#include <xgo.h>

using namespace plat::ui;
using namespace wizard;

// Every panel goes where the first one is; the buttons go under them, Next on
// the right; the window shrinks to fit. The frames stay hidden.
void CWIZARD_ATLAS::ArrangePanels() {
    // Panels are found as IDC_WIZ_PANEL_FIRST plus step minus 1, so the eight panel IDs must be
    // consecutive and in step order.
    const DlgRect first = getControlRect(IDC_WIZ_PANEL_FIRST);
    for (int step = 1; step <= 8; ++step) {
        const int panel = IDC_WIZ_PANEL_FIRST + step - 1;
        const DlgRect r = getControlRect(panel);
        // Each step's controls are shifted by the same offset as their panel, which keeps their
        // place inside it. For example, with the first panel at (0,0) and this one at (200,0), a
        // control at (210,20) moves to (10,20).
        const int dx = r.x - first.x, dy = r.y - first.y;
        moveControl(panel, first);
        show(panel, false);
        enable(panel, false);
        // The first panel has a zero offset, so its controls stay where they are.
        if (dx == 0 && dy == 0) continue;
        for (int id : WizardStepControls(step)) {
            DlgRect c = getControlRect(id);
            c.x -= dx;
            c.y -= dy;
            moveControl(id, c);
        }
    }
    // The buttons sit 7 units below the panels; each is 60×14 with 5-unit gaps, Next at right−60,
    // Previous at right−125, Cancel at right−190. The window keeps a 7-unit margin right and
    // below.
    const int y = first.y + first.cy + 7;
    const int right = first.x + first.cx;
    moveControl(IDC_B_SUI, {right - 60, y, 60, 14});
    moveControl(IDC_B_PREC, {right - 125, y, 60, 14});
    moveControl(IDCANCEL, {right - 190, y, 60, 14});
    setSize(right + 7, y + 21);
}

// ---- Steps ------------------------------------------------------------------------------

void CWIZARD_ATLAS::ShowStep(int step) {
    // Showing the current step again skips the hiding and only reruns that step's setup below.
    if (m_step != step || m_step < 1) {
        for (int id : WizardStepControls(m_step))
            show(id, false);
        enable(IDC_WIZ_PANEL_FIRST + m_step - 1, false);
        // Leaving step 8 gives Next back its label, which step 8 changed to the creation text.
        if (m_step == 8) setText(IDC_B_SUI, kNextText);
    }
    m_step = step;
    // The caption is the menu caption of command 1305 with the step title in parentheses.
    setCaption(GetMenuCaptionForDialog(1305) + L" (" + StepTitle(step) + L")");
    for (int id : WizardStepControls(step))
        show(id, true);
    enable(IDC_WIZ_PANEL_FIRST + step - 1, true);
    enable(IDC_B_PREC, step != 1);
    // Next is enabled again on every step, whatever an earlier step left it at.
    enable(IDC_B_SUI, true);

    switch (step) {
        case 1:
            setFocus(IDC_WIZ_NOM);
            break;
        case 2:
            setFocus(IDC_R_POR);
            break;
        case 3:
            setFocus(IDC_WIZ_ECHELLE);
            // The template lists and the order of magnitude are recomputed each time step 3 is
            // shown, so they follow the current format and scale.
            FillTemplateLists();
            OrderOfMagnitude();
            break;
        case 4:
            setFocus(IDC_WIZ_TAILLE_HAUTEUR);
            setBitmap(IDC_WIZ_IMAGE_RELIURE, PairPicture());
            break;
        case 5: {
            setFocus(IDC_WIZ_TAILLE_HAUTEUR);
            ClearSizes(true);
            DrawPagePictures();
            DrawStrips();
            // The band can lie inside the overlap only when the overlap is at
            // least as wide as the band on the ground.
            XGOMAP map = XgoGetCurrentMap();
            const AtlFormat format = Format();
            // t is the band's paper thickness as a length on the map at the chosen scale
            // denominator. Both overlaps, typed in metres, are converted to the same map units for
            // the comparison.
            const double t = PaperToMapLength(map, Scale().m_denominator, format.m_bandThickness);
            int32_t oh = 0, ov = 0;
            MetresToMapLength(map, DecimalToLong(getText(IDC_WIZ_DEBORD_H)), oh);
            MetresToMapLength(map, DecimalToLong(getText(IDC_WIZ_DEBORD_V)), ov);
            // Both overlaps must reach t. Otherwise the band is forced outside, and the inside
            // choice is disabled until the step is shown again with wider overlaps.
            if (oh >= t && ov >= t) {
                enable(IDC_R_BAND_POS_INT, true);
            } else {
                checkDlgButton(IDC_R_BAND_POS_EXT, BST_CHECKED);
                checkDlgButton(IDC_R_BAND_POS_INT, BST_UNCHECKED);
                enable(IDC_R_BAND_POS_INT, false);
            }
            break;
        }
        case 6:
            DrawPagePictures();
            DrawArrows();
            break;
        case 7: {
            setFocus(IDC_WIZ_X1);
            const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
            const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
            // With the overlap on the binding, the numbering type cannot be changed and its labels
            // name both possible sides. Without it, the labels follow the orientation: Ouest and
            // Est in portrait, Nord and Sud in landscape.
            enable(IDC_WIZ_TYPE_GROUPE, !avec);
            enable(IDC_R_TUILE_NouO, !avec);
            enable(IDC_R_TUILE_SouE, !avec);
            if (avec) {
                setText(IDC_R_TUILE_NouO, L"Nord ou Ouest");
                setText(IDC_R_TUILE_SouE, L"Sud ou Est");
            } else {
                setText(IDC_R_TUILE_NouO,
                        NumberingDirectionText(portrait ? NumberingDirection::Ouest : NumberingDirection::Nord));
                setText(IDC_R_TUILE_SouE,
                        NumberingDirectionText(portrait ? NumberingDirection::Est : NumberingDirection::Sud));
            }
            break;
        }
        case 8:
            setText(IDC_B_SUI, kCreateText);
            // Step 8 always opens on the first template tab.
            tabSetCurSel(IDC_WIZ_ONGLETS, 0);
            ShowTemplateList(0);
            break;
        default:
            break;
    }
}

void CWIZARD_ATLAS::Next() {
    switch (m_step) {
        case 1: {
            const std::wstring name = Name();
            // An empty name is rejected first; any other problem with the name is shown in the
            // text AtlasNameProblem returns.
            if (name.empty()) {
                KvAppMessageBox(L"Veuillez saisir un nom");
                return;
            }
            if (const auto problem = AtlasNameProblem(name)) {
                KvAppMessageBox(*problem);
                return;
            }
            CATLAS atlas;
            atlas.NomAtlas = name;
            atlas.Carte = XgoGetCurrentMap();
            // An atlas of that name already exists in the current map. The name, Next and Cancel
            // are disabled while the question is open, so the modeless window takes none of them
            // until it is answered; No keeps the wizard on step 1.
            if (atlas.GST_IsAtlasValid()) {
                enable(IDC_WIZ_NOM, false);
                enable(IDC_B_SUI, false);
                enable(IDCANCEL, false);
                const int answer = KvAppMessageBox(
                    L"L'Atlas que vous voulez créer existe déjà.\nVoulez-vous le remplacer ?", kMbYesNo);
                enable(IDC_WIZ_NOM, true);
                enable(IDC_B_SUI, true);
                enable(IDCANCEL, true);
                if (answer != IDYES) return;
            }
            ShowStep(2);
            return;
        }
        case 2:
        case 3:
        case 6:
            ShowStep(m_step + 1);
            return;
        case 4:
            // A format without a band skips steps 5 and 6, and the grid is calculated here
            // instead. Previous mirrors this by going from step 7 back to step 4.
            if (!FormatHasBand()) {
                GridCalculation(false);
                ShowStep(7);
            } else {
                ShowStep(5);
            }
            return;
        case 5: {
            for (int id :
                 {IDC_WIZ_TAILLE_HAUTEUR, IDC_WIZ_TAILLE_LARGEUR, IDC_WIZ_NOMBRE_HAUTEUR, IDC_WIZ_NOMBRE_LARGEUR}) {
                // If any size or count is empty, GridCalculation fills the edits and the wizard
                // stays on step 5, so Next must be pressed again.
                if (getText(id).empty()) {
                    GridCalculation(false);
                    return;
                }
            }
            // The pair of bands is only a warning: the user may go on with no horizontal band or
            // no vertical band.
            if ((!m_bandNord && !m_bandSud) || (!m_bandOuest && !m_bandEst)) {
                if (KvQuestionBox(L"L'atlas doit posséder au minimum deux bandeaux:\n\tUn bandeau vertical (Ouest ou "
                                  L"Est)\n\tUn bandeau horizontal (Nord ou Sud)\n\n\nVoulez-vous vraiment continuer ?",
                                  L"ATLAS", kMbYesNo | MB_ICONQUESTION) != IDYES)
                    return;
            }
            ShowStep(6);
            return;
        }
        case 7:
            // Empty column and line edits default to 10, so only the extent is ever refused.
            if (getText(IDC_WIZ_COLONNE).empty()) setText(IDC_WIZ_COLONNE, L"10");
            if (getText(IDC_WIZ_LIGNE).empty()) setText(IDC_WIZ_LIGNE, L"10");
            for (int id : {IDC_WIZ_X1, IDC_WIZ_Y1, IDC_WIZ_X2, IDC_WIZ_Y2}) {
                if (getText(id).empty()) {
                    KvAppMessageBox(L"Veuillez définir l'emprise de l'Atlas");
                    return;
                }
            }
            ShowStep(8);
            return;
        case 8:
            Create();
            return;
        default:
            return;
    }
}

void CWIZARD_ATLAS::Previous() {
    switch (m_step) {
        case 1:
            return;
        case 7:
            // This matches the skip in Next: without a band, steps 5 and 6 were never shown.
            ShowStep(FormatHasBand() ? 6 : 4);
            return;
        default:
            ShowStep(m_step - 1);
            return;
    }
}
