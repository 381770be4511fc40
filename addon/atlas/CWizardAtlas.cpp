/*
 * Runs the atlas creation wizard, a dialog whose eight steps hold the name, format, scale,
 * overlaps, bands, grid cells, extent, numbering and page layout templates. AtlasFromControls
 * copies the controls into a CATLAS, which the grid calculation and the extent rectangle use.
 * Create closes the window and runs the creation on that copy. m_suppress is raised around
 * programmatic text changes, so the count and size edits clear each other only when typed into.
 * The open window is reached through WizardWindow. A window that closes itself is parked in a
 * retired list and deleted at the next creation or destruction.
 */
#include "addon/atlas/CWizardAtlas.h"

#include "addon/atlas/AtlFormat.h"
#include "addon/atlas/AtlGridCells.h"
#include "addon/atlas/AtlNameText.h"
#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/CWizardAtlasParts.h"
#include "addon/atlas/MepTemplates.h"
#include "addon/atlas/RectMouseMode.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "platform/codepage/CodePage.h"

#include <xgo.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iterator>
#include <memory>
#include <utility>

using namespace plat::ui;
using namespace wizard;

namespace {

// Template lists of step 8 with the MEP key of their kind, in tab order.
struct TemplateList {
    int listId;
    const wchar_t* kindKey;
};
// Entry i of this table matches m_templateNames[i], and ShowTemplateList takes tab i for entry i.
constexpr TemplateList kTemplateLists[] = {{IDC_WIZ_MODELES_PAGE, L"Page"},
                                           {IDC_WIZ_MODELES_TA, L"TableauAssemblage"},
                                           {IDC_WIZ_MODELES_LEGENDE, L"Legende"},
                                           {IDC_WIZ_MODELES_MODE_EMPLOI, L"ModeEmploi"}};

// The objects of windows that closed themselves: a window cannot delete
// itself while one of its own handlers runs, so it is deleted later.
std::vector<std::unique_ptr<CWIZARD_ATLAS>>& Retired() {
    // Owns the retired windows until DeleteRetired, which is called only from CreateWizardWindow
    // and DestroyWizardWindow, outside any window handler.
    static std::vector<std::unique_ptr<CWIZARD_ATLAS>> retired;
    return retired;
}

void DeleteRetired() {
    Retired().clear();
}

}  // namespace

// Order of magnitude of a page's ground side, from the shorter paper side. Sides under 100 m are
// truncated; larger ones are rounded to two significant digits, with an exact half rounded down.
// Example: 210 mm at 1:25000 gives 5250 m, q 52.5 kept at 52, so 5200; 5260 m would give 5300.
long WizardOrdreDeGrandeur(int32_t formatWidth, int32_t formatHeight, uint32_t denominator) {
    // Millimetres of paper times the scale, in metres.
    const double side = std::min(formatWidth, formatHeight) / 1000.0 * denominator;
    // A negative or NaN side, or one above 2e9 metres, gives -1, which OrderOfMagnitude shows as
    // "N/A".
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

// m_suppress stays 1 while the controls are filled, so their change notifications do not clear the
// grid fields.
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
    // A new atlas starts from the current band position.
    checkRadioButton(IDC_R_BAND_POS_INT, IDC_R_BAND_POS_EXT,
                     GetCurrentBandPosition() ? IDC_R_BAND_POS_EXT : IDC_R_BAND_POS_INT);
    checkRadioButton(IDC_R_TUILE_NouO, IDC_R_TUILE_SouE, IDC_R_TUILE_NouO);
    spinSetBuddy(IDC_WIZ_SPIN_H, IDC_WIZ_DEBORD_H);
    spinSetBuddy(IDC_WIZ_SPIN_V, IDC_WIZ_DEBORD_V);
    // Overlaps set with the spin arrows stay between 0 and 30000.
    spinSetRange(IDC_WIZ_SPIN_H, 0, 30000);
    spinSetRange(IDC_WIZ_SPIN_V, 0, 30000);
    size_t textCount = 0;
    const ControlText* texts = ControlTexts(textCount);
    for (size_t i = 0; i < textCount; ++i)
        setText(texts[i].id, texts[i].text);

    // Every step's controls start hidden and the step buttons start disabled; ShowStep(1) then
    // shows the first step.
    ArrangePanels();
    for (int step = 1; step <= 8; ++step)
        for (int id : WizardStepControls(step))
            show(id, false);
    enable(IDC_B_PREC, false);
    enable(IDC_B_SUI, false);
    enable(IDCANCEL, true);
    // Each tab is appended at the current end, so the tabs keep the order of kTemplateTabs.
    for (const wchar_t* tab : kTemplateTabs)
        tabInsertItem(IDC_WIZ_ONGLETS, tabCount(IDC_WIZ_ONGLETS), tab);
    ShowStep(1);
    m_suppress = 0;
    return true;
}

