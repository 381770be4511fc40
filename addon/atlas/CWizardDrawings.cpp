// The wizard's drawings: the pair of pages, the band strips of step 5 and
// the numbering arrows of step 6.
#include "addon/atlas/CWizardAtlas.h"
#include "addon/atlas/CWizardAtlasParts.h"
#include "addon/res/AtlasDialogTemplates.h"

using namespace plat::ui;
using namespace wizard;

namespace {

// Page rectangles of the pair picture (dialog units inside the picture).
struct PageRects {
    // Page a is the first page of the pair and b the second; in portrait they stand side by side,
    // in landscape one above the other.
    DlgRect a, b;
};
// The offsets fit both pages inside the picture with a 2-unit gap between them: portrait pages are
// 56×100 at x+8 and x+66, landscape pages are 110×54 at y+5 and y+61. For example, a portrait
// picture at (0,0) gives a at (8,10) and b at (66,10).
PageRects PagesOfPicture(const DlgRect& pic, bool portrait) {
    if (portrait) return {{pic.x + 8, pic.y + 10, 56, 100}, {pic.x + 66, pic.y + 10, 56, 100}};
    return {{pic.x + 10, pic.y + 5, 110, 54}, {pic.x + 10, pic.y + 61, 110, 54}};
}

}  // namespace

// Without the overlap on the binding, the strip on the binding side (Sud in landscape, Est in
// portrait) stands for the opposite side, so two strips share one flag. The four binding strips
// show only with the overlap, on the two sides of the orientation's binding. For example, with
// avec false and portrait true, IDC_WIZ_BANDE_EST gives Ouest.
std::optional<BandSide> WizardStripBand(int stripId, bool avec, bool portrait) {
    using B = BandSide;
    // An empty result means the strip is not shown at all.
    constexpr std::optional<BandSide> hidden;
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
            return (avec && portrait) ? B::Ouest : hidden;
        case IDC_WIZ_BANDE_RELIURE_EST:
            return (avec && portrait) ? B::Est : hidden;
        case IDC_WIZ_BANDE_RELIURE_NORD:
            return (avec && !portrait) ? B::Nord : hidden;
        case IDC_WIZ_BANDE_RELIURE_SUD:
            return (avec && !portrait) ? B::Sud : hidden;
        default:
            return hidden;
    }
}

// One of four pair bitmaps is chosen from two radio buttons: orientation and overlap on the
// binding.
int CWIZARD_ATLAS::PairPicture() const {
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    if (portrait) return avec ? IDB_PORTRAIT_AVEC_DEBORD : IDB_PORTRAIT_SANS_DEBORD;
    return avec ? IDB_PAYSAGE_AVEC_DEBORD : IDB_PAYSAGE_SANS_DEBORD;
}

// ---- Pictures ---------------------------------------------------------------------------------

void CWIZARD_ATLAS::DrawPagePictures() {
    // The same bitmap goes to the pictures of steps 4, 5 and 6, so every step draws the same pair
    // of pages.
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
        // Without the overlap, no strip maps to Est in portrait or to Sud in landscape. A flag
        // left set there could never be cleared by a click, so it is cleared here.
        if (portrait)
            m_bandEst = 0;
        else
            m_bandSud = 0;
    }
    for (int strip : kStrips) {
        const std::optional<BandSide> band = WizardStripBand(strip, avec, portrait);
        // Strips are visible only on step 5. Their bitmaps are still set while hidden, so they are
        // already right when the step is shown.
        const bool onStep = m_step == 5;
        show(strip, onStep && band.has_value());
        // A strip with no band is left with whatever bitmap it had.
        if (!band) continue;
        bool present = false;
        switch (*band) {
            case BandSide::Nord:
                present = m_bandNord;
                break;
            case BandSide::Sud:
                present = m_bandSud;
                break;
            case BandSide::Est:
                present = m_bandEst;
                break;
            case BandSide::Ouest:
                present = m_bandOuest;
                break;
        }
        // North and south strips, binding ones included, take the horizontal bitmaps; all others
        // take the vertical ones.
        const bool horizontal = strip == IDC_WIZ_BANDE_NORD || strip == IDC_WIZ_BANDE_SUD ||
                                strip == IDC_WIZ_BANDE_RELIURE_NORD || strip == IDC_WIZ_BANDE_RELIURE_SUD;
        setBitmap(strip, horizontal ? (present ? IDB_BANDE_H_PRESENTE : IDB_BANDE_H_ABSENTE)
                                    : (present ? IDB_BANDE_V_PRESENTE : IDB_BANDE_V_ABSENTE));
    }
}

// The click goes through the same mapping as the drawing. In landscape without the overlap, the
// Nord and Sud strips both flip m_bandNord and both redraw together.
void CWIZARD_ATLAS::ToggleStrip(int stripId) {
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    const std::optional<BandSide> band = WizardStripBand(stripId, avec, portrait);
    // A click on a strip hidden for this layout changes nothing.
    if (!band) return;
    switch (*band) {
        case BandSide::Nord:
            m_bandNord = !m_bandNord;
            break;
        case BandSide::Sud:
            m_bandSud = !m_bandSud;
            break;
        case BandSide::Est:
            m_bandEst = !m_bandEst;
            break;
        case BandSide::Ouest:
            m_bandOuest = !m_bandOuest;
            break;
    }
    DrawStrips();
    // A band change clears the size edits, but not while m_suppress is set, that is while the
    // wizard itself rewrites the grid edits.
    if (!m_suppress) ClearSizes(false);
}

// One vertical and one horizontal arrow along each page: with the overlap on
// the binding the two pages read alike; without it they face each other, so
// the second page's arrow runs along its outer edge.
void CWIZARD_ATLAS::DrawArrows() {
    const bool avec = isDlgButtonChecked(IDC_R_DEB_REL_AVEC) == BST_CHECKED;
    const bool portrait = isDlgButtonChecked(IDC_R_POR) == BST_CHECKED;
    // The arrows are placed on the page rectangles of the step-6 picture, so they follow the
    // orientation.
    const PageRects pages = PagesOfPicture(getControlRect(IDC_WIZ_IMAGE_SENS), portrait);
    auto vertical = [](const DlgRect& page, bool east) {
        // A vertical arrow is 8×40 and centred on the page height, 1 unit inside the west edge or
        // 9 units in from the east edge. For the portrait page a at x=8, cx=56, y=10, cy=100, this
        // gives x=9 (west) or x=55 (east), with y=40.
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
    // Page a always shows its west and north arrows. Page b shows the same ones, except when the
    // pages face each other; it then shows its east arrow (portrait) or its south arrow
    // (landscape) instead.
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
    // Every arrow gets a bitmap, shown or not. A nonzero BandeauV_NS points the vertical arrows
    // south, and a nonzero BandeauH_OE points the horizontal arrows east.
    for (int id : kVerticalArrows)
        setBitmap(id, BandeauV_NS ? IDB_FLECHE_SUD : IDB_FLECHE_NORD);
    for (int id : kHorizontalArrows)
        setBitmap(id, BandeauH_OE ? IDB_FLECHE_EST : IDB_FLECHE_OUEST);
}
