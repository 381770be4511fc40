#include "addon/atlas/CWizardAtlas.h"

#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlGridCells.h"
#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/RectMouseMode.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "addon/shell/AtlasCommands.h"
#include "addon/shell/CarroyageApp.h"
#include "addon/shell/KvExcept.h"
#include "addon/shell/Settings.h"
#include "platform/codepage/CodePage.h"

#include <xgo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>
#include <utility>

using namespace plat::ui;

namespace {

constexpr wchar_t kNoTemplate[] = L"Aucun modèle disponible";
constexpr wchar_t kNextText[] = L"Suivant >>";
constexpr wchar_t kCreateText[] = L"Créer";

constexpr int kStrips[] = {IDC_WIZ_BANDE_NORD,         IDC_WIZ_BANDE_SUD,           IDC_WIZ_BANDE_OUEST,
                           IDC_WIZ_BANDE_EST,          IDC_WIZ_BANDE_RELIURE_OUEST, IDC_WIZ_BANDE_RELIURE_EST,
                           IDC_WIZ_BANDE_RELIURE_NORD, IDC_WIZ_BANDE_RELIURE_SUD};
constexpr int kVerticalArrows[] = {IDC_WIZ_FLECHE_V_A_OUEST, IDC_WIZ_FLECHE_V_A_EST, IDC_WIZ_FLECHE_V_B_OUEST,
                                   IDC_WIZ_FLECHE_V_B_EST};
constexpr int kHorizontalArrows[] = {IDC_WIZ_FLECHE_H_A_NORD, IDC_WIZ_FLECHE_H_A_SUD, IDC_WIZ_FLECHE_H_B_NORD,
                                     IDC_WIZ_FLECHE_H_B_SUD};

// Template lists of step 8 with the MEP key of their kind, in tab order.
struct TemplateList {
    int listId;
    const wchar_t* kindKey;
};
constexpr TemplateList kTemplateLists[] = {{IDC_WIZ_MODELES_PAGE, L"Page"},
                                           {IDC_WIZ_MODELES_TA, L"TableauAssemblage"},
                                           {IDC_WIZ_MODELES_LEGENDE, L"Legende"},
                                           {IDC_WIZ_MODELES_MODE_EMPLOI, L"ModeEmploi"}};

// Texts the wizard gives its controls at creation.
const std::pair<int, const wchar_t*> kTexts[] = {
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

std::wstring Trimmed(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The objects of windows that closed themselves: a window cannot delete
// itself while one of its own handlers runs, so it is deleted later.
std::vector<std::unique_ptr<CWIZARD_ATLAS>>& Retired() {
    static std::vector<std::unique_ptr<CWIZARD_ATLAS>> retired;
    return retired;
}

void DeleteRetired() {
    Retired().clear();
}

// Page rectangles of the pair picture (dialog units inside the picture).
struct PageRects {
    DlgRect a, b;
};
PageRects PagesOfPicture(const DlgRect& pic, bool portrait) {
    if (portrait) return {{pic.x + 8, pic.y + 10, 56, 100}, {pic.x + 66, pic.y + 10, 56, 100}};
    return {{pic.x + 10, pic.y + 5, 110, 54}, {pic.x + 10, pic.y + 61, 110, 54}};
}

}  // namespace

// ---- Free rules ------------------------------------------------------------------

WizardBand WizardStripBand(int stripId, bool avec, bool portrait) {
    using B = WizardBand;
    switch (stripId) {
        case IDC_WIZ_BANDE_NORD:
            return B::Nord;
        case IDC_WIZ_BANDE_SUD:
            return (!avec && !portrait) ? B::Nord : B::Sud;
        case IDC_WIZ_BANDE_OUEST:
            return B::Ouest;
        case IDC_WIZ_BANDE_EST:
            return (!avec && portrait) ? B::Ouest : B::Est;
        case IDC_WIZ_BANDE_RELIURE_OUEST:
            return (avec && portrait) ? B::Ouest : B::Hidden;
        case IDC_WIZ_BANDE_RELIURE_EST:
            return (avec && portrait) ? B::Est : B::Hidden;
        case IDC_WIZ_BANDE_RELIURE_NORD:
            return (avec && !portrait) ? B::Nord : B::Hidden;
        case IDC_WIZ_BANDE_RELIURE_SUD:
            return (avec && !portrait) ? B::Sud : B::Hidden;
        default:
            return B::Hidden;
    }
}

long WizardOrdreDeGrandeur(int32_t formatWidth, int32_t formatHeight, uint32_t denominator) {
    // Millimetres of paper times the scale, in metres.
    const double side = std::min(formatWidth, formatHeight) / 1000.0 * denominator;
    if (!(side >= 0) || side > 2.0e9) return -1;
    double o = std::trunc(side);
    if (o >= 100) {
        const double d = std::floor(std::log10(o));
        const double f = std::pow(10.0, d - 1);
        const double q = o / f;
        double k = std::floor(q);
        if (q - std::floor(q) > 0.5) k += 1;
        o = std::trunc(k * f);
    }
    return static_cast<long>(o);
}

// ---- Construction ------------------------------------------------------------------

CWIZARD_ATLAS::CWIZARD_ATLAS() : Dialog(*FindAddOnDialogTemplate(IDD_WIZARD_ATLAS)) {}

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

bool CWIZARD_ATLAS::onInitDialog() {
    Dialog::onInitDialog();
    m_suppress = 1;
    for (const AtlFormat& f : GetFormatList())
        addString(IDC_WIZ_FORMAT, f.m_name);
    if (getCount(IDC_WIZ_FORMAT) > 0) setCurSel(IDC_WIZ_FORMAT, 0);
    for (const AtlScale& s : GetScaleList())
        addString(IDC_WIZ_ECHELLE, s.m_name);
    if (getCount(IDC_WIZ_ECHELLE) > 0) setCurSel(IDC_WIZ_ECHELLE, 0);
    checkRadioButton(IDC_R_POR, IDC_R_PAY, IDC_R_POR);
    checkRadioButton(IDC_R_DEB_REL_AVEC, IDC_R_DEB_REL_SANS, IDC_R_DEB_REL_AVEC);
    checkRadioButton(IDC_R_BAND_POS_INT, IDC_R_BAND_POS_EXT, IDC_R_BAND_POS_EXT);
    checkRadioButton(IDC_R_TUILE_NouO, IDC_R_TUILE_SouE, IDC_R_TUILE_NouO);
    spinSetBuddy(IDC_WIZ_SPIN_H, IDC_WIZ_DEBORD_H);
    spinSetBuddy(IDC_WIZ_SPIN_V, IDC_WIZ_DEBORD_V);
    spinSetRange(IDC_WIZ_SPIN_H, 0, 30000);
    spinSetRange(IDC_WIZ_SPIN_V, 0, 30000);
    for (const auto& [id, text] : kTexts)
        setText(id, text);

    ArrangePanels();
    for (int step = 1; step <= 8; ++step)
        for (int id : WizardStepControls(step))
            show(id, false);
    enable(IDC_B_PREC, false);
    enable(IDC_B_SUI, false);
    enable(IDCANCEL, true);
    for (const wchar_t* tab : {L"Page", L"Tableau d'assemblage", L"Légende", L"Mode d'emploi"})
        tabInsertItem(IDC_WIZ_ONGLETS, tabCount(IDC_WIZ_ONGLETS), tab);
    ShowStep(1);
    m_suppress = 0;
    return true;
}

// Every panel goes where the first one is; the buttons go under them, Next on
// the right; the window shrinks to fit. The frames stay hidden.
void CWIZARD_ATLAS::ArrangePanels() {
    const DlgRect first = getControlRect(IDC_WIZ_PANEL_FIRST);
    for (int step = 1; step <= 8; ++step) {
        const int panel = IDC_WIZ_PANEL_FIRST + step - 1;
        const DlgRect r = getControlRect(panel);
        const int dx = r.x - first.x, dy = r.y - first.y;
        moveControl(panel, first);
        show(panel, false);
        enable(panel, false);
        if (dx == 0 && dy == 0) continue;
        for (int id : WizardStepControls(step)) {
            DlgRect c = getControlRect(id);
            c.x -= dx;
            c.y -= dy;
            moveControl(id, c);
        }
    }
    const int y = first.y + first.cy + 7;
    const int right = first.x + first.cx;
    moveControl(IDC_B_SUI, {right - 60, y, 60, 14});
    moveControl(IDC_B_PREC, {right - 125, y, 60, 14});
    moveControl(IDCANCEL, {right - 190, y, 60, 14});
    setSize(right + 7, y + 21);
}

// ---- Values of the controls ----------------------------------------------------------

std::wstring CWIZARD_ATLAS::Name() const {
    return Trimmed(getText(IDC_WIZ_NOM));
}

std::wstring CWIZARD_ATLAS::Orientation() const {
    return isDlgButtonChecked(IDC_R_POR) == BST_CHECKED ? kOrientPortrait : kOrientPaysage;
}

AtlFormat CWIZARD_ATLAS::Format() const {
    const int sel = getCurSel(IDC_WIZ_FORMAT);
    return sel < 0 ? AtlFormat() : FindFormat(getItemText(IDC_WIZ_FORMAT, sel)).value_or(AtlFormat());
}

AtlScale CWIZARD_ATLAS::Scale() const {
    const int sel = getCurSel(IDC_WIZ_ECHELLE);
    return sel < 0 ? AtlScale() : FindScaleByName(getItemText(IDC_WIZ_ECHELLE, sel)).value_or(AtlScale());
}

bool CWIZARD_ATLAS::FormatHasBand() const {
    return Format().m_bandThickness != 0;
}

int CWIZARD_ATLAS::PairPicture() const {
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    if (portrait) return avec ? IDB_PORTRAIT_AVEC_DEBORD : IDB_PORTRAIT_SANS_DEBORD;
    return avec ? IDB_PAYSAGE_AVEC_DEBORD : IDB_PAYSAGE_SANS_DEBORD;
}

// A CATLAS with what the steps hold so far.
CATLAS CWIZARD_ATLAS::AtlasFromControls() const {
    CATLAS atlas;
    atlas.NomAtlas = Name();
    atlas.OrientAtlas = Orientation();
    atlas.Format = Format();
    atlas.Echelle = Scale();
    atlas.Debord = DecimalToLong(getText(IDC_WIZ_DEBORD_H));
    atlas.DebordV = DecimalToLong(getText(IDC_WIZ_DEBORD_V));
    atlas.AtlasOriente = isDlgButtonChecked(IDC_R_DEB_REL_SANS) == BST_CHECKED;
    atlas.BandeauOnNord = m_bandNord != 0;
    atlas.BandeauOnSud = m_bandSud != 0;
    atlas.BandeauOnEst = m_bandEst != 0;
    atlas.BandeauOnOuest = m_bandOuest != 0;
    atlas.Carte = XgoGetCurrentMap();
    return atlas;
}

// ---- Steps ------------------------------------------------------------------------------

void CWIZARD_ATLAS::ShowStep(int step) {
    if (m_step != step || m_step < 1) {
        for (int id : WizardStepControls(m_step))
            show(id, false);
        enable(IDC_WIZ_PANEL_FIRST + m_step - 1, false);
        if (m_step == 8) setText(IDC_B_SUI, kNextText);
    }
    m_step = step;
    setCaption(GetMenuCaption(1305) + L" (" + StepTitle(step) + L")");
    for (int id : WizardStepControls(step))
        show(id, true);
    enable(IDC_WIZ_PANEL_FIRST + step - 1, true);
    enable(IDC_B_PREC, step != 1);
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
            const double t = PaperToMapLength(map, Scale().m_denominator, format.m_bandThickness);
            int32_t oh = 0, ov = 0;
            MetresToMapLength(map, DecimalToLong(getText(IDC_WIZ_DEBORD_H)), oh);
            MetresToMapLength(map, DecimalToLong(getText(IDC_WIZ_DEBORD_V)), ov);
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
            enable(IDC_WIZ_TYPE_GROUPE, !avec);
            enable(IDC_R_TUILE_NouO, !avec);
            enable(IDC_R_TUILE_SouE, !avec);
            if (avec) {
                setText(IDC_R_TUILE_NouO, L"Nord ou Ouest");
                setText(IDC_R_TUILE_SouE, L"Sud ou Est");
            } else {
                setText(IDC_R_TUILE_NouO, portrait ? L"Ouest" : L"Nord");
                setText(IDC_R_TUILE_SouE, portrait ? L"Est" : L"Sud");
            }
            break;
        }
        case 8:
            setText(IDC_B_SUI, kCreateText);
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
            if (name.empty()) {
                KvAppMessageBox(L"Veuillez saisir un nom");
                return;
            }
            CATLAS atlas;
            atlas.NomAtlas = name;
            atlas.Carte = XgoGetCurrentMap();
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
                if (getText(id).empty()) {
                    GridCalculation(false);
                    return;
                }
            }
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
            ShowStep(FormatHasBand() ? 6 : 4);
            return;
        default:
            ShowStep(m_step - 1);
            return;
    }
}

