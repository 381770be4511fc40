/*
 * Builds and checks the atlas schema in the current host map. Every name comes from Types
 * settings: GetTypesSettingPair splits a setting into a pattern or field name and a letter, and
 * FormatNamePattern inserts the atlas name into the pattern. addFields turns each subtype's field
 * table into records of a SchemaBatch, whose records point into names the batch itself stores.
 * CreateAtlasStructure builds the batch and creates the seven subtypes and their layers one by one
 * from its first records. It then sends the whole batch, and only after that sets appearance, draw
 * layers and label layers, because these look the subtypes up by name. Lookups answer 0 when
 * something is absent; field checks signal failure with the silent abort, which checkFields turns
 * into false.
 */
#include "addon/host/AtlasSchema.h"

#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Field settings of each subtype, in the order their records are appended. Each entry is a Types
// setting key whose value is "<field name>\<type letter>". The seven tables hold 26, 12, 4, 3, 14,
// 3 and 3 entries, 65 in all.
constexpr const wchar_t* kFieldsP[] = {
    L"ChampPDebord",       L"ChampPDebordV",
    L"ChampPEchelAtlas",   L"ChampPMEPLeg",
    L"ChampPMEPME",        L"ChampPMEPPag",
    L"ChampPMEPTA",        L"ChampPNomAtlas",
    L"ChampPNOX",          L"ChampPNOY",
    L"ChampPSEX",          L"ChampPSEY",
    L"ChampPObserv",       L"ChampPOrientAtlas",
    L"ChampPCarroX",       L"ChampPCarroY",
    L"ChampPAtlasOriente", L"ChampPDimBandeau",
    L"ChampPFormatAtlas",  L"ChampPBandeauOnNord",
    L"ChampPBandeauOnSud", L"ChampPBandeauOnOuest",
    L"ChampPBandeauOnEst", L"ChampPBandeauH_OE",
    L"ChampPBandeauV_NS",  L"ChampPBandeauExterieurDebord",
};
constexpr const wchar_t* kFieldsD[] = {
    L"ChampDNomAtlas",           L"ChampDNumPage",         L"ChampDPageEst",        L"ChampDPageNord",
    L"ChampDPageOuest",          L"ChampDPageSud",         L"ChampDIndentInterne",  L"ChampDIsInvisible",
    L"ChampDGrandeTuileAssocie", L"ChampDTuileImpression", L"ChampDTuileReedition", L"ChampDTuileValideImpression",
};
constexpr const wchar_t* kFieldsB[] = {L"ChampBNumBordure", L"ChampBNumPage", L"ChampBNumTuile",
                                       L"ChampBIndentInterne"};
constexpr const wchar_t* kFieldsC[] = {L"ChampCNumCarro", L"ChampCNumTuile", L"ChampCIndentInterne"};
constexpr const wchar_t* kFieldsGD[] = {
    L"ChampGDNomAtlas",       L"ChampGDNumPage",
    L"ChampGDPageNord",       L"ChampGDPageSud",
    L"ChampGDPageOuest",      L"ChampGDPageEst",
    L"ChampGDRapport",        L"ChampGDIndentRenvoiSO",
    L"ChampGDIndentRenvoiNO", L"ChampGDIndentRenvoiSE",
    L"ChampGDIndentRenvoiNE", L"ChampGDTuileImpression",
    L"ChampGDTuileReedition", L"ChampGDTuileValideImpression",
};
constexpr const wchar_t* kFieldsBGD[] = {L"ChampBGDNumBordure", L"ChampBGDNumTuile", L"ChampBGDIndentInterne"};
constexpr const wchar_t* kFieldsCGD[] = {L"ChampCGDNumCarro", L"ChampCGDNumTuile", L"ChampCGDIndentInterne"};

// The fields checked before an atlas is taken as usable.
constexpr const wchar_t* kCheckedFieldsD[] = {L"ChampDNomAtlas", L"ChampDNumPage",   L"ChampDPageEst",
                                              L"ChampDPageNord", L"ChampDPageOuest", L"ChampDPageSud"};
