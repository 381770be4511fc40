// Atlas creation: structure, parameter object P, pages (subtype D) with
// their numbers and neighbours, the creation sequence and the test page.
#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/atlas/GenerationContext.h"
#include "addon/atlas/PagePrinting.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

// Largest grid of pages: the internal index RRRCCC has three digits each way.
constexpr int32_t kMaxPagesPerSide = 999;
// Objects one generation may create; a mistyped extent must not exhaust memory.
constexpr int64_t kMaxGeneratedObjects = 20'000'000;

// Prints into a 512-character stack buffer. swprintf returns a negative count when the text does
// not fit or cannot be encoded, so an overlong result comes back empty rather than cut short. The
// arguments go through varargs and must match the format's conversions.
std::wstring formatNumber(const wchar_t* format, auto... values) {
    wchar_t buffer[512];
    const int n = std::swprintf(buffer, 512, format, values...);
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n)) : std::wstring();
}

// A Types value in metres (decimal text) as a stored coordinate (value x
// Fm / Fmap x 10^p); -1 when a unit is unknown.
double pointCoordinate(XGOMAP map, unsigned id) {
    // The setting is read under the settings root's Types section by `id`. wcstod gives 0 for text
    // that is not a number, an empty value included.
    const std::wstring text = ReadRegistryValue(std::wstring(kSettingsRoot) + L"\\" + kSectionTypes, id);
    const double metres = std::wcstod(text.c_str(), nullptr);
    MapUnitFactors f;
    // Without the map's unit factors there is no conversion, and -1 marks the failure.
    if (!ReadMapUnitFactors(map, f)) return -1.0;
    // Worked example: 1000 m with metreFactor 1, mapFactor 1 and precision 2 gives 1000 × 1 / 1 ×
    // 10² = 100000 stored units.
    return metres * f.metreFactor / f.mapFactor * PrecisionScale(f.precision);
}

}  // namespace

// ---- page numbers ---------------------------------------------------------------

std::wstring CATLAS::GEN_NumeroPage(int32_t a, int32_t b, int32_t c, int32_t r) const {
    // `a` and `b` are the first column and row and `c`, `r` the page's offsets. Normal prints the
    // row and then the column, each at least two digits: first row 10, first column 10, c=2, r=3
    // gives "1312". Values past 99 print wider.
    switch (SensNumerotation) {
        case NumberingDirection::Normal:
            return formatNumber(L"%2.2d%2.2d", b + r, a + c);
        // Two grid rows share one row number and get A on even r and B on odd r. For example,
        // b=10, r=3, a=10, c=0 gives floor(1.5)=1, so "1110B".
        case NumberingDirection::Nord:
            return formatNumber(L"%02.0f%2.2d", b + std::floor(r / 2.0), a + c) + (r % 2 == 0 ? L"A" : L"B");
        // The pairing shifts by one: with b=10, r=0..3 gives 10B, 11A, 11B, 12A. So the first row
        // is a lone B.
        case NumberingDirection::Sud:
            return formatNumber(L"%02.0f%2.2d", b + std::floor((r + 1) / 2.0), a + c) + (r % 2 == 0 ? L"B" : L"A");
        // The same two schemes applied to columns: Ouest pairs c and c+1 from even c, while Est
        // starts with a lone B at c=0.
        case NumberingDirection::Ouest:
            return formatNumber(L"%2.2d%02.0f", b + r, a + std::floor(c / 2.0)) + (c % 2 == 0 ? L"A" : L"B");
        case NumberingDirection::Est:
            return formatNumber(L"%2.2d%02.0f", b + r, a + std::floor((c + 1) / 2.0)) + (c % 2 == 0 ? L"B" : L"A");
        // Unknown, like any value outside the cases, falls out of the switch and gives an empty
        // number.
        case NumberingDirection::Unknown:
            break;
    }
    return {};
}

// ---- structure ------------------------------------------------------------------

bool CATLAS::GEN_CreateVirtualCouche(const std::wstring& subtypeKey, const std::wstring& layerKey,
                                     const std::wstring& fieldKey) {
    // The name is checked before the map. Each failure shows its own message, and nothing reaches
    // the host.
    if (NomAtlas.empty()) {
        KvAppMessageBox(L"CATLAS::GEN_CreateVirtualCouche\n" + m_msgNoName);
        return false;
    }
    if (!Carte) {
        KvAppMessageBox(L"CATLAS::GEN_CreateVirtualCouche\n" + m_msgNoMap);
        return false;
    }
    // The label layer is built in the map for this atlas name from the subtype, layer and field
    // settings.
    if (!CreateAtlasLabelLayer(Carte, NomAtlas, subtypeKey, layerKey, fieldKey)) {
        KvAppMessageBox(L"catch a virtual " + subtypeKey);
        return false;
    }
    return true;
}