// ---- Grid of cells -----------------------------------------------------------------------

void CWIZARD_ATLAS::GridCalculation(bool fromCalculer) {
    if (fromCalculer) SetCurrentBandPosition(isDlgButtonChecked(IDC_R_BAND_POS_EXT) == BST_CHECKED);
    CATLAS atlas = AtlasFromControls();
    GridTexts t{getText(IDC_WIZ_NOMBRE_LARGEUR), getText(IDC_WIZ_NOMBRE_HAUTEUR), getText(IDC_WIZ_TAILLE_LARGEUR),
                getText(IDC_WIZ_TAILLE_HAUTEUR)};
    if (!RunGridCalculation(atlas, t)) return;
    const uint8_t previous = m_suppress;
    m_suppress = 1;
    setText(IDC_WIZ_NOMBRE_LARGEUR, t.countAcross);
    setText(IDC_WIZ_NOMBRE_HAUTEUR, t.countDown);
    setText(IDC_WIZ_TAILLE_LARGEUR, t.sizeAcross);
    setText(IDC_WIZ_TAILLE_HAUTEUR, t.sizeDown);
    m_suppress = previous;
}

void CWIZARD_ATLAS::ClearSizes(bool withFlag) {
    const uint8_t previous = m_suppress;
    if (withFlag) m_suppress = 1;
    setText(IDC_WIZ_TAILLE_HAUTEUR, L"");
    setText(IDC_WIZ_TAILLE_LARGEUR, L"");
    m_suppress = previous;
}