// Only 15 of the 26 P settings are checked. Checking stops at the first failing entry, so order
// matters only for how many host calls are made.
constexpr const wchar_t* kCheckedFieldsP[] = {
    L"ChampPDebord", L"ChampPDebordV", L"ChampPEchelAtlas", L"ChampPFormatAtlas", L"ChampPMEPLeg",
    L"ChampPMEPME",  L"ChampPMEPPag",  L"ChampPMEPTA",      L"ChampPNomAtlas",    L"ChampPNOX",
    L"ChampPNOY",    L"ChampPSEX",     L"ChampPSEY",        L"ChampPObserv",      L"ChampPOrientAtlas",
};

// Order of the subtype records. CreateAtlasStructure relies on the first std::size(kCreationOrder)
// records of BuildAtlasStructureBatch being these subtypes in this order.
constexpr AtlasSubtype kCreationOrder[] = {AtlasSubtype::P,  AtlasSubtype::D,   AtlasSubtype::B,  AtlasSubtype::C,
                                           AtlasSubtype::GD, AtlasSubtype::BGD, AtlasSubtype::CGD};

// Host calls take narrow strings, so every wide name goes through plat::toAnsi before a lookup.
std::string ansi(const std::wstring& text) {
    return plat::toAnsi(text);
}

// The type and subtype names are computed once per subtype. Each field setting is split into a
// name and a letter, and a letter FieldTypeFromLetter does not know gives field type 0.
void addFields(const std::wstring& atlasName, AtlasSubtype subtype, SchemaBatch& records) {
    const std::wstring typeName = AtlasTypeName();
    const std::wstring subtypeName = AtlasSubTypeName(atlasName, SubTypeSetting(subtype));
    for (const wchar_t* setting : SubTypeFieldSettings(subtype)) {
        std::wstring fieldName, letter;
        GetTypesSettingPair(setting, &fieldName, &letter);
        records.AddField(typeName, subtypeName, fieldName, FieldTypeFromLetter(letter));
    }
}

// CheckFieldInSubType throws KvSilentAbort at the first missing or mistyped field, so later
// settings are not checked. Catching it here turns that into false. Other exceptions pass through,
// and an empty span gives true.
bool checkFields(XGOMAP map, short type, short subtype, std::span<const wchar_t* const> settings) {
    try {
        for (const wchar_t* setting : settings)
            CheckFieldInSubType(map, type, subtype, setting);
        return true;
    } catch (const KvSilentAbort&) {
        return false;
    }
}

// Two-call length pattern. The first call, with a null buffer and size 0, returns the length. The
// buffer gets one extra char for the NUL and is then cut at the first NUL. For example, length 5
// gives a 6-char buffer and a second call with size 6. A negative length gives an empty string.
std::string hostName(long (*get)(XGOMAP, short, short, char*, long), XGOMAP map, short type, short subtype) {
    const long length = get(map, type, subtype, nullptr, 0);
    if (length < 0) return {};
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    get(map, type, subtype, buffer.data(), length + 1);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Gives XgoGetTypeName the same signature as XgoGetSubtypeName so hostName can take either; the
// subtype argument is ignored.
long typeNameOf(XGOMAP map, short type, short, char* buffer, long size) {
    return XgoGetTypeName(map, type, buffer, size);
}

}  // namespace

// Types setting key of each subtype; the return after the switch is reached only for a value
// outside the enum.
const wchar_t* SubTypeSetting(AtlasSubtype subtype) {
    switch (subtype) {
        case AtlasSubtype::P:
            return L"SousTypeP";
        case AtlasSubtype::D:
            return L"SousTypeD";
        case AtlasSubtype::B:
            return L"SousTypeB";
        case AtlasSubtype::C:
            return L"SousTypeC";
        case AtlasSubtype::GD:
            return L"SousTypeGD";
        case AtlasSubtype::BGD:
            return L"SousTypeBGD";
        case AtlasSubtype::CGD:
            return L"SousTypeCGD";
    }
    return L"";
}

