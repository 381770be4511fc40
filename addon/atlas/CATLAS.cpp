/*
 * Holds the parameters of one atlas and derives its page geometry from them. GST_LireAtlas fills
 * the members from the atlas's P object, while GST_IsAtlasValid and GST_Activer check the atlas's
 * subtypes in the host map and show or hide them. The PAR_ methods turn paper format, scale,
 * overlaps and bands into the net page size, the grid of pages over the extent, and the grid cells
 * of a page. When a typed cell size does not divide the page, the size branch of
 * PAR_CalculerNbCarro calls LargestFittingCellSize for a smaller one. The default band position is
 * one process-wide flag behind GetCurrentBandPosition and SetCurrentBandPosition.
 */
#include "addon/atlas/CATLAS.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cwchar>
#include <utility>

namespace {

// A function-local static, so the flag exists on first use. It starts true (band outside the
// overlap) and is shared by every CATLAS and every wizard for the whole process.
bool& bandPosition() {
    static bool outside = true;
    return outside;
}

// True when the fractional part of q, printed with three decimals, is not
// "0.000" (so 0.0004 counts as whole and 0.9996 does not).
bool hasFraction(double q) {
    double whole = 0;
    const double fraction = std::modf(q, &whole);
    wchar_t text[64];
    // The formatting rounds the fraction to three decimals, so 0.0004 prints "0.000" and 0.0006
    // prints "0.001".
    std::swprintf(text, 64, L"%.3f", fraction);
    return std::wcscmp(text, L"0.000") != 0;
}

}  // namespace

// Worked case, with one metre worth 1000 stored units, net 12000 and typed 6: the search starts at
// size 5 (5000 units). Count q = 2 allows up to 6000, and candidate 5 leaves 2000, so q jumps to
// 3. A limit of 4000 allows size 4, which divides 12000 exactly, so 4 is returned.
int32_t LargestFittingCellSize(int32_t net, int32_t typed, const std::function<int32_t(int32_t)>& toMap) {
    // The cell length a size gives grows with the size, so the counts are
    // walked upwards from the typed size's: each count q admits the cell
    // lengths up to net / q, hence one candidate, the largest size below the
    // typed one whose length is at most net / q. The first candidate that
    // divides the net length is the answer. Each step is constant work and
    // the count stays near net / typed length in practice.
    if (typed <= 1 || net <= 0) return 0;
    // Only sizes below the typed one are searched, so the search starts from typed - 1. A size
    // that maps to no length gives no answer.
    const int32_t first = toMap(typed - 1);
    if (first <= 0) return 0;
    // Map units per metre, estimated from that one size. It is kept above zero so the division
    // below cannot blow up.
    const double perMetre = std::max(static_cast<double>(toMap(typed - 1)) / (typed - 1), 1e-12);
    // The first count is the number of whole typed-1 cells that fit in net, at least 1.
    for (int64_t q = std::max<int64_t>(1, net / first);;) {
        const int64_t limit = net / q;  // longest cell for q cells
        if (limit < 1) return 0;
        // The perMetre estimate is only a starting point. The two loops below move n down until
        // its length fits the limit, and up while the next size still fits, so toMap need not be
        // exactly proportional.
        auto n = static_cast<int64_t>(std::min<double>(typed - 1, std::floor((limit + 1) / perMetre) + 1));
        while (n > 0 && toMap(static_cast<int32_t>(n)) > limit)
            --n;
        while (n + 1 < typed && toMap(static_cast<int32_t>(n + 1)) <= limit)
            ++n;
        if (n <= 0) return 0;
        const int32_t cell = toMap(static_cast<int32_t>(n));
        if (cell <= 0) return 0;
        // Only a quotient within a thousandth above a whole number can print
        // as whole; the others are skipped without formatting them.
        const int64_t rest = net % cell;
        // Example: for net 10000 and cell 3333, rest is 1 and 1 x 1000 < 3333. Then 10000 / 3333 =
        // 3.0003 prints as whole, so the size is accepted.
        if (rest == 0 || (rest * 1000 < cell && !hasFraction(static_cast<double>(net) / cell)))
            return static_cast<int32_t>(n);
        // The next count whose candidate is a smaller size.
        q = std::max<int64_t>(q + 1, net / cell + 1);
    }
}