void CWIZARD_ATLAS::ClearCounts(bool withFlag) {
    const uint8_t previous = m_suppress;
    if (withFlag) m_suppress = 1;
    setText(IDC_WIZ_NOMBRE_HAUTEUR, L"");
    setText(IDC_WIZ_NOMBRE_LARGEUR, L"");
    m_suppress = previous;
}

// ---- Order of magnitude and templates -------------------------------------------------------

void CWIZARD_ATLAS::OrderOfMagnitude() {
    const AtlFormat format = Format();
    const AtlScale scale = Scale();
    const long o = format.m_name.empty() || scale.m_name.empty()
                       ? -1
                       : WizardOrdreDeGrandeur(format.m_width, format.m_height, scale.m_denominator);
    if (o < 0) {
        setText(IDC_WIZ_GRANDEUR, L"N/A");
        return;
    }
    setText(IDC_WIZ_GRANDEUR, std::to_wstring(o));
    // An overlap above a quarter of the page is brought down to it.
    const long quarter = o / 4;
    for (int id : {IDC_WIZ_DEBORD_H, IDC_WIZ_DEBORD_V})
        if (quarter < DecimalToLong(getText(id))) setText(id, std::to_wstring(quarter));
}

std::wstring CWIZARD_ATLAS::TemplatePrefix(const std::wstring& kindKey) const {
    return GetLayoutSetting(L"Modele") + GetLayoutSetting(kindKey) + Format().m_name +
           GetLayoutSetting(Orientation() == kOrientPaysage ? L"Paysage" : L"Portrait");
}