bool CATLAS::CRE_GenererStructure() {
    if (!Carte) {
        KvAppMessageBox(L"CATLAS::CRE_GenererStructure\n" + m_msgNoMap);
        KvAppMessageBox(m_msgStructure);
        return false;
    }
    bool ok = false;
    try {
        // The host reports nothing per item here; any exception it throws is handled by the catch
        // blocks below.
        CreateAtlasStructure(NomAtlas);
        // The host answers nothing per item: check that every subtype came out
        // with its kind, and make any label layer that is missing.
        ok = GetAtlasTypeNumber() != 0;
        // Treats the enumerators from 0 up to CGD inclusive as the full set of subtypes. The loop
        // stops at the first one whose subtype or kind is wrong.
        for (int i = 0; ok && i <= static_cast<int>(AtlasSubtype::CGD); ++i) {
            short subtype = 0, kind = 0;
            ok = IsAtlasSubTypeCorrect(NomAtlas, SubTypeSetting(static_cast<AtlasSubtype>(i)), subtype, kind);
        }
        struct Layer {
            const wchar_t* subtype;
            const wchar_t* layer;
            const wchar_t* field;
        };
        // Label layers for the page numbers (D), the band numbers (B) and their GD and BGD
        // counterparts. Each row pairs a subtype setting, a layer setting and a field setting.
        const Layer layers[] = {{L"SousTypeD", L"CVNoPage", L"ChampDNumPage"},
                                {L"SousTypeB", L"CVNoBandeau", L"ChampBNumBordure"},
                                {L"SousTypeGD", L"CVNoGrandeTuile", L"ChampGDNumPage"},
                                {L"SousTypeBGD", L"CVNoBandeauGD", L"ChampBGDNumBordure"}};
        for (const Layer& l : layers) {
            if (!ok) break;
            const std::string name = plat::toAnsi(AtlasSubTypeName(NomAtlas, l.layer));
            // A layer already found is left as it is, so running the structure step again adds no
            // duplicate layer.
            if (xgo::LayerScope existing(XgoFindVirtualLayer(Carte, name.c_str(), 16)); existing) continue;
            ok = GEN_CreateVirtualCouche(l.subtype, l.layer, l.field);
        }
    } catch (const KvExcept& e) {
        e.Show();
        ok = false;
    } catch (...) {
        ok = false;
    }
    // The general structure message follows any specific message shown earlier.
    if (!ok) KvAppMessageBox(m_msgStructure);
    return ok;
}

// ---- parameter object P ---------------------------------------------------------

