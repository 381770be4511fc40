// The wizard's own texts: what its controls show at creation and the
// title of each step.
#include "addon/atlas/CWizardAtlas.h"
#include "addon/atlas/CWizardAtlasParts.h"

#include <iterator>

using namespace plat::ui;

namespace wizard {

namespace {

// Texts the wizard gives its controls at creation.
const ControlText kTexts[] = {
    {IDC_B_PREC, L"<< Précédent"},
    {IDC_B_SUI, kNextText},
    {IDCANCEL, L"Annuler"},
    {IDC_WIZ_TITRE, L"Orvalis V4.7"},
    {IDC_WIZ_EXPLICATION,
     L"Bienvenue dans l'assistant de paramétrage de l'Atlas.\n\nCet assistant permet "
     L"d'enchaîner et de contrôler la saisie des paramètres de votre Atlas"},
    {IDC_WIZ_NOM_LABEL, L"Nom de l'Atlas"},
    {IDC_WIZ_NOM, L"Atlas"},
    {IDC_WIZ_ORIENT_GROUPE, L"Orientation de l'Atlas"},
    {IDC_R_POR, L"Portrait"},
    {IDC_R_PAY, L"Paysage"},
    {IDC_WIZ_FORMAT_GROUPE, L"Format du papier de l'Atlas"},
    {IDC_WIZ_ECHELLE_GROUPE, L"Echelle de l'Atlas"},
    {IDC_WIZ_GRANDEUR_GROUPE, L"Ordre de grandeur de la tuile (en m terrain)"},
    {IDC_WIZ_DEBORD_GROUPE, L"Taille du débord (en m terrain) Horizontal puis Vertical"},
    {IDC_WIZ_DEBORD_H, L"500"},
    {IDC_WIZ_RELIURE_GROUPE, L"Souhaitez-vous un débord sur la reliure ?"},
    {IDC_R_DEB_REL_AVEC, L"Avec"},
    {IDC_R_DEB_REL_SANS, L"Sans"},
    {IDC_WIZ_BANDEAU_TEXTE,
     L"Votre format comporte des bandeaux nécessaires à la numérotation d'un carroyage "
     L"créé sur chaque page."},
    {IDC_WIZ_BANDEAU_GROUPE, L"Emplacement des bandeaux"},
    {IDC_R_BAND_POS_EXT, L"Bord de la tuile"},
    {IDC_R_BAND_POS_INT, L"Intérieur du débord"},
    {IDC_WIZ_CARRO_GROUPE, L"Taille/Nombre des carreaux"},
    {IDC_WIZ_COL_HAUTEUR, L"Hauteur"},
    {IDC_WIZ_COL_LARGEUR, L"Largeur"},
    {IDC_WIZ_LIGNE_TAILLE, L"Taille en m"},
    {IDC_WIZ_LIGNE_NOMBRE, L"Nombre de carreaux"},
    {IDC_B_CALCULER, L"Calculer"},
    {IDC_WIZ_SENS_GROUPE, L"Sens de numérotation des bandeaux"},
    {IDC_WIZ_EMPRISE_GROUPE, L"Emprise de l'Atlas"},
    {IDC_WIZ_COL_NO, L"Coin Nord-Ouest"},
    {IDC_WIZ_COL_SE, L"Coin Sud-Est"},
    {IDC_WIZ_LIGNE_X, L"X (en m)"},
    {IDC_WIZ_LIGNE_Y, L"Y (en m)"},
    {IDC_B_SAISIE, L"Saisie à la souris"},
    {IDC_WIZ_NUMERO_GROUPE, L"Numéro de la première page"},
    {IDC_WIZ_LIGNE_LABEL, L"Ligne"},
    {IDC_WIZ_LIGNE, L"10"},
    {IDC_WIZ_COLONNE_LABEL, L"Colonne"},
    {IDC_WIZ_COLONNE, L"10"},
    {IDC_WIZ_TYPE_GROUPE, L"Type de la tuile du coin supérieur gauche"},
    {IDC_R_TUILE_NouO, L"Nord ou Ouest"},
    {IDC_R_TUILE_SouE, L"Sud ou Est"},
    {IDC_WIZ_MODELES_LABEL, L"Modèles:"},
};

}  // namespace

// Returns the table and writes its entry count into `count`. The table has no end marker, so
// callers must read exactly `count` entries. The pointer stays valid for the whole run because
// `kTexts` is a namespace-scope array.
const ControlText* ControlTexts(size_t& count) {
    count = std::size(kTexts);
    return kTexts;
}

// Four wide-string captions with external linkage, so other files index this array directly. Valid
// indices are 0 to 3 only.
const wchar_t* const kTemplateTabs[4] = {L"Page", L"Tableau d'assemblage", L"Légende", L"Mode d'emploi"};

}  // namespace wizard

// Maps a wizard step from 1 to 8 to its title. Only six steps are counted: steps 5 and 6 show as
// parts 2 and 3 of step 4, so step 7 reads "5/6" and step 8 reads "6/6". Any other number, 0
// included, gives an empty string, so callers must handle an empty title.
std::wstring CWIZARD_ATLAS::StepTitle(int step) {
    switch (step) {
        case 1:
            return L"Etape 1/6";
        case 2:
            return L"Etape 2/6";
        case 3:
            return L"Etape 3/6";
        case 4:
            return L"Etape 4/6";
        case 5:
            return L"Etape 4/6 - Partie 2";
        case 6:
            return L"Etape 4/6 - Partie 3";
        case 7:
            return L"Etape 5/6";
        case 8:
            return L"Etape 6/6";
        default:
            return {};
    }
}
