/*
 * Runs the atlas parameter dialog: controls are filled from the members, the grid edits react to
 * each other while m_suppress is clear, and Valider checks the entries and copies them back into
 * the members. The grid holds two pairs, cell counts and cell sizes. Typing in one pair empties
 * the other, and Calculer derives the missing pair through RunGridCalculation. Changing
 * orientation, overlaps, format, scale or binding empties the grid, so it must be computed again.
 * m_suppress is raised whenever the dialog writes the edits itself, so its own writes do not set
 * off these reactions.
 */
#include "addon/atlas/AtlDlgNewAtlas.h"

#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlGridCells.h"
#include "addon/atlas/AtlNameText.h"
#include "addon/atlas/AtlasName.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/res/AtlasDialogTemplates.h"

#include <xgo.h>

using namespace plat::ui;

namespace {

// The four grid edits, enabled together by the first click on a binding option.
constexpr int kGridEdits[] = {IDC_PAR_TAILLE_HAUTEUR, IDC_PAR_TAILLE_LARGEUR, IDC_PAR_NOMBRE_HAUTEUR,
                              IDC_PAR_NOMBRE_LARGEUR};

}  // namespace

AtlDlgNewAtlas::AtlDlgNewAtlas() : Dialog(*FindAddOnDialogTemplate(IDD_ATLAS_PARAMETRES)) {}

bool AtlDlgNewAtlas::onInitDialog() {
    Dialog::onInitDialog();
    // Raised for the whole of initialisation; otherwise the overlap texts set below would clear
    // the grid through onCommand.
    m_suppress = 1;
    setCaption(GetMenuCaptionForDialog(1311));
    setText(IDC_PAR_PORTRAIT, OrientationText(Orientation::Portrait));
    setText(IDC_PAR_PAYSAGE, OrientationText(Orientation::Paysage));
    setText(IDC_PAR_NOM, m_nom);
    setText(IDC_PAR_DEBORD_H, std::to_wstring(m_debordH));
    setText(IDC_PAR_DEBORD_V, std::to_wstring(m_debordV));

    const auto scales = GetScaleList();
    int scaleSel = -1;
    for (const AtlScale& s : scales) {
        const int index = addString(IDC_PAR_ECHELLE, s.m_name);
        // The index returned by addString is kept, so the selection points at the row actually
        // added, and the first entry with the member's denominator wins. Example: with 1/500 and
        // 1/1000 listed and m_echelle 1000, the 1/1000 row is selected. With no match, row 0 is
        // selected; with an empty list, nothing is.
        if (scaleSel < 0 && s.m_denominator == m_echelle) scaleSel = index;
    }
    setCurSel(IDC_PAR_ECHELLE, scales.empty() ? -1 : (scaleSel < 0 ? 0 : scaleSel));

    const auto formats = GetFormatList();
    int formatSel = -1;
    for (const AtlFormat& f : formats) {
        const int index = addString(IDC_PAR_FORMAT, f.m_name);
        if (formatSel < 0 && f.m_name == m_format) formatSel = index;
    }
    setCurSel(IDC_PAR_FORMAT, formats.empty() ? -1 : (formatSel < 0 ? 0 : formatSel));

    // Any orientation other than Paysage, Unknown included, is shown and stored as portrait.
    if (m_orientation == kOrientPaysage) {
        checkRadioButton(IDC_PAR_PORTRAIT, IDC_PAR_PAYSAGE, IDC_PAR_PAYSAGE);
    } else {
        checkRadioButton(IDC_PAR_PORTRAIT, IDC_PAR_PAYSAGE, IDC_PAR_PORTRAIT);
        m_orientation = kOrientPortrait;
    }
    spinSetRange(IDC_PAR_SPIN_H, 0, 30000);
    spinSetRange(IDC_PAR_SPIN_V, 0, 30000);
    UpdatePicture();
    m_suppress = 0;
    return true;
}