void CWIZARD_ATLAS::FillTemplateLists() {
    XGOMAP map = XgoGetCurrentMap();
    for (const TemplateList& list : kTemplateLists) {
        resetContent(list.listId);
        const std::wstring prefix = TemplatePrefix(list.kindKey);
        for (long layout = map ? XgoGetFirstLayout(map) : 0; layout != 0; layout = XgoGetNextLayout(map, layout)) {
            char buffer[1024] = {};
            if (XgoGetLayoutName(map, layout, buffer, sizeof buffer) <= 0) continue;
            const std::wstring name = plat::fromAnsi(buffer);
            if (!prefix.empty() && name.find(prefix) != std::wstring::npos)
                addString(list.listId, name.substr(std::min(prefix.size(), name.size())));
        }
        if (getCount(list.listId) == 0) addString(list.listId, kNoTemplate);
    }
}

std::wstring CWIZARD_ATLAS::ChosenTemplate(int listId, const std::wstring& kindKey) const {
    const int sel = getCurSel(listId);
    if (sel < 0) return {};
    const std::wstring entry = getItemText(listId, sel);
    if (entry == kNoTemplate) return {};
    return TemplatePrefix(kindKey) + entry;
}

void CWIZARD_ATLAS::ShowTemplateList(int tab) {
    for (int i = 0; i < 4; ++i)
        show(kTemplateLists[i].listId, i == tab);
}