// Spans over namespace-scope arrays, so they stay valid for the whole run. An out-of-range value
// gives an empty span, and addFields then adds nothing.
std::span<const wchar_t* const> SubTypeFieldSettings(AtlasSubtype subtype) {
    switch (subtype) {
        case AtlasSubtype::P:
            return kFieldsP;
        case AtlasSubtype::D:
            return kFieldsD;
        case AtlasSubtype::B:
            return kFieldsB;
        case AtlasSubtype::C:
            return kFieldsC;
        case AtlasSubtype::GD:
            return kFieldsGD;
        case AtlasSubtype::BGD:
            return kFieldsBGD;
        case AtlasSubtype::CGD:
            return kFieldsCGD;
    }
    return {};
}

// Exact, case-sensitive match, so "p" gives 0.
short KindFromLetter(const std::wstring& letter) {
    if (letter == L"P") return XGO_KIND_POINT;
    if (letter == L"L") return XGO_KIND_LINE;
    if (letter == L"T") return XGO_KIND_TEXT;
    if (letter == L"S") return XGO_KIND_SURFACE;
    return 0;
}

// Separate from KindFromLetter: "T" means a text kind there but a time field here.
short FieldTypeFromLetter(const std::wstring& letter) {
    if (letter == L"C") return XGO_FIELD_CHARACTER;
    if (letter == L"I") return XGO_FIELD_INTEGER;
    if (letter == L"R") return XGO_FIELD_REAL;
    if (letter == L"B") return XGO_FIELD_BOOLEAN;
    if (letter == L"D") return XGO_FIELD_DATE;
    if (letter == L"T") return XGO_FIELD_TIME;
    if (letter == L"M") return XGO_FIELD_MEMO;
    return 0;
}

// Only the part before the backslash is used; the kind letter is discarded.
std::wstring AtlasSubTypeName(const std::wstring& atlasName, const std::wstring& setting) {
    std::wstring pattern;
    GetTypesSettingPair(setting, &pattern, nullptr);
    return FormatNamePattern(pattern, atlasName);
}

// The "TypeAtlas" setting is read again on every call; nothing is cached.
std::wstring AtlasTypeName() {
    std::wstring name;
    GetTypesSetting(L"TypeAtlas", name);
    return name;
}

short GetAtlasTypeNumber() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return 0;
    // Looked up by name in the current map; 0 without a current map.
    return XgoGetTypeNo(map, ansi(AtlasTypeName()).c_str());
}

short GetAtlasSubTypeNumber(const std::wstring& atlasName, const std::wstring& subtypeSetting) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return 0;
    // Both names are rebuilt from the settings on each call.
    return XgoGetSubtypeNo(map, ansi(AtlasTypeName()).c_str(),
                           ansi(AtlasSubTypeName(atlasName, subtypeSetting)).c_str());
}

bool IsAtlasSubTypeCorrect(const std::wstring& atlasName, const std::wstring& subtypeSetting, short& subtypeNumber,
                           short& kind) {
    // Outputs are reset first, so an early false leaves both at 0.
    subtypeNumber = 0;
    kind = 0;
    XGOMAP map = XgoGetCurrentMap();
    const short type = GetAtlasTypeNumber();
    if (!map || type == 0) return false;
    std::wstring pattern, letter;
    GetTypesSettingPair(subtypeSetting, &pattern, &letter);
    subtypeNumber =
        XgoGetSubtypeNo(map, ansi(AtlasTypeName()).c_str(), ansi(FormatNamePattern(pattern, atlasName)).c_str());
    // The kind is queried only once the subtype exists. When the kinds differ the outputs keep the
    // number and host kind while the result is false, and CreateAtlasLabelLayer relies on that
    // number alone.
    if (subtypeNumber == 0) return false;
    kind = XgoGetSubtypeKind(map, type, subtypeNumber);
    return kind == KindFromLetter(letter);
}