int AtlDlgNewAtlas::PictureForState() const {
    const bool portrait = isDlgButtonChecked(IDC_PAR_PORTRAIT) == BST_CHECKED;
    const bool paysage = isDlgButtonChecked(IDC_PAR_PAYSAGE) == BST_CHECKED;
    const bool non = isDlgButtonChecked(IDC_PAR_RELIURE_NON) == BST_CHECKED;
    // The picture needs both an orientation and a binding option. RELIURE_NON picks the pictures
    // without overlap; the other binding option picks those with overlap.
    if ((!portrait && !paysage) || !BindingChosen()) return IDB_AUCUN_CHOIX;
    if (portrait) return non ? IDB_PORTRAIT_SANS_DEBORD : IDB_PORTRAIT_AVEC_DEBORD;
    return non ? IDB_PAYSAGE_SANS_DEBORD : IDB_PAYSAGE_AVEC_DEBORD;
}

void AtlDlgNewAtlas::UpdatePicture() {
    setBitmap(IDC_PAR_IMAGE, PictureForState());
}

bool AtlDlgNewAtlas::BindingChosen() const {
    return isDlgButtonChecked(IDC_PAR_RELIURE_OUI) == BST_CHECKED ||
           isDlgButtonChecked(IDC_PAR_RELIURE_NON) == BST_CHECKED;
}

// Clearing a count is a change of that edit: its reaction clears the sizes.
void AtlDlgNewAtlas::ClearCounts() {
    setText(IDC_PAR_NOMBRE_HAUTEUR, L"");
    setText(IDC_PAR_NOMBRE_LARGEUR, L"");
}

void AtlDlgNewAtlas::OnGridEditChanged(int id) {
    // Example: typing in a size edit empties both count edits, and typing in a count edit empties
    // both size edits, so only one pair carries typed values. The emptying runs with m_suppress
    // raised, so the emptied edits do not in turn clear this pair. The buttons are refreshed even
    // after the dialog's own writes.
    if (!m_suppress) {
        const bool isSize = id == IDC_PAR_TAILLE_HAUTEUR || id == IDC_PAR_TAILLE_LARGEUR;
        const int other1 = isSize ? IDC_PAR_NOMBRE_HAUTEUR : IDC_PAR_TAILLE_HAUTEUR;
        const int other2 = isSize ? IDC_PAR_NOMBRE_LARGEUR : IDC_PAR_TAILLE_LARGEUR;
        m_suppress = 1;
        if (!getText(other1).empty()) setText(other1, L"");
        if (!getText(other2).empty()) setText(other2, L"");
        m_suppress = 0;
    }
    UpdateGridButtons();
}

void AtlDlgNewAtlas::UpdateGridButtons() {
    // The grid stays locked until the binding-side option is chosen.
    if (!BindingChosen()) return;
    GridTexts t{getText(IDC_PAR_NOMBRE_LARGEUR), getText(IDC_PAR_NOMBRE_HAUTEUR), getText(IDC_PAR_TAILLE_LARGEUR),
                getText(IDC_PAR_TAILLE_HAUTEUR)};
    // Calculer is enabled when exactly one pair is complete. OK is enabled when the grid is fully
    // filled or fully empty; in onOK, fully empty means one cell per tile.
    enable(IDC_PAR_CALCULER, t.oneMissingPair());
    enable(IDOK, t.allFilled() || t.allEmpty());
}