// ---- Pictures ---------------------------------------------------------------------------------

void CWIZARD_ATLAS::DrawPagePictures() {
    const int picture = PairPicture();
    setBitmap(IDC_WIZ_IMAGE_RELIURE, picture);
    setBitmap(IDC_WIZ_IMAGE_BANDEAUX, picture);
    setBitmap(IDC_WIZ_IMAGE_SENS, picture);
}

void CWIZARD_ATLAS::DrawStrips() {
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    // Without overlap on the binding, no band runs along it.
    if (!avec) {
        if (portrait)
            m_bandEst = 0;
        else
            m_bandSud = 0;
    }
    for (int strip : kStrips) {
        const WizardBand band = WizardStripBand(strip, avec, portrait);
        const bool onStep = m_step == 5;
        show(strip, onStep && band != WizardBand::Hidden);
        if (band == WizardBand::Hidden) continue;
        bool present = false;
        switch (band) {
            case WizardBand::Nord:
                present = m_bandNord;
                break;
            case WizardBand::Sud:
                present = m_bandSud;
                break;
            case WizardBand::Est:
                present = m_bandEst;
                break;
            case WizardBand::Ouest:
                present = m_bandOuest;
                break;
            case WizardBand::Hidden:
                break;
        }
        const bool horizontal = strip == IDC_WIZ_BANDE_NORD || strip == IDC_WIZ_BANDE_SUD ||
                                strip == IDC_WIZ_BANDE_RELIURE_NORD || strip == IDC_WIZ_BANDE_RELIURE_SUD;
        setBitmap(strip, horizontal ? (present ? IDB_BANDE_H_PRESENTE : IDB_BANDE_H_ABSENTE)
                                    : (present ? IDB_BANDE_V_PRESENTE : IDB_BANDE_V_ABSENTE));
    }
}

void CWIZARD_ATLAS::ToggleStrip(int stripId) {
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    switch (WizardStripBand(stripId, avec, portrait)) {
        case WizardBand::Nord:
            m_bandNord = !m_bandNord;
            break;
        case WizardBand::Sud:
            m_bandSud = !m_bandSud;
            break;
        case WizardBand::Est:
            m_bandEst = !m_bandEst;
            break;
        case WizardBand::Ouest:
            m_bandOuest = !m_bandOuest;
            break;
        case WizardBand::Hidden:
            return;
    }
    DrawStrips();
    if (!m_suppress) ClearSizes(false);
}