bool CATLAS::CreateAtlasPObject() {
    const wchar_t* const trace = L"CATLAS::CRE_RenseignerAttributsAtlas";
    if (NomAtlas.empty() || !Carte) {
        KvAppMessageBox(L"CATLAS::GST_IsAtlasValid\n" + (NomAtlas.empty() ? m_msgNoName : m_msgNoMap));
        KvAppMessageBox(trace);
        return false;
    }
    const short type = GetAtlasTypeNumber();
    short subtype = 0, kind = 0;
    // A type number of 0 means the atlas type is missing. Either failure stops the run before any
    // update or record is opened.
    if (type == 0 || !IsAtlasSubTypeCorrect(NomAtlas, L"SousTypeP", subtype, kind)) {
        KvAppMessageBox(trace);
        return false;
    }
    const double x = pointCoordinate(Carte, kIdPointPcoordX);
    const double y = pointCoordinate(Carte, kIdPointPcoordY);

    // The update scope wraps the record scope, so the record opens inside the update.
    xgo::UpdateScope update(Carte);
    xgo::RecordScope record(Carte, type, subtype);
    if (!record.get()) {
        KvAppMessageBox(trace);
        return false;
    }
    // Looks up the field's name from its Types setting and then its number in subtype P. A field
    // number of 0 counts as a failure, just like a refused write.
    auto text = [&](const wchar_t* setting, const std::wstring& value) {
        std::wstring name;
        GetTypesSettingPair(setting, &name, nullptr);
        const long field = XgoGetFieldNo(Carte, type, subtype, plat::toAnsi(name).c_str());
        return field != 0 && XgoSetFieldText(Carte, record.get(), field, value.c_str()) != 0;
    };
    // Boolean settings are stored as the numbers 1.0 and 0.0.
    auto number = [&](const wchar_t* setting, bool flag) {
        std::wstring name;
        GetTypesSettingPair(setting, &name, nullptr);
        const long field = XgoGetFieldNo(Carte, type, subtype, plat::toAnsi(name).c_str());
        return field != 0 && XgoSetFieldNumber(Carte, record.get(), field, flag ? 1.0 : 0.0) != 0;
    };
    // The && chain stops at the first field that fails. Later fields stay unwritten and no point
    // object is created.
    const bool written =
        text(L"ChampPNomAtlas", NomAtlas) && text(L"ChampPEchelAtlas", std::to_wstring(Echelle.m_denominator)) &&
        text(L"ChampPDebord", std::to_wstring(Debord)) && text(L"ChampPDebordV", std::to_wstring(DebordV)) &&
        text(L"ChampPFormatAtlas", Format.m_name) && text(L"ChampPOrientAtlas", OrientationText(OrientAtlas)) &&
        text(L"ChampPAtlasOriente", AtlasOriente ? KvText::Oui : KvText::Non) &&
        text(L"ChampPCarroX", std::to_wstring(CarroX)) && text(L"ChampPCarroY", std::to_wstring(CarroY)) &&
        text(L"ChampPMEPPag", MEPPag) && text(L"ChampPMEPLeg", MEPLeg) && text(L"ChampPMEPME", MEPME) &&
        text(L"ChampPMEPTA", MEPTA) && number(L"ChampPBandeauOnNord", BandeauOnNord) &&
        number(L"ChampPBandeauOnOuest", BandeauOnOuest) && number(L"ChampPBandeauOnEst", BandeauOnEst) &&
        number(L"ChampPBandeauOnSud", BandeauOnSud) && number(L"ChampPBandeauH_OE", BandeauH_OE) &&
        number(L"ChampPBandeauV_NS", BandeauV_NS) && number(L"ChampPBandeauExterieurDebord", BandeauExterieurDebord);
    // The coordinates are truncated to 32-bit integers, and the point is created with the filled
    // record as its attributes.
    if (!written || !XgoCreatePointObject(Carte, type, subtype, TruncToInt32(x), TruncToInt32(y), record.get())) {
        KvAppMessageBox(trace);
        return false;
    }
    return true;
}

// ---- pages ----------------------------------------------------------------------

namespace {

// Everything generation checks before it changes the map: the page shapes,
// the size of the grid, the subtypes D, B and C. Shows the reason and
// answers false when the pages cannot be made.
bool preparePages(CATLAS& atlas, GenerationContext& context, int32_t& columns, int32_t& rows, short& subtypeD) {
    const std::wstring trace = L"CATLAS::GEN_CreerTuiles\n";
    if (atlas.NomAtlas.empty() || !atlas.Carte) {
        KvAppMessageBox(trace + (atlas.NomAtlas.empty() ? atlas.m_msgNoName : atlas.m_msgNoMap));
        return false;
    }
    // Filling the context here lets GEN_CreerTuiles reuse the map, type, shapes and B/C subtypes
    // without resolving them again.
    context.map = atlas.Carte;
    context.type = GetAtlasTypeNumber();
    // Gives the net page size W × H in stored units. On failure, ComputePageGridShapes has already
    // shown its message.
    if (!ComputePageGridShapes(atlas, context)) return false;
    const int32_t W = context.shapes.netWidth, H = context.shapes.netHeight;

    atlas.PAR_CalculerGrille(W, H, columns, rows);
    // The limit of 999 per side comes from the RRRCCC identifier, which has three digits each way.
    if (columns < 1 || rows < 1 || columns > kMaxPagesPerSide || rows > kMaxPagesPerSide) {
        KvAppMessageBox(trace + formatNumber(L"L'emprise demande %d colonnes et %d lignes de pages : il en faut de 1 "
                                             L"à 999 dans chaque sens.",
                                             columns, rows));
        return false;
    }
    // One page, CarroX × CarroY cells and 2 × (CarroX + CarroY) band objects. For example,
    // CarroX=4 and CarroY=3 give 1 + 12 + 14 = 27, so a 100 × 100 grid needs 270000 objects. The
    // 64-bit math keeps 999 × 999 × perPage from overflowing.
    const int64_t perPage = 1 + int64_t(atlas.CarroX) * atlas.CarroY + 2 * (int64_t(atlas.CarroX) + atlas.CarroY);
    if (int64_t(columns) * rows * perPage > kMaxGeneratedObjects) {
        KvAppMessageBox(trace + formatNumber(L"L'atlas demanderait %lld objets pour %d pages : c'est trop pour une "
                                             L"carte.",
                                             static_cast<long long>(int64_t(columns) * rows * perPage),
                                             columns * rows));
        return false;
    }

    // Subtype D is checked only after the grid size, and B and C last. No check changes the map.
    short kind = 0;
    if (!IsAtlasSubTypeCorrect(atlas.NomAtlas, L"SousTypeD", subtypeD, kind)) {
        KvAppMessageBox(trace + atlas.m_msgStructure);
        return false;
    }
    return ResolveBandCellSubtypes(atlas, context);
}

}  // namespace