// ---- Values of the controls ----------------------------------------------------------

std::wstring CWIZARD_ATLAS::Name() const {
    return Trimmed(getText(IDC_WIZ_NOM));
}

Orientation CWIZARD_ATLAS::ChosenOrientation() const {
    // Any state but portrait checked counts as landscape.
    return isDlgButtonChecked(IDC_R_POR) == BST_CHECKED ? kOrientPortrait : kOrientPaysage;
}

AtlFormat CWIZARD_ATLAS::Format() const {
    const int sel = getCurSel(IDC_WIZ_FORMAT);
    // No selection, or a name missing from the format list, gives a default-constructed format.
    // Scale does the same for scales.
    return sel < 0 ? AtlFormat() : FindFormat(getItemText(IDC_WIZ_FORMAT, sel)).value_or(AtlFormat());
}

AtlScale CWIZARD_ATLAS::Scale() const {
    const int sel = getCurSel(IDC_WIZ_ECHELLE);
    return sel < 0 ? AtlScale() : FindScaleByName(getItemText(IDC_WIZ_ECHELLE, sel)).value_or(AtlScale());
}

bool CWIZARD_ATLAS::FormatHasBand() const {
    // A zero band thickness means the format has no band; Create then forces a one-cell grid with
    // no band side.
    return Format().m_bandThickness != 0;
}

// A CATLAS with what the steps hold so far.
CATLAS CWIZARD_ATLAS::AtlasFromControls() const {
    // Members not set here keep their CATLAS defaults: grid counts, extent, first numbers,
    // numbering, templates and arrow directions. Create sets them.
    CATLAS atlas;
    atlas.NomAtlas = Name();
    atlas.OrientAtlas = ChosenOrientation();
    atlas.Format = Format();
    atlas.Echelle = Scale();
    atlas.Debord = DecimalToLong(getText(IDC_WIZ_DEBORD_H));
    atlas.DebordV = DecimalToLong(getText(IDC_WIZ_DEBORD_V));
    // AtlasOriente (no overlap on the binding side) corresponds to the "sans" button.
    atlas.AtlasOriente = isDlgButtonChecked(IDC_R_DEB_REL_SANS) == BST_CHECKED;
    atlas.BandeauOnNord = m_bandNord != 0;
    atlas.BandeauOnSud = m_bandSud != 0;
    atlas.BandeauOnEst = m_bandEst != 0;
    atlas.BandeauOnOuest = m_bandOuest != 0;
    atlas.BandeauExterieurDebord = isDlgButtonChecked(IDC_R_BAND_POS_EXT) == BST_CHECKED;
    atlas.Carte = XgoGetCurrentMap();
    return atlas;
}

// ---- Grid of cells -----------------------------------------------------------------------