// One vertical and one horizontal arrow along each page: with the overlap on
// the binding the two pages read alike; without it they face each other, so
// the second page's arrow runs along its outer edge.
void CWIZARD_ATLAS::DrawArrows() {
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    const PageRects pages = PagesOfPicture(getControlRect(IDC_WIZ_IMAGE_SENS), portrait);
    auto vertical = [](const DlgRect& page, bool east) {
        return DlgRect{east ? page.x + page.cx - 9 : page.x + 1, page.y + page.cy / 2 - 20, 8, 40};
    };
    auto horizontal = [](const DlgRect& page, bool south) {
        return DlgRect{page.x + page.cx / 2 - 20, south ? page.y + page.cy - 9 : page.y + 1, 40, 8};
    };
    moveControl(IDC_WIZ_FLECHE_V_A_OUEST, vertical(pages.a, false));
    moveControl(IDC_WIZ_FLECHE_V_A_EST, vertical(pages.a, true));
    moveControl(IDC_WIZ_FLECHE_V_B_OUEST, vertical(pages.b, false));
    moveControl(IDC_WIZ_FLECHE_V_B_EST, vertical(pages.b, true));
    moveControl(IDC_WIZ_FLECHE_H_A_NORD, horizontal(pages.a, false));
    moveControl(IDC_WIZ_FLECHE_H_A_SUD, horizontal(pages.a, true));
    moveControl(IDC_WIZ_FLECHE_H_B_NORD, horizontal(pages.b, false));
    moveControl(IDC_WIZ_FLECHE_H_B_SUD, horizontal(pages.b, true));

    const bool onStep = m_step == 6;
    const bool mirrorColumns = !avec && portrait;  // side by side, facing
    const bool mirrorRows = !avec && !portrait;    // one above the other, facing
    show(IDC_WIZ_FLECHE_V_A_OUEST, onStep);
    show(IDC_WIZ_FLECHE_V_A_EST, false);
    show(IDC_WIZ_FLECHE_V_B_OUEST, onStep && !mirrorColumns);
    show(IDC_WIZ_FLECHE_V_B_EST, onStep && mirrorColumns);
    show(IDC_WIZ_FLECHE_H_A_NORD, onStep);
    show(IDC_WIZ_FLECHE_H_A_SUD, false);
    show(IDC_WIZ_FLECHE_H_B_NORD, onStep && !mirrorRows);
    show(IDC_WIZ_FLECHE_H_B_SUD, onStep && mirrorRows);
    for (int id : kVerticalArrows)
        setBitmap(id, BandeauV_NS ? IDB_FLECHE_SUD : IDB_FLECHE_NORD);
    for (int id : kHorizontalArrows)
        setBitmap(id, BandeauH_OE ? IDB_FLECHE_EST : IDB_FLECHE_OUEST);
}

// ---- Reactions ------------------------------------------------------------------------------------

bool CWIZARD_ATLAS::onCommand(int id, int notifyCode) {
    auto clicked = [&] { return notifyCode == BN_CLICKED || notifyCode == STN_CLICKED; };
    switch (id) {
        case IDC_B_SUI:
            if (clicked()) Next();
            return true;
        case IDC_B_PREC:
            if (clicked()) Previous();
            return true;
        case IDC_B_CALCULER:
            if (clicked()) GridCalculation(true);
            return true;
        case IDC_B_SAISIE:
            if (clicked()) {
                ArmRectangleMouseMode();
                showWindow(false);
            }
            return true;
        case IDC_R_BAND_POS_INT:
        case IDC_R_BAND_POS_EXT:
            if (clicked()) {
                SetCurrentBandPosition(id == IDC_R_BAND_POS_EXT);
                ClearSizes(true);
            }
            return true;
        case IDC_R_DEB_REL_AVEC:
        case IDC_R_DEB_REL_SANS:
            if (clicked()) setBitmap(IDC_WIZ_IMAGE_RELIURE, PairPicture());
            return true;
        case IDC_WIZ_ECHELLE:
            if (notifyCode == CBN_SELCHANGE) OrderOfMagnitude();
            return notifyCode == CBN_SELCHANGE;
        case IDC_WIZ_NOMBRE_HAUTEUR:
        case IDC_WIZ_NOMBRE_LARGEUR:
            if (notifyCode == EN_CHANGE && !m_suppress) ClearSizes(true);
            return notifyCode == EN_CHANGE;
        case IDC_WIZ_TAILLE_HAUTEUR:
        case IDC_WIZ_TAILLE_LARGEUR:
            if (notifyCode == EN_CHANGE && !m_suppress) ClearCounts(true);
            return notifyCode == EN_CHANGE;
        default:
            break;
    }
    if (std::find(std::begin(kStrips), std::end(kStrips), id) != std::end(kStrips)) {
        if (clicked()) ToggleStrip(id);
        return true;
    }
    if (std::find(std::begin(kVerticalArrows), std::end(kVerticalArrows), id) != std::end(kVerticalArrows)) {
        if (clicked()) {
            BandeauV_NS = !BandeauV_NS;
            DrawArrows();
        }
        return true;
    }
    if (std::find(std::begin(kHorizontalArrows), std::end(kHorizontalArrows), id) != std::end(kHorizontalArrows)) {
        if (clicked()) {
            BandeauH_OE = !BandeauH_OE;
            DrawArrows();
        }
        return true;
    }
    return false;
}