void CheckFieldInSubType(XGOMAP map, short typeNumber, short subtypeNumber, const std::wstring& fieldSetting) {
    std::wstring fieldName, letter;
    GetTypesSettingPair(fieldSetting, &fieldName, &letter);
    const long field = XgoGetFieldNo(map, typeNumber, subtypeNumber, ansi(fieldName).c_str());
    // Field number 0 means the field is absent. A field whose host type differs from the letter's
    // type aborts as well.
    if (field == 0 || XgoGetFieldType(map, typeNumber, subtypeNumber, field) != FieldTypeFromLetter(letter))
        ThrowSilentAbort();
}

bool AreSubTypeDFieldsValid(XGOMAP map, short typeNumber, short subtypeNumber) {
    return checkFields(map, typeNumber, subtypeNumber, kCheckedFieldsD);
}

bool AreSubTypePFieldsValid(XGOMAP map, short typeNumber, short subtypeNumber) {
    return checkFields(map, typeNumber, subtypeNumber, kCheckedFieldsP);
}

long GetSubTypeFieldNumber(XGOMAP map, const std::wstring& typeName, const std::wstring& subtypeName,
                           const std::wstring& fieldSetting) {
    std::wstring fieldName;
    GetTypesSettingPair(fieldSetting, &fieldName, nullptr);
    // An empty field name returns before any host call. Type and subtype are looked up by the
    // names given, not by settings.
    if (!map || fieldName.empty()) return 0;
    const short type = XgoGetTypeNo(map, ansi(typeName).c_str());
    const short subtype = XgoGetSubtypeNo(map, ansi(typeName).c_str(), ansi(subtypeName).c_str());
    if (type == 0 || subtype == 0) return 0;
    return XgoGetFieldNo(map, type, subtype, ansi(fieldName).c_str());
}

// ---- Schema batch --------------------------------------------------------------

const wchar_t* SchemaBatch::keep(const std::wstring& text) {
    // m_names is a deque, so push_back never moves stored strings, and c_str pointers already put
    // in m_records stay valid; a vector could reallocate and leave them dangling. Each call stores
    // its own copy, even of a duplicate name.
    m_names.push_back(text);
    return m_names.back().c_str();
}

void SchemaBatch::AddSubtype(const std::wstring& typeName, const std::wstring& subtypeName, short kind) {
    // Subtype records have a null fieldName and carry the kind in code; AddField records carry the
    // field type there instead.
    SchemaRecord r{};
    r.typeName = keep(typeName);
    r.subtypeName = keep(subtypeName);
    r.fieldName = nullptr;
    r.code = kind;
    m_records.push_back(r);
}

void SchemaBatch::AddField(const std::wstring& typeName, const std::wstring& subtypeName, const std::wstring& fieldName,
                           short fieldType) {
    SchemaRecord r{};
    r.typeName = keep(typeName);
    r.subtypeName = keep(subtypeName);
    r.fieldName = keep(fieldName);
    r.code = fieldType;
    m_records.push_back(r);
}

void CreateSubTypePFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::P, records);
}
void CreateSubTypeDFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::D, records);
}
void CreateSubTypeBFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::B, records);
}
void CreateSubTypeCFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::C, records);
}
void CreateSubTypeGDFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::GD, records);
}
void CreateSubTypeBGDFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::BGD, records);
}
void CreateSubTypeCGDFields(const std::wstring& atlasName, SchemaBatch& records) {
    addFields(atlasName, AtlasSubtype::CGD, records);
}

int CreateSchemaBatch(SchemaBatch& records) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) throw KvExceptStop(L"erreur");
    // The host call runs inside an update bracket that ends when the function returns. Records
    // point into the batch's names, so the batch must outlive the call.
    xgo::UpdateScope update(map);
    return XgoCreateSchema(map, records.Count(), records.Records().data());
}