void CWIZARD_ATLAS::GridCalculation(bool fromCalculer) {
    // Only the Calculer button stores the band position as the current default.
    if (fromCalculer) SetCurrentBandPosition(isDlgButtonChecked(IDC_R_BAND_POS_EXT) == BST_CHECKED);
    CATLAS atlas = AtlasFromControls();
    GridTexts t{getText(IDC_WIZ_NOMBRE_LARGEUR), getText(IDC_WIZ_NOMBRE_HAUTEUR), getText(IDC_WIZ_TAILLE_LARGEUR),
                getText(IDC_WIZ_TAILLE_HAUTEUR)};
    // On failure the typed texts stay as they are.
    if (!RunGridCalculation(atlas, t)) return;
    // The previous flag is restored rather than cleared, so a call made while already suppressed
    // stays suppressed.
    const uint8_t previous = m_suppress;
    // Suppressed so that writing the sizes does not clear the counts just written, and the other
    // way round.
    m_suppress = 1;
    setText(IDC_WIZ_NOMBRE_LARGEUR, t.countAcross);
    setText(IDC_WIZ_NOMBRE_HAUTEUR, t.countDown);
    setText(IDC_WIZ_TAILLE_LARGEUR, t.sizeAcross);
    setText(IDC_WIZ_TAILLE_HAUTEUR, t.sizeDown);
    m_suppress = previous;
}

// With withFlag set, the size edits' change handler skips ClearCounts. Without it, that handler
// runs ClearCounts as well, and all four fields end up empty.
void CWIZARD_ATLAS::ClearSizes(bool withFlag) {
    const uint8_t previous = m_suppress;
    if (withFlag) m_suppress = 1;
    setText(IDC_WIZ_TAILLE_HAUTEUR, L"");
    setText(IDC_WIZ_TAILLE_LARGEUR, L"");
    m_suppress = previous;
}

// Mirror of ClearSizes for the count edits.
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
    // Without a chosen format or scale the field shows "N/A" and the overlaps are left unchanged.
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

// Prefix = the settings for "Modele" and for the kind, then the format name, then the setting for
// the orientation. Layouts are searched by it.
std::wstring CWIZARD_ATLAS::TemplatePrefix(const std::wstring& kindKey) const {
    return GetLayoutSetting(L"Modele") + GetLayoutSetting(kindKey) + Format().m_name +
           GetLayoutSetting(ChosenOrientation() == kOrientPaysage ? L"Paysage" : L"Portrait");
}

void CWIZARD_ATLAS::FillTemplateLists() {
    XGOMAP map = XgoGetCurrentMap();
    for (size_t i = 0; i < std::size(kTemplateLists); ++i) {
        const TemplateList& list = kTemplateLists[i];
        resetContent(list.listId);
        m_templateNames[i].clear();
        const std::wstring prefix = TemplatePrefix(list.kindKey);
        // An empty prefix searches nothing, leaving only the placeholder entry.
        if (!prefix.empty())
            for (MepTemplate& found : FindMepTemplates(map, prefix)) {
                // The list sorts its entries: each one carries the index of its layout's real name.
                const int at = addString(list.listId, found.shown);
                setItemData(list.listId, at, static_cast<std::intptr_t>(m_templateNames[i].size()));
                m_templateNames[i].push_back(std::move(found.name));
            }
        // An empty list gets the kNoTemplate entry, which ChosenTemplate reads as no template.
        if (getCount(list.listId) == 0) addString(list.listId, kNoTemplate);
    }
}

std::wstring CWIZARD_ATLAS::ChosenTemplate(int listId) const {
    for (size_t i = 0; i < std::size(kTemplateLists); ++i) {
        if (kTemplateLists[i].listId != listId) continue;
        const int sel = getCurSel(listId);
        // The placeholder, no selection, an index out of range or an unknown list all give an
        // empty name.
        if (sel < 0 || getItemText(listId, sel) == kNoTemplate) return {};
        const std::intptr_t index = getItemData(listId, sel);
        if (index < 0 || static_cast<size_t>(index) >= m_templateNames[i].size()) return {};
        return m_templateNames[i][static_cast<size_t>(index)];
    }
    return {};
}

void CWIZARD_ATLAS::ShowTemplateList(int tab) {
    // Tab i shows list i of kTemplateLists and hides the other three.
    for (int i = 0; i < 4; ++i)
        show(kTemplateLists[i].listId, i == tab);
}

// ---- Reactions ------------------------------------------------------------------------------------