std::intptr_t CWIZARD_ATLAS::onNotify(int id, int code, NotifyInfo& info) {
    if (id == IDC_WIZ_ONGLETS && code == TCN_SELCHANGE) {
        ShowTemplateList(tabGetCurSel(IDC_WIZ_ONGLETS));
        return 0;
    }
    return Dialog::onNotify(id, code, info);
}

void CWIZARD_ATLAS::onCancel() {
    CloseSelf();
}

void CWIZARD_ATLAS::CloseSelf() {
    CCarroyageApp& app = TheApp();
    if (app.wizardWindow == this) {
        app.wizardWindow = nullptr;
        Retired().emplace_back(this);
    }
    destroyWindow();
}

// ---- Extent, existing atlas, creation -----------------------------------------------------------

void CWIZARD_ATLAS::SetExtentFromRectangle(const std::array<int32_t, 4>& rectangle) {
    CATLAS atlas = AtlasFromControls();
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (!atlas.PAR_CalculerEmprise(rectangle.data(), xMin, yMin, xMax, yMax)) {
        KvAppMessageBox(L"DEBUG: PB calcul emprise");
        return;
    }
    setText(IDC_WIZ_X1, std::to_wstring(xMin));
    setText(IDC_WIZ_Y1, std::to_wstring(yMin));
    setText(IDC_WIZ_X2, std::to_wstring(xMax));
    setText(IDC_WIZ_Y2, std::to_wstring(yMax));
}

void CWIZARD_ATLAS::InitFromAtlas(const CATLAS& atlas) {
    const uint8_t previous = m_suppress;
    m_suppress = 1;
    setText(IDC_WIZ_NOM, atlas.NomAtlas);
    setCurSel(IDC_WIZ_FORMAT, findStringExact(IDC_WIZ_FORMAT, 0, atlas.Format.m_name));
    if (!atlas.Echelle.m_name.empty()) selectString(IDC_WIZ_ECHELLE, 1, atlas.Echelle.m_name);
    setText(IDC_WIZ_DEBORD_H, std::to_wstring(atlas.Debord));
    setText(IDC_WIZ_DEBORD_V, std::to_wstring(atlas.DebordV));
    setText(IDC_WIZ_NOMBRE_LARGEUR, std::to_wstring(atlas.CarroX));
    setText(IDC_WIZ_NOMBRE_HAUTEUR, std::to_wstring(atlas.CarroY));
    // The loaded extent is 10 stored units inside the covered one, so that
    // the same grid of pages comes out again.
    setText(IDC_WIZ_X1, std::to_wstring(atlas.NOX));
    setText(IDC_WIZ_Y1, std::to_wstring(static_cast<int64_t>(atlas.NOY) + 10));
    setText(IDC_WIZ_X2, std::to_wstring(static_cast<int64_t>(atlas.SEX) - 10));
    setText(IDC_WIZ_Y2, std::to_wstring(atlas.SEY));
    checkRadioButton(IDC_R_POR, IDC_R_PAY, atlas.OrientAtlas == kOrientPortrait ? IDC_R_POR : IDC_R_PAY);
    BandeauV_NS = atlas.BandeauV_NS;
    BandeauH_OE = atlas.BandeauH_OE;
    m_bandNord = atlas.BandeauOnNord;
    m_bandSud = atlas.BandeauOnSud;
    m_bandEst = atlas.BandeauOnEst;
    m_bandOuest = atlas.BandeauOnOuest;
    checkRadioButton(IDC_R_DEB_REL_AVEC, IDC_R_DEB_REL_SANS,
                     atlas.AtlasOriente ? IDC_R_DEB_REL_SANS : IDC_R_DEB_REL_AVEC);
    checkRadioButton(IDC_R_BAND_POS_INT, IDC_R_BAND_POS_EXT,
                     atlas.BandeauExterieurDebord ? IDC_R_BAND_POS_EXT : IDC_R_BAND_POS_INT);
    m_suppress = previous;
}

