// Resource script of the atlas definition dialogs.
#include "addon/res/AtlasDialogTemplates.h"

#include <map>

namespace {

using namespace plat::ui;

// Labels that are never addressed by the program.
constexpr int kStatic = -1;

// Rectangles are {x, y, width, height}, the same form AddStep shifts through rect.x and rect.y.
DialogTemplate ParametresTemplate() {
    DialogTemplate t;
    t.id = IDD_ATLAS_PARAMETRES;
    t.caption = L"Paramètres de l'atlas";  // replaced at opening
    t.cx = 330;
    t.cy = 236;
    // Digit-only edits that scroll horizontally and take the focus with Tab.
    const unsigned num = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    t.controls = {
        ctl::label(kStatic, L"Nom", {7, 9, 40, 8}),
        ctl::edit(IDC_PAR_NOM, {50, 7, 120, 12}),
        ctl::group(kStatic, L"Orientation", {7, 24, 163, 26}),
        ctl::radio(IDC_PAR_PORTRAIT, L"Portrait", {14, 35, 60, 10}, true),
        ctl::radio(IDC_PAR_PAYSAGE, L"Paysage", {90, 35, 60, 10}, false),
        ctl::label(kStatic, L"Format", {7, 58, 40, 8}),
        ctl::combo(IDC_PAR_FORMAT, {50, 56, 120, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP),
        ctl::label(kStatic, L"Echelle", {7, 75, 40, 8}),
        ctl::combo(IDC_PAR_ECHELLE, {50, 73, 120, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        ctl::group(kStatic, L"Recouvrement", {7, 92, 163, 42}),
        ctl::label(kStatic, L"Taille hor./vert. (m)", {14, 104, 150, 8}),
        ctl::edit(IDC_PAR_DEBORD_H, {14, 115, 60, 12}, num),
        ctl::spin(IDC_PAR_SPIN_H, {74, 115, 10, 12}),
        ctl::edit(IDC_PAR_DEBORD_V, {92, 115, 60, 12}, num),
        ctl::spin(IDC_PAR_SPIN_V, {152, 115, 10, 12}),
        ctl::group(kStatic, L"Présent sur le côté reliure de la page", {7, 138, 163, 26}),
        ctl::radio(IDC_PAR_RELIURE_OUI, L"Oui", {14, 149, 50, 10}, true),
        ctl::radio(IDC_PAR_RELIURE_NON, L"Non", {90, 149, 50, 10}, false),
        ctl::picture(IDC_PAR_IMAGE, IDB_AUCUN_CHOIX, {180, 7, 143, 127}),
        ctl::group(kStatic, L"Carroyage", {7, 168, 316, 44}),
        ctl::label(kStatic, L"Hauteur", {120, 176, 50, 8}),
        ctl::label(kStatic, L"Largeur", {180, 176, 50, 8}),
        ctl::label(kStatic, L"Taille du carreau (m)", {14, 186, 100, 8}),
        ctl::edit(IDC_PAR_TAILLE_HAUTEUR, {120, 184, 50, 12}, num | WS_DISABLED | WS_GROUP),
        ctl::edit(IDC_PAR_TAILLE_LARGEUR, {180, 184, 50, 12}, num | WS_DISABLED),
        ctl::label(kStatic, L"Nbre de carreaux", {14, 199, 100, 8}),
        ctl::edit(IDC_PAR_NOMBRE_HAUTEUR, {120, 197, 50, 12}, num | WS_DISABLED),
        ctl::edit(IDC_PAR_NOMBRE_LARGEUR, {180, 197, 50, 12}, num | WS_DISABLED),
        ctl::button(IDC_PAR_CALCULER, L"Calculer", {250, 190, 60, 14}, WS_TABSTOP | WS_DISABLED),
        ctl::defButton(IDOK, L"Valider", {206, 216, 56, 14}, WS_TABSTOP | WS_DISABLED),
        ctl::button(IDCANCEL, L"Annuler", {267, 216, 56, 14}),
    };
    return t;
}

DialogTemplate EmpriseTemplate() {
    DialogTemplate t;
    t.id = IDD_ATLAS_EMPRISE;
    t.caption = L"Emprise de l'atlas";
    t.cx = 250;
    t.cy = 170;
    // Without ES_NUMBER, unlike num, so characters other than digits can be typed into the
    // coordinates; text is right-aligned.
    const unsigned coordinate = ES_AUTOHSCROLL | ES_RIGHT | WS_TABSTOP;
    const unsigned num = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    t.controls = {
        ctl::group(kStatic, L"Etendue de l'atlas", {7, 7, 236, 62}),
        ctl::label(kStatic, L"Coin Nord-Ouest", {60, 17, 80, 8}),
        ctl::label(kStatic, L"Coin Sud-Est", {150, 17, 80, 8}),
        ctl::label(kStatic, L"X (en m)", {14, 30, 40, 8}),
        ctl::edit(IDC_EMP_NO_X, {60, 28, 80, 12}, coordinate),
        ctl::edit(IDC_EMP_SE_X, {150, 28, 80, 12}, coordinate),
        ctl::label(kStatic, L"Y (en m)", {14, 47, 40, 8}),
        ctl::edit(IDC_EMP_NO_Y, {60, 45, 80, 12}, coordinate),
        ctl::edit(IDC_EMP_SE_Y, {150, 45, 80, 12}, coordinate),
        ctl::group(kStatic, L"Numérotation", {7, 73, 236, 70}),
        ctl::label(kStatic, L"Première page", {14, 84, 80, 8}),
        ctl::label(kStatic, L"Colonne", {14, 97, 40, 8}),
        ctl::edit(IDC_EMP_COLONNE, {60, 95, 40, 12}, num),
        ctl::label(kStatic, L"Ligne", {14, 114, 40, 8}),
        ctl::edit(IDC_EMP_LIGNE, {60, 112, 40, 12}, num),
        ctl::group(IDC_EMP_TYPE_GROUPE, L"Type de la première page", {120, 84, 116, 52}),
        ctl::radio(IDC_EMP_TYPE_1, L"", {128, 97, 100, 10}, true),
        ctl::radio(IDC_EMP_TYPE_2, L"", {128, 114, 100, 10}, false),
        ctl::defButton(IDOK, L"Valider", {126, 149, 56, 14}, WS_TABSTOP | WS_GROUP),
        ctl::button(IDCANCEL, L"Annuler", {187, 149, 56, 14}),
    };
    return t;
}

// ---- Wizard -------------------------------------------------------------------

constexpr int kPanelWidth = 270;
// Size of each wizard step's panel; AddStep and WizardTemplate derive positions and the dialog
// size from these.
constexpr int kPanelHeight = 180;

// For each step, the ids of the controls it adds, kStatic labels and the panel group itself
// excepted.
struct StepLayout {
    std::map<int, std::vector<int>> controls;  // step -> ids
};

// A function-local static shared by AddStep, WizardTemplate and WizardStepControls; it is filled
// only while WizardTemplate runs.
StepLayout& Steps() {
    static StepLayout layout;
    return layout;
}

// Adds the controls of one step, placed inside that step's panel: the
// resource lays the panels side by side, the wizard stacks them at creation.
void AddStep(DialogTemplate& t, int step, std::vector<ControlTemplate> controls) {
    // Panels sit 275 units apart, starting at 7: step 1 at 7, step 2 at 282, step 8 at 1932,
    // ending at 2202.
    const int dx = 7 + (step - 1) * (kPanelWidth + 5);
    // The panel's id is IDC_WIZ_PANEL_FIRST plus step - 1, which needs the eight panel ids to be
    // consecutive.
    t.controls.push_back(ctl::group(IDC_WIZ_PANEL_FIRST + step - 1, L"", {dx, 7, kPanelWidth, kPanelHeight}));
    std::vector<int>& ids = Steps().controls[step];
    for (ControlTemplate& c : controls) {
        // Step controls are written relative to their panel; this moves them onto it.
        c.rect.x += dx;
        c.rect.y += 7;
        // Labels with kStatic are left out of the step list, since the program never addresses
        // them.
        if (c.id != kStatic) ids.push_back(c.id);
        t.controls.push_back(std::move(c));
    }
}

DialogTemplate WizardTemplate() {
    DialogTemplate t;
    t.id = IDD_WIZARD_ATLAS;
    t.caption = L"Assistant";
    t.modeless = true;
    // 8 panels of 275 plus 9 gives 2209, leaving a 7-unit margin after the last panel's right edge
    // at 2202.
    t.cx = 8 * (kPanelWidth + 5) + 9;
    // 214 high: panels run from 7 to 187 and the buttons from 194 to 208.
    t.cy = kPanelHeight + 34;
    // AddStep only appends, so without this a second build would list every step's ids twice.
    Steps().controls.clear();
    const unsigned num = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
    // Digit-only and right-aligned, used for the extent coordinates of step 7, unlike the
    // free-text coordinates of the extent dialog.
    const unsigned numRight = num | ES_RIGHT;

    // Almost all wizard texts are empty here; the labels, groups and buttons receive their text at
    // run time.
    AddStep(t, 1,
            {
                ctl::label(IDC_WIZ_TITRE, L"", {10, 8, 250, 10}, SS_CENTER),
                ctl::picture(IDC_WIZ_IMAGE_1, IDB_BIENVENUE_ATLAS, {10, 24, 64, 64}),
                ctl::label(IDC_WIZ_EXPLICATION, L"", {82, 24, 110, 80}),
                ctl::picture(IDC_WIZ_IMAGE_2, IDB_BIENVENUE_PAGES, {196, 24, 64, 64}),
                ctl::label(IDC_WIZ_NOM_LABEL, L"", {10, 120, 70, 8}),
                ctl::edit(IDC_WIZ_NOM, {82, 118, 150, 12}),
            });
    AddStep(t, 2,
            {
                ctl::group(IDC_WIZ_ORIENT_GROUPE, L"", {10, 8, 250, 32}),
                ctl::radio(IDC_R_POR, L"", {20, 21, 80, 10}, true),
                ctl::radio(IDC_R_PAY, L"", {130, 21, 80, 10}, false),
                ctl::group(IDC_WIZ_FORMAT_GROUPE, L"", {10, 48, 250, 34}),
                ctl::combo(IDC_WIZ_FORMAT, {20, 61, 120, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP),
            });
    AddStep(t, 3,
            {
                ctl::group(IDC_WIZ_ECHELLE_GROUPE, L"", {10, 8, 250, 32}),
                ctl::combo(IDC_WIZ_ECHELLE, {20, 21, 120, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                ctl::group(IDC_WIZ_GRANDEUR_GROUPE, L"", {10, 48, 250, 32}),
                ctl::edit(IDC_WIZ_GRANDEUR, {20, 61, 80, 12}, ES_AUTOHSCROLL | ES_RIGHT | WS_DISABLED),
                ctl::group(IDC_WIZ_DEBORD_GROUPE, L"", {10, 88, 250, 32}),
                ctl::edit(IDC_WIZ_DEBORD_H, {20, 101, 60, 12}, num),
                ctl::spin(IDC_WIZ_SPIN_H, {80, 101, 10, 12}),
                ctl::edit(IDC_WIZ_DEBORD_V, {110, 101, 60, 12}, num),
                ctl::spin(IDC_WIZ_SPIN_V, {170, 101, 10, 12}),
            });
    AddStep(t, 4,
            {
                ctl::group(IDC_WIZ_RELIURE_GROUPE, L"", {10, 8, 250, 32}),
                ctl::radio(IDC_R_DEB_REL_AVEC, L"", {20, 21, 80, 10}, true),
                ctl::radio(IDC_R_DEB_REL_SANS, L"", {130, 21, 80, 10}, false),
                ctl::picture(IDC_WIZ_IMAGE_RELIURE, IDB_PORTRAIT_AVEC_DEBORD, {70, 48, 130, 120}, false),
            });
    // Step 5: the strips lie over the page picture; their places follow the
    // orientation (the wizard moves them).
    AddStep(t, 5,
            {
                ctl::label(IDC_WIZ_BANDEAU_TEXTE, L"", {10, 4, 250, 18}),
                ctl::group(IDC_WIZ_BANDEAU_GROUPE, L"", {10, 24, 120, 34}),
                ctl::radio(IDC_R_BAND_POS_EXT, L"", {16, 34, 100, 10}, true),
                ctl::radio(IDC_R_BAND_POS_INT, L"", {16, 45, 100, 10}, false),
                ctl::picture(IDC_WIZ_IMAGE_BANDEAUX, IDB_PORTRAIT_AVEC_DEBORD, {140, 24, 120, 100}, false),
                ctl::picture(IDC_WIZ_BANDE_NORD, IDB_BANDE_H_PRESENTE, {150, 24, 100, 6}, true),
                ctl::picture(IDC_WIZ_BANDE_SUD, IDB_BANDE_H_ABSENTE, {150, 118, 100, 6}, true),
                ctl::picture(IDC_WIZ_BANDE_OUEST, IDB_BANDE_V_PRESENTE, {140, 34, 6, 80}, true),
                ctl::picture(IDC_WIZ_BANDE_EST, IDB_BANDE_V_ABSENTE, {254, 34, 6, 80}, true),
                ctl::picture(IDC_WIZ_BANDE_RELIURE_OUEST, IDB_BANDE_V_PRESENTE, {202, 34, 6, 80}, true),
                ctl::picture(IDC_WIZ_BANDE_RELIURE_EST, IDB_BANDE_V_ABSENTE, {192, 34, 6, 80}, true),
                ctl::picture(IDC_WIZ_BANDE_RELIURE_NORD, IDB_BANDE_H_PRESENTE, {150, 76, 100, 6}, true),
                ctl::picture(IDC_WIZ_BANDE_RELIURE_SUD, IDB_BANDE_H_ABSENTE, {150, 68, 100, 6}, true),
                ctl::group(IDC_WIZ_CARRO_GROUPE, L"", {10, 62, 126, 112}),
                ctl::label(IDC_WIZ_COL_HAUTEUR, L"", {66, 72, 30, 8}),
                ctl::label(IDC_WIZ_COL_LARGEUR, L"", {100, 72, 30, 8}),
                ctl::label(IDC_WIZ_LIGNE_TAILLE, L"", {14, 86, 50, 8}),
                ctl::edit(IDC_WIZ_TAILLE_HAUTEUR, {66, 84, 30, 12}, num | WS_GROUP),
                ctl::edit(IDC_WIZ_TAILLE_LARGEUR, {100, 84, 30, 12}, num),
                ctl::label(IDC_WIZ_LIGNE_NOMBRE, L"", {14, 102, 50, 16}),
                ctl::edit(IDC_WIZ_NOMBRE_HAUTEUR, {66, 100, 30, 12}, num),
                ctl::edit(IDC_WIZ_NOMBRE_LARGEUR, {100, 100, 30, 12}, num),
                ctl::button(IDC_B_CALCULER, L"", {40, 150, 60, 14}),
            });
    AddStep(t, 6,
            {
                ctl::group(IDC_WIZ_SENS_GROUPE, L"", {10, 8, 250, 166}),
                ctl::picture(IDC_WIZ_IMAGE_SENS, IDB_PORTRAIT_AVEC_DEBORD, {70, 30, 130, 120}, false),
                ctl::picture(IDC_WIZ_FLECHE_V_A_OUEST, IDB_FLECHE_SUD, {60, 50, 8, 40}, true),
                ctl::picture(IDC_WIZ_FLECHE_V_A_EST, IDB_FLECHE_SUD, {126, 50, 8, 40}, true),
                ctl::picture(IDC_WIZ_FLECHE_H_A_NORD, IDB_FLECHE_EST, {80, 20, 40, 8}, true),
                ctl::picture(IDC_WIZ_FLECHE_H_A_SUD, IDB_FLECHE_EST, {80, 152, 40, 8}, true),
                ctl::picture(IDC_WIZ_FLECHE_V_B_OUEST, IDB_FLECHE_SUD, {136, 50, 8, 40}, true),
                ctl::picture(IDC_WIZ_FLECHE_V_B_EST, IDB_FLECHE_SUD, {202, 50, 8, 40}, true),
                ctl::picture(IDC_WIZ_FLECHE_H_B_NORD, IDB_FLECHE_EST, {150, 20, 40, 8}, true),
                ctl::picture(IDC_WIZ_FLECHE_H_B_SUD, IDB_FLECHE_EST, {150, 152, 40, 8}, true),
            });
    AddStep(t, 7,
            {
                ctl::group(IDC_WIZ_EMPRISE_GROUPE, L"", {10, 8, 250, 62}),
                ctl::label(IDC_WIZ_COL_NO, L"", {60, 18, 80, 8}),
                ctl::label(IDC_WIZ_COL_SE, L"", {150, 18, 80, 8}),
                ctl::label(IDC_WIZ_LIGNE_X, L"", {16, 31, 40, 8}),
                ctl::edit(IDC_WIZ_X1, {60, 29, 80, 12}, numRight),
                ctl::edit(IDC_WIZ_X2, {150, 29, 80, 12}, numRight),
                ctl::label(IDC_WIZ_LIGNE_Y, L"", {16, 48, 40, 8}),
                ctl::edit(IDC_WIZ_Y1, {60, 46, 80, 12}, numRight),
                ctl::edit(IDC_WIZ_Y2, {150, 46, 80, 12}, numRight),
                ctl::button(IDC_B_SAISIE, L"", {170, 74, 90, 14}),
                ctl::group(IDC_WIZ_NUMERO_GROUPE, L"", {10, 92, 120, 50}),
                ctl::label(IDC_WIZ_LIGNE_LABEL, L"", {16, 106, 40, 8}),
                ctl::edit(IDC_WIZ_LIGNE, {60, 104, 40, 12}, num),
                ctl::label(IDC_WIZ_COLONNE_LABEL, L"", {16, 123, 40, 8}),
                ctl::edit(IDC_WIZ_COLONNE, {60, 121, 40, 12}, num),
                ctl::group(IDC_WIZ_TYPE_GROUPE, L"", {140, 92, 120, 50}),
                ctl::radio(IDC_R_TUILE_NouO, L"", {148, 106, 100, 10}, true),
                ctl::radio(IDC_R_TUILE_SouE, L"", {148, 123, 100, 10}, false),
            });
    // The four list boxes share one rectangle, {10, 46, 250, 120}, lying one over another beneath
    // the tab control.
    AddStep(
        t, 8,
        {
            ctl::tab(IDC_WIZ_ONGLETS, {10, 8, 250, 20}),
            ctl::label(IDC_WIZ_MODELES_LABEL, L"", {10, 34, 60, 8}),
            ctl::listBox(IDC_WIZ_MODELES_PAGE, {10, 46, 250, 120},
                         LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_GROUP),
            ctl::listBox(IDC_WIZ_MODELES_TA, {10, 46, 250, 120}, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
            ctl::listBox(IDC_WIZ_MODELES_LEGENDE, {10, 46, 250, 120}, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
            ctl::listBox(IDC_WIZ_MODELES_MODE_EMPLOI, {10, 46, 250, 120},
                         LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP),
        });

    // The navigation buttons go below the panels and through push_back, outside AddStep, so they
    // belong to no step's list.
    const int buttonsY = kPanelHeight + 14;
    t.controls.push_back(ctl::button(IDC_B_PREC, L"", {7, buttonsY, 60, 14}, WS_TABSTOP | WS_GROUP));
    t.controls.push_back(ctl::defButton(IDC_B_SUI, L"", {72, buttonsY, 60, 14}));
    t.controls.push_back(ctl::button(IDCANCEL, L"", {137, buttonsY, 60, 14}));
    return t;
}

}  // namespace

// emplace keeps an entry already present under the same id rather than replacing it.
void AddAtlasDialogTemplates(std::map<int, plat::ui::DialogTemplate>& table) {
    table.emplace(IDD_ATLAS_PARAMETRES, ParametresTemplate());
    table.emplace(IDD_ATLAS_EMPRISE, EmpriseTemplate());
    table.emplace(IDD_WIZARD_ATLAS, WizardTemplate());
}

const std::vector<int>& WizardStepControls(int step) {
    FindAddOnDialogTemplate(IDD_WIZARD_ATLAS);  // builds the step lists
    static const std::vector<int> none;
    // Steps other than 1 to 8 get the shared empty list.
    auto it = Steps().controls.find(step);
    // The reference points into the static map; a later WizardTemplate call clears that map, and
    // clearing invalidates it.
    return it == Steps().controls.end() ? none : it->second;
}