bool CWIZARD_ATLAS::onCommand(int id, int notifyCode) {
    // Both the button and the static click codes count as a click.
    auto clicked = [&] { return notifyCode == BN_CLICKED || notifyCode == STN_CLICKED; };
    // Button ids return true whatever the notification. The edits and the scale list return true
    // only for the notification they react to.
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
                // The window hides while the rectangle mouse mode is armed; WizardShowAgain shows
                // a hidden window again.
                ArmRectangleMouseMode();
                showWindow(false);
            }
            return true;
        case IDC_R_BAND_POS_INT:
        case IDC_R_BAND_POS_EXT:
            if (clicked()) {
                // The band position becomes the current default at once. The sizes are cleared
                // under suppression so the counts stay.
                SetCurrentBandPosition(id == IDC_R_BAND_POS_EXT);
                ClearSizes(true);
            }
            return true;
        case IDC_R_DEB_REL_AVEC:
        case IDC_R_DEB_REL_SANS:
            // The binding picture follows the overlap choice.
            if (clicked()) setBitmap(IDC_WIZ_IMAGE_RELIURE, PairPicture());
            return true;
        case IDC_WIZ_ECHELLE:
            if (notifyCode == CBN_SELCHANGE) OrderOfMagnitude();
            return notifyCode == CBN_SELCHANGE;
        case IDC_WIZ_NOMBRE_HAUTEUR:
        case IDC_WIZ_NOMBRE_LARGEUR:
            // Typing a count clears the sizes and typing a size clears the counts. Writes made
            // under m_suppress do neither.
            if (notifyCode == EN_CHANGE && !m_suppress) ClearSizes(true);
            return notifyCode == EN_CHANGE;
        case IDC_WIZ_TAILLE_HAUTEUR:
        case IDC_WIZ_TAILLE_LARGEUR:
            if (notifyCode == EN_CHANGE && !m_suppress) ClearCounts(true);
            return notifyCode == EN_CHANGE;
        default:
            break;
    }
    // Band strip ids toggle a band side; the arrow ids flip the numbering directions and redraw
    // the arrows.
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
    // A tab change shows the matching template list; other notifications go to Dialog.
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
    // Only the registered window clears the registration and hands itself to Retired. The object
    // outlives its own handler and is deleted later by DeleteRetired.
    CWIZARD_ATLAS*& window = WizardWindow();
    if (window == this) {
        window = nullptr;
        Retired().emplace_back(this);
    }
    // The window is destroyed in every case, registered or not.
    destroyWindow();
}

// ---- Extent, existing atlas, creation -----------------------------------------------------------