void CWIZARD_ATLAS::Create() {
    CATLAS atlas = AtlasFromControls();
    if (FormatHasBand()) {
        atlas.CarroX = DecimalToLong(getText(IDC_WIZ_NOMBRE_LARGEUR));
        atlas.CarroY = DecimalToLong(getText(IDC_WIZ_NOMBRE_HAUTEUR));
    } else {
        atlas.CarroX = atlas.CarroY = 1;
        atlas.BandeauOnNord = atlas.BandeauOnSud = atlas.BandeauOnEst = atlas.BandeauOnOuest = false;
    }
    if (getText(IDC_WIZ_COLONNE).empty()) setText(IDC_WIZ_COLONNE, L"10");
    if (getText(IDC_WIZ_LIGNE).empty()) setText(IDC_WIZ_LIGNE, L"10");
    atlas.PremiereColonne = DecimalToLong(getText(IDC_WIZ_COLONNE));
    atlas.PremiereLigne = DecimalToLong(getText(IDC_WIZ_LIGNE));
    const int32_t x1 = DecimalToLong(getText(IDC_WIZ_X1)), x2 = DecimalToLong(getText(IDC_WIZ_X2));
    const int32_t y1 = DecimalToLong(getText(IDC_WIZ_Y1)), y2 = DecimalToLong(getText(IDC_WIZ_Y2));
    atlas.NOX = std::min(x1, x2);
    atlas.SEX = std::max(x1, x2);
    atlas.NOY = std::min(y1, y2);
    atlas.SEY = std::max(y1, y2);
    atlas.MEPPag = ChosenTemplate(IDC_WIZ_MODELES_PAGE, L"Page");
    atlas.MEPTA = ChosenTemplate(IDC_WIZ_MODELES_TA, L"TableauAssemblage");
    atlas.MEPME = ChosenTemplate(IDC_WIZ_MODELES_MODE_EMPLOI, L"ModeEmploi");
    atlas.MEPLeg = ChosenTemplate(IDC_WIZ_MODELES_LEGENDE, L"Legende");
    atlas.BandeauV_NS = BandeauV_NS != 0;
    atlas.BandeauH_OE = BandeauH_OE != 0;
    atlas.BandeauExterieurDebord = isDlgButtonChecked(IDC_R_BAND_POS_EXT) == BST_CHECKED;
    const bool first = isDlgButtonChecked(IDC_R_TUILE_NouO) == BST_CHECKED;
    if (isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED)
        atlas.SensNumerotation = L"Normal";
    else if (Orientation() == kOrientPaysage)
        atlas.SensNumerotation = first ? L"Nord" : L"Sud";
    else
        atlas.SensNumerotation = first ? L"Ouest" : L"Est";

    CloseSelf();
    // The window is gone; only the local copy is used from here.
    atlas.CRE_CreerAtlas();
}

// ---- The shell's entry points for the wizard ---------------------------------------------------------

CWIZARD_ATLAS* CreateWizardWindow() {
    DeleteRetired();
    auto wizard = std::make_unique<CWIZARD_ATLAS>();
    if (!wizard->create(false)) return nullptr;
    return wizard.release();
}

void ShowAndCenterWizard(CWIZARD_ATLAS* wizard) {
    if (wizard && wizard->isCreated()) wizard->showWindow(true);
}

void DestroyWizardWindow(CWIZARD_ATLAS* wizard) {
    if (wizard) {
        wizard->destroyWindow();
        delete wizard;
    }
    DeleteRetired();
}

void WizardInitFromAtlas(CWIZARD_ATLAS* wizard, const CATLAS& atlas) {
    if (wizard && wizard->isCreated()) wizard->InitFromAtlas(atlas);
}

void WizardSetExtentFromRectangle(CWIZARD_ATLAS* wizard, const std::array<int32_t, 4>& rectangle) {
    if (wizard && wizard->isCreated()) wizard->SetExtentFromRectangle(rectangle);
}

void WizardShowAgain(CWIZARD_ATLAS* wizard) {
    if (wizard && wizard->isCreated() && !wizard->isWindowVisible()) wizard->showWindow(true);
}