bool AtlDlgNewAtlas::onCommand(int id, int notifyCode) {
    switch (id) {
        case IDC_PAR_RELIURE_OUI:
        case IDC_PAR_RELIURE_NON:
            if (notifyCode != BN_CLICKED) return false;
            // A binding click unlocks the grid edits and OK, then empties the grid so that a grid
            // computed under the other option does not remain.
            UpdatePicture();
            for (int edit : kGridEdits)
                enable(edit, true);
            enable(IDOK, true);
            ClearCounts();
            UpdateGridButtons();
            return true;
        case IDC_PAR_PORTRAIT:
        case IDC_PAR_PAYSAGE:
            if (notifyCode != BN_CLICKED) return false;
            UpdatePicture();
            ClearCounts();
            return true;
        case IDC_PAR_DEBORD_H:
        case IDC_PAR_DEBORD_V:
            // The overlap edits clear the grid only on user edits, because the dialog's own writes
            // happen with m_suppress raised. Only EN_CHANGE is reported as handled.
            if (notifyCode == EN_CHANGE && !m_suppress) ClearCounts();
            return notifyCode == EN_CHANGE;
        case IDC_PAR_FORMAT:
        case IDC_PAR_ECHELLE:
            if (notifyCode == CBN_SELCHANGE) ClearCounts();
            return notifyCode == CBN_SELCHANGE;
        case IDC_PAR_TAILLE_HAUTEUR:
        case IDC_PAR_TAILLE_LARGEUR:
        case IDC_PAR_NOMBRE_HAUTEUR:
        case IDC_PAR_NOMBRE_LARGEUR:
            if (notifyCode != EN_CHANGE) return false;
            OnGridEditChanged(id);
            return true;
        case IDC_PAR_CALCULER:
            if (notifyCode != BN_CLICKED) return false;
            Calculer();
            return true;
        default:
            return false;
    }
}

CATLAS AtlDlgNewAtlas::AtlasFromControls() const {
    CATLAS atlas;
    atlas.NomAtlas = getText(IDC_PAR_NOM);
    // When neither radio is checked, this also gives landscape. Format and scale are looked up by
    // their shown text; an entry that is no longer in the lists gives a default-constructed value.
    atlas.OrientAtlas = isDlgButtonChecked(IDC_PAR_PORTRAIT) == BST_CHECKED ? kOrientPortrait : kOrientPaysage;
    const int formatSel = getCurSel(IDC_PAR_FORMAT);
    if (formatSel >= 0) atlas.Format = FindFormat(getItemText(IDC_PAR_FORMAT, formatSel)).value_or(AtlFormat());
    const int scaleSel = getCurSel(IDC_PAR_ECHELLE);
    if (scaleSel >= 0) atlas.Echelle = FindScaleByName(getItemText(IDC_PAR_ECHELLE, scaleSel)).value_or(AtlScale());
    atlas.AtlasOriente = isDlgButtonChecked(IDC_PAR_RELIURE_NON) == BST_CHECKED;
    atlas.Debord = DecimalToLong(getText(IDC_PAR_DEBORD_H));
    atlas.DebordV = DecimalToLong(getText(IDC_PAR_DEBORD_V));
    atlas.Carte = XgoGetCurrentMap();
    return atlas;
}

bool AtlDlgNewAtlas::Calculer() {
    CATLAS atlas = AtlasFromControls();
    GridTexts t{getText(IDC_PAR_NOMBRE_LARGEUR), getText(IDC_PAR_NOMBRE_HAUTEUR), getText(IDC_PAR_TAILLE_LARGEUR),
                getText(IDC_PAR_TAILLE_HAUTEUR)};
    // On failure the user has already been told, and the edits stay as they were.
    if (!RunGridCalculation(atlas, t)) return false;
    // The results are written with m_suppress raised; otherwise each write would empty the
    // opposite pair.
    m_suppress = 1;
    setText(IDC_PAR_NOMBRE_LARGEUR, t.countAcross);
    setText(IDC_PAR_NOMBRE_HAUTEUR, t.countDown);
    setText(IDC_PAR_TAILLE_LARGEUR, t.sizeAcross);
    setText(IDC_PAR_TAILLE_HAUTEUR, t.sizeDown);
    m_suppress = 0;
    m_carroX = DecimalToLong(t.countAcross);
    m_carroY = DecimalToLong(t.countDown);
    // All four edits are now filled, so this enables OK again.
    UpdateGridButtons();
    return true;
}