// The seven subtype records come first, then field records in the order D, P, B, C, GD, BGD, CGD.
// For example, records[0] is the P subtype and records[7] is the first D field, "ChampDNomAtlas";
// 7 + 65 = 72 records.
SchemaBatch BuildAtlasStructureBatch(const std::wstring& atlasName) {
    const std::wstring typeName = AtlasTypeName();
    SchemaBatch records;
    for (AtlasSubtype subtype : kCreationOrder) {
        std::wstring pattern, letter;
        GetTypesSettingPair(SubTypeSetting(subtype), &pattern, &letter);
        records.AddSubtype(typeName, FormatNamePattern(pattern, atlasName), KindFromLetter(letter));
    }
    CreateSubTypeDFields(atlasName, records);
    CreateSubTypePFields(atlasName, records);
    CreateSubTypeBFields(atlasName, records);
    CreateSubTypeCFields(atlasName, records);
    CreateSubTypeGDFields(atlasName, records);
    CreateSubTypeBGDFields(atlasName, records);
    CreateSubTypeCGDFields(atlasName, records);
    return records;
}

bool CreateAtlasStructure(const std::wstring& atlasName) {
    SchemaBatch records = BuildAtlasStructureBatch(atlasName);
    // The subtypes and their layers are created at once; the fields go in one batch.
    for (size_t i = 0; i < std::size(kCreationOrder); ++i) {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) throw KvExceptStop(L"erreur");
        const SchemaRecord& r = records.Records()[i];
        XgoCreateSubtype(map, r.typeName, r.subtypeName, r.code);
        XgoCreateSubtypeLayer(map, r.typeName, r.subtypeName, r.code);
    }
    // The subtype records are sent again with the fields; the result of XgoCreateSchema is not
    // checked.
    CreateSchemaBatch(records);

    // Both look subtypes up by name, so they must come after the schema exists. Their results are
    // ignored, and the function returns true whenever it does not throw.
    SetApparenceAtlas(atlasName);
    SetAtlasDrawLayers(atlasName);

    XGOMAP map = XgoGetCurrentMap();
    // Arguments are the subtype setting, the setting of the label layer's name pattern, and the
    // field setting whose values are shown.
    CreateAtlasLabelLayer(map, atlasName, L"SousTypeD", L"CVNoPage", L"ChampDNumPage");
    CreateAtlasLabelLayer(map, atlasName, L"SousTypeB", L"CVNoBandeau", L"ChampBNumBordure");
    CreateAtlasLabelLayer(map, atlasName, L"SousTypeGD", L"CVNoGrandeTuile", L"ChampGDNumPage");
    CreateAtlasLabelLayer(map, atlasName, L"SousTypeBGD", L"CVNoBandeauGD", L"ChampBGDNumBordure");
    return true;
}

bool SetApparenceAtlas(const std::wstring& atlasName) {
    struct Item {
        AtlasSubtype subtype;
        AppearanceKind kind;
    };
    // Six subtypes get an appearance; P gets none. The two page subtypes share defaults, as do the
    // two band subtypes and the two cell subtypes.
    constexpr Item items[] = {{AtlasSubtype::D, AppearanceKind::Pages},   {AtlasSubtype::B, AppearanceKind::Bands},
                              {AtlasSubtype::C, AppearanceKind::Cells},   {AtlasSubtype::GD, AppearanceKind::Pages},
                              {AtlasSubtype::BGD, AppearanceKind::Bands}, {AtlasSubtype::CGD, AppearanceKind::Cells}};
    XGOMAP map = XgoGetCurrentMap();
    bool ok = map != nullptr;
    // Read once for all items; it is skipped when there is no map.
    const short type = ok ? GetAtlasTypeNumber() : 0;
    for (const Item& item : items) {
        // ok starts false without a map, so the loop is skipped and the message below is still
        // shown once.
        if (!ok) break;
        const AppearanceDefaults a = ReadAppearanceDefaults(item.kind);
        short subtype = 0, kind = 0;
        if (!IsAtlasSubTypeCorrect(atlasName, SubTypeSetting(item.subtype), subtype, kind)) {
            ok = false;
            break;
        }
        XGOSTYLE style = XgoGetSubtypeStyle(map, XgoGetCurrentView(map), type, subtype);
        if (!style) {
            ok = false;
            break;
        }
        XgoSetStyleColor1(style, a.couleur1);
        XgoSetStyleColor2(style, a.couleur2);
        XgoSetStyleColor3(style, a.couleur3);
        XgoSetStylePattern(style, a.motif);
        XgoSetStyleWidth1(style, static_cast<uint16_t>(a.epaisseur1));
        XgoSetStyleWidth2(style, static_cast<uint16_t>(a.epaisseur2));
        // The style is applied to levels 1 to 12 of the current view.
        for (long level = 1; level <= 12; ++level)
            XgoApplyStyleToLevel(map, style, type, subtype, level);
    }
    if (!ok) KvAppMessageBox(L"erreur SetApparenceAtlas");
    return ok;
}