namespace {

std::wstring numberText(long long n) {
    return std::to_wstring(n);
}

// Field text of the P object by field setting.
std::wstring pField(XGOMAP map, XGOOBJECT* p, const wchar_t* setting) {
    std::wstring text;
    GetObjectField(map, p, setting, text);
    return text;
}

}  // namespace

bool GetCurrentBandPosition() {
    return bandPosition();
}
void SetCurrentBandPosition(bool outsideOverlap) {
    bandPosition() = outsideOverlap;
}

bool GetFormatSize(const std::wstring& name, Orientation orientation, int32_t& first, int32_t& second) {
    const auto format = FindFormat(name);
    if (!format) return false;
    if (orientation == kOrientPortrait) {
        first = format->m_width;
        second = format->m_height;
    } else {
        first = format->m_height;
        second = format->m_width;
    }
    return true;
}

bool GetFormatBandThickness(const std::wstring& name, int32_t& thickness) {
    const auto format = FindFormat(name);
    if (!format) return false;
    thickness = format->m_bandThickness;
    return true;
}

CATLAS::CATLAS()
    : m_msgStructure(L"Erreur de la génération de la structure de l'Atlas"),
      m_msgNoMap(L"La Carte GC n'est pas définie"),
      m_msgNoName(L"Le nom de l'Atlas n'est pas défini"),
      m_msgCoherence(
          L"Les valeurs choisies pour les Format, Débord et Echelle sont incohérentes pour la "
          L"création d'une page."
          L"\n\nVérification à effectuer:"
          L"\n\tTaille du débord par rapport à l'échelle,"
          L"\n\tTaille du débord par rapport à la taille du bandeau lorsque le bandeau est situé à "
          L"l'intérieur du débord,"
          L"\n\tTaille du format et de l'échelle par rapport au débord,"
          L"\n\t..."),
      m_msgNoTestLayout(
          L"Aucune mise en page modèle n'est définie par cet Atlas.\nL'impression d'une page de "
          L"test est impossible."),
      m_msgNoTemplate(L"Aucun modèle disponible") {}

double CATLAS::precisionScale() const {
    return PrecisionScale(static_cast<int>(XgoGetMapPrecision(Carte)));
}

// ---- management -----------------------------------------------------------------

void CATLAS::GST_LireAtlas() {
    XGOMAP map = Carte;
    std::wstring nameField;
    GetTypesSettingPair(L"ChampPNomAtlas", &nameField, nullptr);
    // The P object is found by its name field equal to NomAtlas, in the P subtype whose name is
    // built from NomAtlas.
    XGOOBJECT* p = TrouverObjet(AtlasTypeName(), AtlasSubTypeName(NomAtlas, L"SousTypeP"), nameField, NomAtlas, L"=");
    if (!p) return;

    NomAtlas = pField(map, p, L"ChampPNomAtlas");
    OrientAtlas = ParseOrientation(pField(map, p, L"ChampPOrientAtlas"));
    Debord = DecimalToLong(pField(map, p, L"ChampPDebord"));
    DebordV = DecimalToLong(pField(map, p, L"ChampPDebordV"));
    AtlasOriente = pField(map, p, L"ChampPAtlasOriente") == KvText::Oui;
    NOX = DecimalToLong(pField(map, p, L"ChampPNOX"));
    NOY = DecimalToLong(pField(map, p, L"ChampPNOY"));
    SEX = DecimalToLong(pField(map, p, L"ChampPSEX"));
    SEY = DecimalToLong(pField(map, p, L"ChampPSEY"));
    CarroX = DecimalToLong(pField(map, p, L"ChampPCarroX"));
    CarroY = DecimalToLong(pField(map, p, L"ChampPCarroY"));
    MEPPag = pField(map, p, L"ChampPMEPPag");
    MEPLeg = pField(map, p, L"ChampPMEPLeg");
    MEPME = pField(map, p, L"ChampPMEPME");
    MEPTA = pField(map, p, L"ChampPMEPTA");
    // A band flag is true only for the exact text "1"; an empty or any other field reads as false.
    BandeauOnNord = pField(map, p, L"ChampPBandeauOnNord") == L"1";
    BandeauOnSud = pField(map, p, L"ChampPBandeauOnSud") == L"1";
    BandeauOnEst = pField(map, p, L"ChampPBandeauOnEst") == L"1";
    BandeauOnOuest = pField(map, p, L"ChampPBandeauOnOuest") == L"1";
    BandeauV_NS = pField(map, p, L"ChampPBandeauV_NS") == L"1";
    BandeauH_OE = pField(map, p, L"ChampPBandeauH_OE") == L"1";
    BandeauExterieurDebord = pField(map, p, L"ChampPBandeauExterieurDebord") == L"1";

    const std::wstring formatName = pField(map, p, L"ChampPFormatAtlas");
    // An unknown format or scale leaves a default-constructed AtlFormat or AtlScale in place of
    // the previous value.
    Format = FindFormat(formatName).value_or(AtlFormat());
    const auto denominator = static_cast<uint32_t>(DecimalToLong(pField(map, p, L"ChampPEchelAtlas")));
    Echelle = FindScaleByDenominator(denominator).value_or(AtlScale());
}