void AtlDlgNewAtlas::onOK() {
    // Reset first, so every early return leaves m_ok at 0.
    m_ok = 0;
    GridTexts t{getText(IDC_PAR_NOMBRE_LARGEUR), getText(IDC_PAR_NOMBRE_HAUTEUR), getText(IDC_PAR_TAILLE_LARGEUR),
                getText(IDC_PAR_TAILLE_HAUTEUR)};
    if (t.allEmpty()) {
        if (KvQuestionBox(L"L'atlas que vous voulez créer ne contiendra qu'un seul carreau par tuile.\nConfirmer "
                          L"vous votre choix ?",
                          L"Paramètrage atlas", kMbYesNo | MB_ICONQUESTION) != IDYES)
            return;
        // An empty grid becomes one cell across and one cell down, written without setting off the
        // edit reactions and then completed by Calculer. If Calculer fails, the checks below still
        // run.
        m_suppress = 1;
        setText(IDC_PAR_NOMBRE_LARGEUR, L"1");
        setText(IDC_PAR_NOMBRE_HAUTEUR, L"1");
        m_suppress = 0;
        Calculer();
    } else if (!t.allFilled()) {
        // A partly filled grid is refused without a message; UpdateGridButtons keeps OK disabled
        // in that state.
        return;
    }

    if (!BindingChosen()) {
        KvExceptWarn(L"Faîtes le choix entre un Atlas Orienté ou non.").Show();
        return;
    }
    // Read again because Calculer may have rewritten the edits.
    t = GridTexts{getText(IDC_PAR_NOMBRE_LARGEUR), getText(IDC_PAR_NOMBRE_HAUTEUR), getText(IDC_PAR_TAILLE_LARGEUR),
                  getText(IDC_PAR_TAILLE_HAUTEUR)};
    if (!t.sizesComplete() && !t.countsComplete()) {
        KvExceptWarn(L"Définissez de manière correcte le carroyage de l'atlas.").Show();
        return;
    }
    // An atlas without a name would give its subtypes the bare patterns.
    const std::wstring name = Trimmed(getText(IDC_PAR_NOM));
    if (name.empty()) {
        KvExceptWarn(L"Veuillez saisir un nom").Show();
        setFocus(IDC_PAR_NOM);
        return;
    }
    if (const auto problem = AtlasNameProblem(name)) {
        KvExceptWarn(*problem).Show();
        setFocus(IDC_PAR_NOM);
        return;
    }

    // The page must be drawable as generation will draw it; say so now
    // rather than at page creation.
    CATLAS atlas = AtlasFromControls();
    atlas.CarroX = DecimalToLong(t.countAcross);
    atlas.CarroY = DecimalToLong(t.countDown);
    atlas.BandeauExterieurDebord = GetCurrentBandPosition();
    // The page check runs only when there is a current map; with none, the values are accepted
    // unchecked.
    if (atlas.Carte && !atlas.PAR_VerifierPage()) return;

    m_nom = name;
    m_orientation = isDlgButtonChecked(IDC_PAR_PORTRAIT) == BST_CHECKED ? kOrientPortrait : kOrientPaysage;
    m_debordH = DecimalToLong(getText(IDC_PAR_DEBORD_H));
    m_debordV = DecimalToLong(getText(IDC_PAR_DEBORD_V));
    const int formatSel = getCurSel(IDC_PAR_FORMAT);
    m_format = formatSel >= 0 ? getItemText(IDC_PAR_FORMAT, formatSel) : std::wstring();
    const int scaleSel = getCurSel(IDC_PAR_ECHELLE);
    const auto scale = scaleSel >= 0 ? FindScaleByName(getItemText(IDC_PAR_ECHELLE, scaleSel)) : std::nullopt;
    // 0 when no scale is selected or its text is no longer in the list.
    m_echelle = scale ? scale->m_denominator : 0;
    m_oriente = isDlgButtonChecked(IDC_PAR_RELIURE_NON) == BST_CHECKED ? 1 : 0;
    m_carroX = DecimalToLong(t.countAcross);
    m_carroY = DecimalToLong(t.countDown);
    m_ok = 1;
    endDialog(IDOK);
}

void AtlDlgNewAtlas::onCancel() {
    m_ok = 0;
    endDialog(IDCANCEL);
}