bool SetAtlasDrawLayers(const std::wstring& atlasName) {
    // Above the base map (layer 0): pages, cells and large pages, then the
    // bands, opaque, above them, so that no feature runs through their labels.
    constexpr std::pair<AtlasSubtype, long> layers[] = {
        {AtlasSubtype::P, kAtlasDrawLayer},      {AtlasSubtype::D, kAtlasDrawLayer},
        {AtlasSubtype::C, kAtlasDrawLayer},      {AtlasSubtype::GD, kAtlasDrawLayer},
        {AtlasSubtype::CGD, kAtlasDrawLayer},    {AtlasSubtype::B, kAtlasBandDrawLayer},
        {AtlasSubtype::BGD, kAtlasBandDrawLayer}};
    XGOMAP map = XgoGetCurrentMap();
    const short type = GetAtlasTypeNumber();
    if (!map || type == 0) return false;
    bool ok = true;
    for (const auto& [subtype, layer] : layers) {
        short number = 0, kind = 0;
        // Unlike SetApparenceAtlas, a failure does not stop the loop: ok sits last, so every entry
        // is still tried and the result is false if any failed. A subtype that fails the check
        // skips its XgoSetSubtypeDrawLayer call through short-circuit evaluation.
        ok = IsAtlasSubTypeCorrect(atlasName, SubTypeSetting(subtype), number, kind) &&
             XgoSetSubtypeDrawLayer(map, type, number, layer) && ok;
    }
    return ok;
}

bool CreateAtlasLabelLayer(XGOMAP map, const std::wstring& atlasName, const std::wstring& subtypeSetting,
                           const std::wstring& layerSetting, const std::wstring& fieldSetting) {
    if (!map) return false;
    xgo::UpdateScope update(map);
    bool ok = false;
    const short type = GetAtlasTypeNumber();
    short subtype = 0, kind = 0;
    // The result is ignored; only the subtype number counts, so a subtype of the wrong kind still
    // gets a layer.
    IsAtlasSubTypeCorrect(atlasName, subtypeSetting, subtype, kind);
    const std::string layerName = ansi(AtlasSubTypeName(atlasName, layerSetting));
    if (type != 0 && subtype != 0) {
        // LayerScope owns the created layer for this block; a failed creation leaves ok false.
        if (xgo::LayerScope layer(XgoCreateVirtualLayer(map, type, subtype, type, 16)); layer) {
            std::wstring fieldName;
            GetTypesSettingPair(fieldSetting, &fieldName, nullptr);
            // The property takes the field number as a 32-bit value passed by address.
            const int32_t field = static_cast<int32_t>(XgoGetFieldNo(map, type, subtype, ansi(fieldName).c_str()));
            short layerType = 0, layerSubtype = 0;
            ok = XgoSetLayerProperty(layer.get(), 100, 4, &field) &&
                 XgoGetLayerTypeSubtype(layer.get(), &layerType, &layerSubtype);
            if (ok) {
                // The virtual layer is named through the type and subtype the host reports for it,
                // not through the atlas names.
                const std::string tName = hostName(typeNameOf, map, layerType, layerSubtype);
                const std::string sName = hostName(XgoGetSubtypeName, map, layerType, layerSubtype);
                ok = XgoNameVirtualLayer(map, tName.c_str(), sName.c_str(), layerName.c_str()) != 0;
            }
        }
    }
    return ok;
}