bool CATLAS::GST_IsAtlasValid() {
    if (NomAtlas.empty()) {
        KvAppMessageBox(L"CATLAS::GST_IsAtlasValid\n" + m_msgNoName);
        return false;
    }
    if (!Carte) {
        KvAppMessageBox(L"CATLAS::GST_IsAtlasValid\n" + m_msgNoMap);
        return false;
    }
    // A missing atlas type fails here without a message of its own.
    const short type = GetAtlasTypeNumber();
    if (type == 0) return false;
    short d = 0, p = 0, kind = 0;
    if (!IsAtlasSubTypeCorrect(NomAtlas, L"SousTypeD", d, kind) ||
        !IsAtlasSubTypeCorrect(NomAtlas, L"SousTypeP", p, kind))
        return false;
    return AreSubTypeDFieldsValid(Carte, type, d) && AreSubTypePFieldsValid(Carte, type, p);
}

void CATLAS::GST_Activer() {
    XGOMAP map = Carte;
    if (!map) {
        KvAppMessageBox(L"Pb GST_Activer");
        return;
    }
    {
        // All visibility changes are made inside one update scope, which ends at the closing brace
        // before the redraw.
        xgo::UpdateScope update(map);
        try {
            struct Role {
                const wchar_t* subtypeSetting;
                const wchar_t* layerSetting;  // nullptr: no label layer
                int visibility;               // 1 this atlas only, 0 always hidden
            };
            // Each role pairs a subtype-name setting with an optional label layer. Visibility 0
            // hides that role's subtypes for every atlas, this one included.
            const Role roles[] = {{L"SousTypeD", L"CVNoPage", 1},
                                  {L"SousTypeB", L"CVNoBandeau", 0},
                                  {L"SousTypeC", nullptr, 1},
                                  {L"SousTypeGD", L"CVNoGrandeTuile", 1},
                                  {L"SousTypeBGD", L"CVNoBandeauGD", 0},
                                  {L"SousTypeCGD", nullptr, 0}};
            constexpr size_t kRoles = 6;
            static_assert(sizeof(roles) / sizeof(roles[0]) == kRoles);
            std::wstring patterns[kRoles];
            for (size_t i = 0; i < kRoles; ++i)
                GetTypesSettingPair(roles[i].subtypeSetting, &patterns[i], nullptr);

            const short type = GetAtlasTypeNumber();
            // Without an atlas type the loop runs zero times and only the redraw happens.
            for (short s = type ? XgoGetFirstSubtype(map, type) : 0; s != 0; s = XgoGetNextSubtype(map, type, s)) {
                // The first call, with no buffer, gives the name length. The second fills a buffer
                // one byte longer so the terminator fits.
                const long length = XgoGetSubtypeName(map, type, s, nullptr, 0);
                std::string narrow(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
                if (length > 0) XgoGetSubtypeName(map, type, s, narrow.data(), length + 1);
                const std::wstring name = plat::fromAnsi(narrow.c_str());
                for (size_t i = 0; i < kRoles; ++i) {
                    std::vector<std::wstring> parts;
                    // A subtype matches a role only when the pattern captures exactly one part:
                    // the name of the atlas the subtype belongs to.
                    if (!MatchNamePattern(patterns[i], name, &parts) || parts.size() != 1) continue;
                    // Example: with NomAtlas "Nord", the page subtype of atlas "Nord" is shown and
                    // that of atlas "Sud" is hidden. Every band subtype is hidden, whichever atlas
                    // it belongs to.
                    const bool visible = roles[i].visibility == 1 && parts.front() == NomAtlas;
                    XgoSetSubtypeVisible(map, type, s, visible ? 1 : 0);
                    if (roles[i].layerSetting) {
                        const std::string layerName =
                            plat::toAnsi(AtlasSubTypeName(parts.front(), roles[i].layerSetting));
                        // The label layer's name is built from the captured atlas name, so each
                        // layer follows its own atlas's subtype. A layer that is not found is
                        // skipped.
                        xgo::LayerScope layer(XgoFindVirtualLayer(map, layerName.c_str(), 16));
                        short lt = 0, ls = 0;
                        if (layer && XgoGetLayerTypeSubtype(layer.get(), &lt, &ls))
                            XgoSetSubtypeVisible(map, lt, ls, visible ? 1 : 0);
                    }
                    break;
                }
            }
        } catch (...) {
            KvAppMessageBox(L"Pb GST_Activer");
        }
    }
    XgoRedrawMap(map);
}

// ---- geometry -------------------------------------------------------------------

void CATLAS::PAR_CalculerTailleUtile(const std::wstring& orientedText, int32_t& netHeight, int32_t& netWidth) {
    // Net size = page on the ground minus overlaps and bands. Portrait width a and height b
    // (swapped in landscape) become map lengths at the scale. Overlaps are converted from metres
    // and the band thickness from the format's paper length.
    xgo::UpdateScope update(Carte);
    const double scale = Echelle.m_denominator;
    int32_t a = 0, b = 0;
    GetFormatSize(Format.m_name, OrientAtlas, a, b);
    double A = PaperToMapLength(Carte, scale, a);
    double B = PaperToMapLength(Carte, scale, b);

    int32_t oh = 0, ov = 0, band = 0;
    MetresToMapLength(Carte, Debord, oh);
    MetresToMapLength(Carte, DebordV, ov);
    GetFormatBandThickness(Format.m_name, band);
    const double t = PaperToMapLength(Carte, scale, band);

    // The binding side of an oriented atlas has no overlap.
    if (orientedText == KvText::Oui && OrientAtlas == kOrientPortrait) {
        // Oriented portrait loses one horizontal overlap and both vertical ones. Example: A 10000,
        // oh 500, B 14000 and ov 500 give 9500 and 13000 before the bands.
        A -= oh;
        B -= 2.0 * ov;
    } else if (orientedText == KvText::Oui) {
        // Oriented landscape loses only one vertical overlap.
        A -= 2.0 * oh;
        B -= ov;
    } else {
        A -= 2.0 * oh;
        B -= 2.0 * ov;
    }

    // Each band side that is on removes the thickness t once, whatever the band position: north
    // and south from the height, east and west from the width.
    if (BandeauOnNord) B -= t;
    if (BandeauOnSud) B -= t;
    if (BandeauOnEst) A -= t;
    if (BandeauOnOuest) A -= t;

    netHeight = TruncToInt32(B);
    netWidth = TruncToInt32(A);
}

bool CATLAS::PAR_CalculerNbCarro(std::wstring& countAcross, std::wstring& countDown, std::wstring& sizeAcross,
                                 std::wstring& sizeDown) {
    // Without a map the message is shown and ThrowSilentAbort leaves the method.
    if (!Carte) {
        KvAppMessageBox(L"CATLAS::PAR_CalculerNbCarro\n" + m_msgNoMap);
        ThrowSilentAbort();
    }
    int32_t H = 0, W = 0;
    PAR_CalculerTailleUtile(AtlasOriente ? KvText::Oui : KvText::Non, H, W);

    // Complete what was typed: counts win over sizes.
    if (countAcross.empty() && countDown.empty() && sizeAcross.empty() && sizeDown.empty()) {
        // Nothing typed gives one cell each way. A single typed count or size sets its partner to
        // "1" in the branches below. Example: "3" across alone gives 3 by 1 with the sizes
        // cleared.
        countAcross = countDown = L"1";
    } else if (!countAcross.empty() && !countDown.empty()) {
        sizeAcross.clear();
        sizeDown.clear();
    } else if (!sizeAcross.empty() && !sizeDown.empty()) {
        countAcross.clear();
        countDown.clear();
    } else if (!countAcross.empty() || !countDown.empty()) {
        (countAcross.empty() ? countAcross : countDown) = L"1";
        sizeAcross.clear();
        sizeDown.clear();
    } else {
        (sizeAcross.empty() ? sizeAcross : sizeDown) = L"1";
        countAcross.clear();
        countDown.clear();
    }

    // Count path: sizes are the net lengths divided by the counts, truncated. Example: W 12000 and
    // nx 3 give "4000".
    if (!countAcross.empty() && !countDown.empty()) {
        const int32_t nx = DecimalToLong(countAcross);
        const int32_t ny = DecimalToLong(countDown);
        // A zero count clears only the size it would have produced.
        if (nx == 0 || ny == 0) {
            // No cell count can be zero: the sizes cannot be derived.
            if (nx == 0) sizeAcross.clear();
            if (ny == 0) sizeDown.clear();
            KvAppMessageBox(m_msgCoherence);
            return false;
        }
        const int64_t cellW = int64_t(W) / nx;
        const int64_t cellH = int64_t(H) / ny;
        sizeAcross = cellW >= 1 ? numberText(cellW) : std::wstring();
        sizeDown = cellH >= 1 ? numberText(cellH) : std::wstring();
        // A count larger than the net length leaves that size empty. The coherence message is
        // shown, but the result stays true.
        if (sizeAcross.empty() || sizeDown.empty()) KvAppMessageBox(m_msgCoherence);
        return true;
    }

    bool result = true;
    std::wstring message;
    auto cutAtPoint = [](std::wstring& text) {
        const size_t dot = text.find(L'.');
        if (dot != std::wstring::npos) text.erase(dot);
    };
    // Decimals are dropped, not rounded: "12.7" becomes "12".
    cutAtPoint(sizeAcross);
    cutAtPoint(sizeDown);

    MapUnitFactors units;
    if (!ReadMapUnitFactors(Carte, units)) return false;
    auto toMap = [&](int32_t metres) { return MetresToMapLength(units, metres); };

    // One direction: the typed size n (metres) must divide the net length;
    // otherwise the largest smaller whole number of metres that does is taken.
    // A size larger than the page cannot make a grid at all.
    bool tooLarge = false;
    // fit converts the typed metres to a cell length. A size that does not divide the net length
    // is replaced by LargestFittingCellSize, and any change or failure text is added to message.
    auto fit = [&](int32_t net, std::wstring& sizeText, int32_t& cell, const wchar_t* notRight,
                   const wchar_t* invalid) {
        int32_t n = DecimalToLong(sizeText);
        cell = toMap(n);
        // A size larger than the page stops the whole calculation below, before any count is
        // written.
        if (cell > net) {
            tooLarge = true;
            cell = 0;
            return;
        }
        if (cell > 0 && hasFraction(static_cast<double>(net) / cell)) {
            n = LargestFittingCellSize(net, n, toMap);
            cell = n > 0 ? toMap(n) : 0;
            sizeText = numberText(n);
            if (n > 0) message += std::wstring(L"\n\n") + notRight + numberText(n);
        }
        // A size of zero or below, or no fitting smaller size, makes the result false and reports
        // the size that was tried.
        if (n <= 0 || cell <= 0) {
            message += std::wstring(L"\n\n") + invalid + numberText(n);
            result = false;
            cell = 0;
        }
    };

    int32_t cellH = 0, cellW = 0;
    fit(H, sizeDown, cellH,
        L"La saisie du carroyage en hauteur n'est pas juste.\nLa taille des carreaux a été modifiée.\nLa "
        L"hauteur la plus proche possible est : ",
        L"La saisie du carroyage en hauteur n'est pas valide.\nLa taille des carreaux est négative: ");
    fit(W, sizeAcross, cellW,
        L"La saisie du carroyage en largeur n'est pas juste.\nLa taille des carreaux a été modifiée.\nLa "
        L"largeur la plus proche possible est : ",
        L"La saisie du carroyage en largeur n'est pas valide.\nLa taille des carreaux est négative: ");

    // Returning here shows only the coherence message; the texts collected by fit are not shown.
    if (tooLarge) {
        // The page holds not even one such cell.
        KvAppMessageBox(m_msgCoherence);
        return false;
    }
    // Counts are whole cells of the fitted size. Example: W 12000 and cell 4000 give "3". A failed
    // direction leaves its count empty.
    countAcross = cellW > 0 ? numberText(W / cellW) : std::wstring();
    countDown = cellH > 0 ? numberText(H / cellH) : std::wstring();

    if (!message.empty()) KvExceptWarn(message).Show();
    return result;
}

bool CATLAS::PAR_CalculerEmprise(const int32_t rect[4], int32_t& xMin, int32_t& yMin, int32_t& xMax, int32_t& yMax) {
    if (!Carte) {
        KvAppMessageBox(L"CATLAS::PAR_CalculerEmprise\n" + m_msgNoMap);
        return false;
    }
    // Map-unit corners are scaled to stored coordinates, truncated, then ordered. Example: with s
    // 100, x1 5 and x2 2 give 500 and 200, swapped to xMin 200 and xMax 500.
    const double s = precisionScale();
    xMin = TruncToInt32(rect[0] * s);
    yMin = TruncToInt32(rect[1] * s);
    xMax = TruncToInt32(rect[2] * s);
    yMax = TruncToInt32(rect[3] * s);
    if (xMin > xMax) std::swap(xMin, xMax);
    if (yMin > yMax) std::swap(yMin, yMax);
    return true;
}

bool CATLAS::PAR_CalculerGrille(int32_t netWidth, int32_t netHeight, int32_t& columns, int32_t& rows) const {
    columns = rows = 0;
    if (!Carte || netWidth <= 0 || netHeight <= 0) return false;
    // Columns = truncate(span / net width + 1). Span 25000 and width 10000 give 3. An exact span
    // of 20000 also gives 3, with one page reaching past the east edge.
    columns = TruncToInt32((static_cast<double>(SEX) - NOX) / netWidth + 1.0);
    rows = TruncToInt32((static_cast<double>(SEY) - NOY) / netHeight + 1.0);
    return true;
}

XGOPOINT CATLAS::PAR_OriginePage(int32_t column, int32_t row, int32_t netWidth, int32_t netHeight) const {
    return {TruncToInt32(NOX + static_cast<double>(column) * netWidth),
            TruncToInt32(SEY - static_cast<double>(row) * netHeight)};
}

void CATLAS::PAR_EmpriseCouverte(int32_t columns, int32_t rows, int32_t netWidth, int32_t netHeight, int32_t& sex,
                                 int32_t& noy) const {
    // Same formulas as PAR_OriginePage, using the counts: the east edge after the last column and
    // the south edge below the last row. Example: NOX 0 and 3 columns of 10000 give sex 30000.
    sex = TruncToInt32(NOX + static_cast<double>(columns) * netWidth);
    noy = TruncToInt32(SEY - static_cast<double>(rows) * netHeight);
}

bool CATLAS::PAR_CalculerTailleCarreau(int32_t netWidth, int32_t netHeight, int32_t tileSide, double& cellWidth,
                                       double& cellHeight) const {
    if (!Carte || CarroX <= 0 || CarroY <= 0) return false;
    const double scale = Echelle.m_denominator;
    int32_t paperW = 0, paperH = 0;
    if (!MapToPaperLength(Carte, scale, netWidth, paperW) || !MapToPaperLength(Carte, scale, netHeight, paperH))
        return false;
    // paperW / CarroX is integer division. Example: paper width 190 and 4 cells give 47 mm, and
    // tileSide 2 gives 94 mm, taken back to ground length. The 2 mm left over per page is dropped.
    cellWidth = PaperToMapLength(Carte, scale, static_cast<double>(tileSide) * (paperW / CarroX));
    cellHeight = PaperToMapLength(Carte, scale, static_cast<double>(tileSide) * (paperH / CarroY));
    return true;
}