// Checks only the page shapes, on a fresh context that has nothing but the map set.
bool CATLAS::PAR_VerifierPage() {
    GenerationContext context;
    context.map = Carte;
    return ComputePageGridShapes(*this, context);
}

// Runs every generation check and then discards the results, so the set-up can be tested without
// changing the map.
bool CATLAS::GEN_VerifierTuiles() {
    GenerationContext context;
    int32_t columns = 0, rows = 0;
    short d = 0;
    return preparePages(*this, context, columns, rows, d);
}

bool CATLAS::GEN_CreerTuiles() {
    const std::wstring trace = L"CATLAS::GEN_CreerTuiles\n";
    GenerationContext context;
    int32_t columns = 0, rows = 0;
    short d = 0;
    if (!preparePages(*this, context, columns, rows, d)) return false;
    XGOMAP map = Carte;
    const int32_t W = context.shapes.netWidth, H = context.shapes.netHeight;
    context.subtypeD = d;
    // Field slots are resolved once per run, not once for each of the pages.
    context.dNomAtlas = ResolveField(map, context.type, d, L"ChampDNomAtlas");
    context.dIndent = ResolveField(map, context.type, d, L"ChampDIndentInterne");
    context.dNumPage = ResolveField(map, context.type, d, L"ChampDNumPage");
    context.dEst = ResolveField(map, context.type, d, L"ChampDPageEst");
    context.dOuest = ResolveField(map, context.type, d, L"ChampDPageOuest");
    context.dNord = ResolveField(map, context.type, d, L"ChampDPageNord");
    context.dSud = ResolveField(map, context.type, d, L"ChampDPageSud");
    context.dVisibility = ResolveField(map, context.type, d, L"ChampDIsInvisible");

    // The extent really covered goes into the P object.
    int32_t sex = 0, noy = 0;
    // Computes the south-east X and north-west Y that the whole grid really covers. NOX and SEY
    // are stored as they are.
    PAR_EmpriseCouverte(columns, rows, W, H, sex, noy);
    std::wstring nameField;
    GetTypesSettingPair(L"ChampPNomAtlas", &nameField, nullptr);
    // Looks for the atlas's P object by name. If none is found, the covered extent is not written,
    // but the pages are still made.
    XGOOBJECT* p = TrouverObjet(AtlasTypeName(), AtlasSubTypeName(NomAtlas, L"SousTypeP"), nameField, NomAtlas, L"=");

    xgo::UpdateScope update(map);
    if (p) {
        SetObjectField(map, p, L"ChampPNOX", std::to_wstring(NOX));
        SetObjectField(map, p, L"ChampPSEY", std::to_wstring(SEY));
        SetObjectField(map, p, L"ChampPSEX", std::to_wstring(sex));
        SetObjectField(map, p, L"ChampPNOY", std::to_wstring(noy));
    }

    // One bulk-creation scope and one progress scope span the whole page loop.
    xgo::BulkCreationScope bulk(map);
    xgo::ProgressScope progress(map);
    // The moves (W,0), (0,-H), (-W,0), (0,H) sum to zero. Read as successive offsets, they close a
    // W × H rectangle from the origin; the 4 passed below is their pair count.
    const int32_t outline[8] = {W, 0, 0, -H, -W, 0, 0, H};
    const int32_t total = columns * rows;
    // Columns form the outer loop, so the progress count is c × rows + r + 1. For example, rows=5,
    // c=2, r=1 gives page 12.
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r) {
            const std::wstring status = formatNumber(L"Création de la tuile %d sur %d", c * rows + r + 1, total);
            const std::string narrowStatus = plat::toAnsi(status);
            XgoSetStatusText(map, narrowStatus.c_str());

            const std::wstring number = GEN_NumeroPage(PremiereColonne, PremiereLigne, c, r);
            // A 1-based row then column, three digits each. For example, r=0, c=4 gives "001005".
            const std::wstring ident = formatNumber(L"%03.3d%03.3d", r + 1, c + 1);
            xgo::RecordScope record(map, context.type, d);
            SetRecordField(map, record.get(), context.dNomAtlas, NomAtlas);
            SetRecordField(map, record.get(), context.dIndent, ident);
            SetRecordField(map, record.get(), context.dNumPage, number);
            // Neighbour fields are written only where a neighbour exists, so pages on the edge of
            // the grid leave those fields unset.
            if (c < columns - 1)
                SetRecordField(map, record.get(), context.dEst,
                               GEN_NumeroPage(PremiereColonne, PremiereLigne, c + 1, r));
            if (c > 0)
                SetRecordField(map, record.get(), context.dOuest,
                               GEN_NumeroPage(PremiereColonne, PremiereLigne, c - 1, r));
            if (r > 0)
                SetRecordField(map, record.get(), context.dNord,
                               GEN_NumeroPage(PremiereColonne, PremiereLigne, c, r - 1));
            if (r < rows - 1)
                SetRecordField(map, record.get(), context.dSud,
                               GEN_NumeroPage(PremiereColonne, PremiereLigne, c, r + 1));
            SetRecordField(map, record.get(), context.dVisibility, KvText::Visible);

            const XGOPOINT origin = PAR_OriginePage(c, r, W, H);
            XGOOBJECT* page = XgoCreateObjectExt(map, context.type, d, origin.x, origin.y, 4, outline, record.get());
            XGORECT box{};
            // The first page that fails, or that gives no box, ends the whole run with its
            // position in the progress count.
            if (!page || !XgoGetObjectBox(map, page, &box.x1, &box.y1, &box.x2, &box.y2)) {
                KvAppMessageBox(trace +
                                formatNumber(L"La tuile %d sur %d n'a pu être créée.", c * rows + r + 1, total));
                return false;
            }
            // A page's bands and cells are made right after it, from its number, ident and box.
            if (!CreateBandsAndCells(*this, context, number, ident, box, narrowStatus)) return false;
        }
    }
    return true;
}

