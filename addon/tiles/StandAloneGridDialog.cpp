/*
 * Runs dialog 129 for the stand-alone grid. onInitDialog reads the map's unit factors and extent,
 * shows the extent in metres with a proposed cell size and count, and selects the south-west
 * corner. onCommand then keeps the numbering and the metre members in step with each edit and
 * radio click. onOK converts the metres to stored coordinates and, only when
 * CarroyageGeometryProblem finds nothing, stores them in geometry and closes. Every edit is read
 * through WholeNumber, so fractions are dropped and unreadable text counts as 0.
 */
#include "addon/tiles/StandAloneGridDialog.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/base/KvExcept.h"
#include "addon/res/TileDialogTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

using namespace plat::ui;

namespace {

// The controls of one corner: its origins and label, and the step and
// modulo of the horizontal edge and of the vertical edge it touches.
struct CornerControls {
    // Dialog control ids. Corners that share an edge share its step and modulo ids: south-west and
    // south-east both use the bottom horizontal step, for example.
    int radio, originLabel, columnOrigin, rowOrigin;
    int hStepLabel, hStep, hModuloLabel, hModulo;
    int vStepLabel, vStep, vModuloLabel, vModulo;
};

// Indexed by CarroyageCorner.
constexpr std::array<CornerControls, 4> kCorners{{
    {IDC_CAR_COIN_NO, IDC_CAR_LBL_ORIGINE_NO, IDC_CAR_NO_COLONNE, IDC_CAR_NO_LIGNE, IDC_CAR_LBL_PAS_H_HAUT,
     IDC_CAR_PAS_H_HAUT, IDC_CAR_LBL_MOD_HAUT, IDC_CAR_MOD_HAUT, IDC_CAR_LBL_PAS_V_GAUCHE, IDC_CAR_PAS_V_GAUCHE,
     IDC_CAR_LBL_MOD_GAUCHE, IDC_CAR_MOD_GAUCHE},
    {IDC_CAR_COIN_SO, IDC_CAR_LBL_ORIGINE_SO, IDC_CAR_SO_COLONNE, IDC_CAR_SO_LIGNE, IDC_CAR_LBL_PAS_H_BAS,
     IDC_CAR_PAS_H_BAS, IDC_CAR_LBL_MOD_BAS, IDC_CAR_MOD_BAS, IDC_CAR_LBL_PAS_V_GAUCHE, IDC_CAR_PAS_V_GAUCHE,
     IDC_CAR_LBL_MOD_GAUCHE, IDC_CAR_MOD_GAUCHE},
    {IDC_CAR_COIN_SE, IDC_CAR_LBL_ORIGINE_SE, IDC_CAR_SE_COLONNE, IDC_CAR_SE_LIGNE, IDC_CAR_LBL_PAS_H_BAS,
     IDC_CAR_PAS_H_BAS, IDC_CAR_LBL_MOD_BAS, IDC_CAR_MOD_BAS, IDC_CAR_LBL_PAS_V_DROITE, IDC_CAR_PAS_V_DROITE,
     IDC_CAR_LBL_MOD_DROITE, IDC_CAR_MOD_DROITE},
    {IDC_CAR_COIN_NE, IDC_CAR_LBL_ORIGINE_NE, IDC_CAR_NE_COLONNE, IDC_CAR_NE_LIGNE, IDC_CAR_LBL_PAS_H_HAUT,
     IDC_CAR_PAS_H_HAUT, IDC_CAR_LBL_MOD_HAUT, IDC_CAR_MOD_HAUT, IDC_CAR_LBL_PAS_V_DROITE, IDC_CAR_PAS_V_DROITE,
     IDC_CAR_LBL_MOD_DROITE, IDC_CAR_MOD_DROITE},
}};

// The whole number at the start of a text (blanks, a sign, digits), kept as
// a real: "1234.5" is 1234, "abc" is 0. Large enough for any coordinate in
// metres; bounded so that nothing overflows.
double WholeNumber(std::wstring_view text) {
    // Leading spaces and tabs are skipped, then one optional sign. For example "  -42x" skips two
    // blanks, reads the minus, takes 4 and 2, and stops at x, giving -42.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    double value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value < 1e15) value = value * 10 + (text[i] - L'0');
    return negative ? -value : value;
}

// The real value is clamped to the int32 range before the cast, so the conversion is defined;
// "99999999999" gives 2147483647.
int32_t WholeNumber32(std::wstring_view text) {
    const double v = WholeNumber(text);
    return static_cast<int32_t>(
        std::clamp<double>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::wstring Formatted(const wchar_t* format, double value) {
    wchar_t buffer[64];
    // The count bounds the write to the 64-character buffer.
    std::swprintf(buffer, std::size(buffer), format, value);
    return buffer;
}

// Metres -> stored coordinates, truncated; kept in 64 bits (saturating far
// beyond the 32-bit range) so that the range check sees the real value.
int64_t ToStored(double metres, double metresPerUnit) {
    // A zero or NaN factor, or a NaN metre value, gives NaN, which is answered as 0. Infinities
    // are clamped to ±9e18, inside int64, so the cast is defined. For example 1234.7 m at 0.5 m
    // per unit gives 2469.
    const double v = std::trunc(metres / metresPerUnit);
    if (std::isnan(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18));
}

}  // namespace

CDialogNewCarroyage::CDialogNewCarroyage(XGOMAP m) : Dialog(*FindAddOnDialogTemplate(IDD_CARROYAGE)), map(m) {}

std::wstring CDialogNewCarroyage::extentFormat() const {
    // An extentDecimals of 2 gives "%.2f"; 0 or less gives "%.0f".
    return extentDecimals > 0 ? L"%." + std::to_wstring(extentDecimals) + L"f" : L"%.0f";
}

void CDialogNewCarroyage::showExtentValue(int id, double metres) {
    setText(id, Formatted(extentFormat().c_str(), metres));
}

bool CDialogNewCarroyage::onInitDialog() {
    Dialog::onInitDialog();
    // The south-west radio is checked and the numbering is reset to its defaults before
    // selectCorner fills every corner's edits from it.
    checkRadioButton(IDC_CAR_COIN_SO, IDC_CAR_COIN_NE, IDC_CAR_COIN_SO);
    numbering = CarroyageNumbering{};
    selectCorner(CarroyageCorner::SouthWest);

    // Stored coordinates -> metres: the map's unit in metres over 10^p.
    MapUnitFactors f;
    // Without the unit factors no coordinate can be converted, so initialisation stops by
    // throwing.
    if (!ReadMapUnitFactors(map, f)) throw KvExcept(L"");
    const double unitInMetres = f.mapFactor / f.metreFactor;
    // The decimals shown are the precision less the decimal exponent of the unit. For example
    // precision 2 with a 1 m unit gives 2 decimals, while a 1000 m unit gives -1, which is clamped
    // to 0.
    metresPerUnit = unitInMetres / PrecisionScale(f.precision);
    const double decimals = f.precision - std::log10(unitInMetres);
    extentDecimals = decimals > 0 ? static_cast<int>(decimals) : 0;

    XGORECT e{};
    XgoGetMapExtent(map, &e);
    // The extent is kept in metres in the members that onOK converts back to stored units.
    xMin = e.x1 * metresPerUnit;
    yMin = e.y1 * metresPerUnit;
    xMax = e.x2 * metresPerUnit;
    yMax = e.y2 * metresPerUnit;
    const double shownXMin = xMin, shownYMin = yMin, shownXMax = xMax, shownYMax = yMax;
    showExtentValue(IDC_CAR_YMAX, shownYMax);
    showExtentValue(IDC_CAR_XMIN, shownXMin);
    showExtentValue(IDC_CAR_YMIN, shownYMin);
    showExtentValue(IDC_CAR_XMAX, shownXMax);

    // The proposed cell size is the span plus 16, divided by 16, so the count ceil(span / size)
    // stays at most 16. For example a span of 1000 m gives 63.5 m, and ceil(1000 / 63.5) = 16.
    const double height = (shownYMax - shownYMin + 16) / 16;
    showExtentValue(IDC_CAR_HAUTEUR, height);
    setText(IDC_CAR_NB_LIGNES, Formatted(L"%.0f", std::ceil(std::fabs(shownYMax - shownYMin) / height)));
    const double width = (shownXMax - shownXMin + 16) / 16;
    showExtentValue(IDC_CAR_LARGEUR, width);
    setText(IDC_CAR_NB_COLONNES, Formatted(L"%.0f", std::ceil(std::fabs(shownXMax - shownXMin) / width)));
    return true;
}

void CDialogNewCarroyage::selectCorner(CarroyageCorner corner) {
    // One numbering is shared by all four corners, so values typed while another corner was chosen
    // carry over to the new one.
    numbering.corner = corner;
    // Every corner's edits show the current values, then only the chosen
    // corner's are shown.
    for (const CornerControls& c : kCorners) {
        setText(c.columnOrigin, std::to_wstring(numbering.columnOrigin));
        setText(c.rowOrigin, std::to_wstring(numbering.rowOrigin));
        setText(c.hStep, std::to_wstring(numbering.horizontalStep));
        setText(c.hModulo, std::to_wstring(numbering.horizontalModulo));
        setText(c.vStep, std::to_wstring(numbering.verticalStep));
        setText(c.vModulo, std::to_wstring(numbering.verticalModulo));
    }
    for (const CornerControls& c : kCorners)
        for (int id : {c.originLabel, c.columnOrigin, c.rowOrigin, c.hStepLabel, c.hStep, c.hModuloLabel, c.hModulo,
                       c.vStepLabel, c.vStep, c.vModuloLabel, c.vModulo})
            show(id, false);
    // kCorners is indexed by the enum value, so corner must be one of its four values.
    const CornerControls& chosen = kCorners[static_cast<size_t>(corner)];
    for (int id :
         {chosen.originLabel, chosen.columnOrigin, chosen.rowOrigin, chosen.hStepLabel, chosen.hStep,
          chosen.hModuloLabel, chosen.hModulo, chosen.vStepLabel, chosen.vStep, chosen.vModuloLabel, chosen.vModulo})
        show(id, true);
}

bool CDialogNewCarroyage::onCommand(int id, int notifyCode) {
    if (notifyCode == BN_CLICKED) {
        // A click on any of the four corner radios selects that corner. Any other click is
        // reported as not handled.
        for (size_t corner = 0; corner < kCorners.size(); ++corner)
            if (id == kCorners[corner].radio) {
                selectCorner(static_cast<CarroyageCorner>(corner));
                return true;
            }
        return false;
    }
    if (notifyCode != EN_CHANGE) return false;

    // Each edit writes its value at once, so onOK sees the last text typed.
    const std::wstring text = getText(id);
    switch (id) {
        // All four corners' origin edits write the same origin, which is why selectCorner can copy
        // it into every corner's edits.
        case IDC_CAR_NO_COLONNE:
        case IDC_CAR_SO_COLONNE:
        case IDC_CAR_SE_COLONNE:
        case IDC_CAR_NE_COLONNE:
            numbering.columnOrigin = WholeNumber32(text);
            return true;
        case IDC_CAR_NO_LIGNE:
        case IDC_CAR_SO_LIGNE:
        case IDC_CAR_SE_LIGNE:
        case IDC_CAR_NE_LIGNE:
            numbering.rowOrigin = WholeNumber32(text);
            return true;
        case IDC_CAR_PAS_H_HAUT:
        case IDC_CAR_PAS_H_BAS:
            numbering.horizontalStep = WholeNumber32(text);
            return true;
        case IDC_CAR_PAS_V_DROITE:
        case IDC_CAR_PAS_V_GAUCHE:
            numbering.verticalStep = WholeNumber32(text);
            return true;
        case IDC_CAR_MOD_HAUT:
        case IDC_CAR_MOD_BAS:
            numbering.horizontalModulo = WholeNumber32(text);
            return true;
        case IDC_CAR_MOD_DROITE:
        case IDC_CAR_MOD_GAUCHE:
            numbering.verticalModulo = WholeNumber32(text);
            return true;
        case IDC_CAR_YMAX:
        case IDC_CAR_YMIN: {
            (id == IDC_CAR_YMAX ? yMax : yMin) = WholeNumber(text);
            double n = WholeNumber(getText(IDC_CAR_NB_LIGNES));
            if (n < 1) n = 16;
            setText(IDC_CAR_HAUTEUR, Formatted(L"%.0f", std::ceil(std::fabs(yMax - yMin) / n)));
            return true;
        }
        case IDC_CAR_XMAX:
        case IDC_CAR_XMIN: {
            (id == IDC_CAR_XMAX ? xMax : xMin) = WholeNumber(text);
            double n = WholeNumber(getText(IDC_CAR_NB_COLONNES));
            if (n < 1) n = 16;
            setText(IDC_CAR_LARGEUR, Formatted(L"%.0f", std::ceil(std::fabs(xMax - xMin) / n)));
            return true;
        }
        case IDC_CAR_LARGEUR:
            // With a width of 0 or less no count can be derived, so "N/A" is shown. WholeNumber
            // later reads that text as 0.
            cellWidth = WholeNumber(text);
            setText(IDC_CAR_NB_COLONNES,
                    cellWidth > 0 ? Formatted(L"%.0f", std::ceil(std::fabs(xMax - xMin) / cellWidth)) : L"N/A");
            return true;
        case IDC_CAR_HAUTEUR:
            cellHeight = WholeNumber(text);
            setText(IDC_CAR_NB_LIGNES,
                    cellHeight > 0 ? Formatted(L"%.0f", std::ceil(std::fabs(yMax - yMin) / cellHeight)) : L"N/A");
            return true;
        default:
            return false;
    }
}

void CDialogNewCarroyage::onOK() {
    // The size is checked once converted to the map's unit (a metre is 0 km),
    // and every coordinate against the map's 32-bit range, before anything
    // is created; the dialog stays open for a correction.
    CarroyageGeometry g;
    // Each value is truncated to stored units on its own, so a cell size below one unit becomes 0
    // and is refused by the check.
    g.xMin = ToStored(xMin, metresPerUnit);
    g.yMin = ToStored(yMin, metresPerUnit);
    g.xMax = ToStored(xMax, metresPerUnit);
    g.yMax = ToStored(yMax, metresPerUnit);
    g.width = ToStored(cellWidth, metresPerUnit);
    g.height = ToStored(cellHeight, metresPerUnit);
    if (auto problem = CarroyageGeometryProblem(g)) {
        KvExceptWarn(*problem).Show();
        return;
    }
    // geometry is written only after the check passes, so it holds the grid only when the dialog
    // ends with IDOK.
    geometry = g;
    endDialog(IDOK);
}