void CWIZARD_ATLAS::SetExtentFromRectangle(const std::array<int32_t, 4>& rectangle) {
    CATLAS atlas = AtlasFromControls();
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // This fails only without a current map; the four edits then keep their old values.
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
    // Suppressed so the loaded counts are not cleared by their change handlers.
    m_suppress = 1;
    setText(IDC_WIZ_NOM, atlas.NomAtlas);
    setCurSel(IDC_WIZ_FORMAT, findStringExact(IDC_WIZ_FORMAT, 0, atlas.Format.m_name));
    // An empty scale name leaves the scale selection as it was.
    if (!atlas.Echelle.m_name.empty()) selectString(IDC_WIZ_ECHELLE, 1, atlas.Echelle.m_name);
    setText(IDC_WIZ_DEBORD_H, std::to_wstring(atlas.Debord));
    setText(IDC_WIZ_DEBORD_V, std::to_wstring(atlas.DebordV));
    // Only the counts are loaded; the size edits are not written.
    setText(IDC_WIZ_NOMBRE_LARGEUR, std::to_wstring(atlas.CarroX));
    setText(IDC_WIZ_NOMBRE_HAUTEUR, std::to_wstring(atlas.CarroY));
    // The loaded extent is 10 stored units inside the covered one, so that
    // the same grid of pages comes out again.
    setText(IDC_WIZ_X1, std::to_wstring(atlas.NOX));
    // Example: NOX 0, width 10000 and three columns store SEX 30000. Reloaded as 29990,
    // PAR_CalculerGrille gives trunc(2.999 + 1) = 3 columns, where 30000 would give 4.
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
    // Empty first column or row numbers default to 10 and are written back into the dialog before
    // being read.
    if (getText(IDC_WIZ_COLONNE).empty()) setText(IDC_WIZ_COLONNE, L"10");
    if (getText(IDC_WIZ_LIGNE).empty()) setText(IDC_WIZ_LIGNE, L"10");
    atlas.PremiereColonne = DecimalToLong(getText(IDC_WIZ_COLONNE));
    atlas.PremiereLigne = DecimalToLong(getText(IDC_WIZ_LIGNE));
    const int32_t x1 = DecimalToLong(getText(IDC_WIZ_X1)), x2 = DecimalToLong(getText(IDC_WIZ_X2));
    const int32_t y1 = DecimalToLong(getText(IDC_WIZ_Y1)), y2 = DecimalToLong(getText(IDC_WIZ_Y2));
    // The two typed corners may come in any order; the extent is ordered here.
    atlas.NOX = std::min(x1, x2);
    atlas.SEX = std::max(x1, x2);
    atlas.NOY = std::min(y1, y2);
    atlas.SEY = std::max(y1, y2);
    atlas.MEPPag = ChosenTemplate(IDC_WIZ_MODELES_PAGE);
    atlas.MEPTA = ChosenTemplate(IDC_WIZ_MODELES_TA);
    atlas.MEPME = ChosenTemplate(IDC_WIZ_MODELES_MODE_EMPLOI);
    atlas.MEPLeg = ChosenTemplate(IDC_WIZ_MODELES_LEGENDE);
    atlas.BandeauV_NS = BandeauV_NS != 0;
    atlas.BandeauH_OE = BandeauH_OE != 0;
    atlas.BandeauExterieurDebord = isDlgButtonChecked(IDC_R_BAND_POS_EXT) == BST_CHECKED;
    const bool first = isDlgButtonChecked(IDC_R_TUILE_NouO) == BST_CHECKED;
    // Keeping the overlap on the binding side numbers normally. Otherwise landscape numbers from
    // north or south and portrait from west or east, with the first tile radio choosing Nord or
    // Ouest.
    if (isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED)
        atlas.SensNumerotation = NumberingDirection::Normal;
    else if (ChosenOrientation() == kOrientPaysage)
        atlas.SensNumerotation = first ? NumberingDirection::Nord : NumberingDirection::Sud;
    else
        atlas.SensNumerotation = first ? NumberingDirection::Ouest : NumberingDirection::Est;

    // CloseSelf moves this window to Retired without deleting it, so it still exists while
    // CRE_CreerAtlas runs on the copy.
    CloseSelf();
    // The window is gone; only the local copy is used from here.
    atlas.CRE_CreerAtlas();
}

// ---- The shell's entry points for the wizard ---------------------------------------------------------

CWIZARD_ATLAS*& WizardWindow() {
    // A plain pointer: nothing runs at exit, so the shell's objects may
    // close the window from their own destructors.
    static CWIZARD_ATLAS* window = nullptr;
    return window;
}

CWIZARD_ATLAS* CreateWizardWindow() {
    // Retired windows are deleted first, since none of them is inside a handler now.
    DeleteRetired();
    auto wizard = std::make_unique<CWIZARD_ATLAS>();
    // On failure the unique_ptr deletes the wizard and null is returned; on success the caller
    // owns the raw pointer.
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
    // These entry points ignore a null or uncreated window.
    if (wizard && wizard->isCreated()) wizard->InitFromAtlas(atlas);
}

void WizardSetExtentFromRectangle(CWIZARD_ATLAS* wizard, const std::array<int32_t, 4>& rectangle) {
    if (wizard && wizard->isCreated()) wizard->SetExtentFromRectangle(rectangle);
}

// Hidden means created but not visible, as after the rectangle button.
bool WizardIsHidden(const CWIZARD_ATLAS* wizard) {
    return wizard && wizard->isCreated() && !wizard->isWindowVisible();
}

void WizardShowAgain(CWIZARD_ATLAS* wizard) {
    if (wizard && wizard->isCreated() && !wizard->isWindowVisible()) wizard->showWindow(true);
}