// ---- activation, sequence, test page ---------------------------------------------

void CATLAS::GEN_ImprimerPageTest() {
    // A test page needs the page layout template. Without one, only the message is shown.
    if (MEPPag.empty()) {
        KvAppMessageBox(m_msgNoTestLayout);
        return;
    }
    // The first page is the one at grid offset (0,0). If it is not found, nothing is printed and
    // no message appears; the print result is ignored.
    if (XGOOBJECT* page = TrouverTuile(GEN_NumeroPage(PremiereColonne, PremiereLigne, 0, 0))) PrintSmallPage(page);
}

bool CATLAS::CRE_CreerAtlas() {
    auto abandon = [] {
        KvAppMessageBox(L"Abandon de la création de l'Atlas");
        return false;
    };
    try {
        if (NomAtlas.empty() || !Carte) {
            // Called only for its messages; the run is abandoned anyway.
            GST_IsAtlasValid();  // shows which is missing
            return abandon();
        }
        // Earlier objects of this atlas are removed first, so creating it again replaces it.
        DestroyAtlasObjects(NomAtlas);
        // The structure is generated only when the atlas is not already valid.
        if (!GST_IsAtlasValid() && !CRE_GenererStructure()) return abandon();
        // The P object must exist before GEN_CreerTuiles, which writes the covered extent into it.
        if (!CreateAtlasPObject()) return abandon();
        if (!GEN_CreerTuiles()) return abandon();
        SetCurrentMap(Carte, NomAtlas);
        GST_Activer();
        XgoUpdateInterface();
        // The new pages are seen before the test-page question.
        XgoRedrawMap(Carte);
    } catch (const KvExcept& e) {
        e.Show();
        return abandon();
    } catch (...) {
        return abandon();
    }
    // The question is asked outside the try block, so exceptions from printing the test page are
    // not caught here.
    if (KvQuestionBox(L"L'Atlas a été créé avec succès.\nVoulez-vous imprimer une page de test ?", L"ATLAS",
                      kMbYesNo) == plat::ui::IDYES)
        GEN_ImprimerPageTest();
    return true;
}
