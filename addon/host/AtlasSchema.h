#pragma once
// The atlas schema in the map: one host type holding, per atlas, seven
// subtypes (P parameters, D pages, B bands, C cells, GD large tiles, BGD and
// CGD their bands and cells) with their fields. Every name comes from the
// Types settings: "<pattern with %s>\<kind letter>" for subtypes and label
// layers, "<field name>\<type letter>" for fields.
#include <xgo.h>

#include <deque>
#include <span>
#include <string>
#include <vector>

// The seven subtypes of an atlas, in structure creation order.
enum class AtlasSubtype { P, D, B, C, GD, BGD, CGD };

// "SousTypeP", "SousTypeD", ... of a subtype.
const wchar_t* SubTypeSetting(AtlasSubtype subtype);

// The field settings of a subtype, in creation order (P 26, D 12, B 4, C 3,
// GD 14, BGD 3, CGD 3).
std::span<const wchar_t* const> SubTypeFieldSettings(AtlasSubtype subtype);

// Kind letters "P" 1, "L" 2, "T" 3, "S" 4; anything else 0.
short KindFromLetter(const std::wstring& letter);
// Field type letters "C" 1, "I" 2, "R" 3, "B" 4, "D" 5, "T" 6, "M" 11; anything else 0.
short FieldTypeFromLetter(const std::wstring& letter);

// Name of the subtype or label layer `setting` of `atlasName` (its pattern
// formatted with the name; string 4022 based text when the setting is bad).
std::wstring AtlasSubTypeName(const std::wstring& atlasName, const std::wstring& setting);
// The configured atlas type name (string 4022 when missing).
std::wstring AtlasTypeName();

// Type number of the atlas type in the current map; 0 when absent.
short GetAtlasTypeNumber();
// Subtype number of `subtypeSetting` for `atlasName` in the current map; 0 when absent.
short GetAtlasSubTypeNumber(const std::wstring& atlasName, const std::wstring& subtypeSetting);
// True when the atlas type and the subtype exist and the subtype has the
// setting's kind. The outputs always get the subtype number and the kind the
// host gives (0 when not found).
bool IsAtlasSubTypeCorrect(const std::wstring& atlasName, const std::wstring& subtypeSetting, short& subtypeNumber,
                           short& kind);

// Succeeds when the field of `fieldSetting` exists in the subtype with the
// setting's type; otherwise throws the silent abort (KvSilentAbort).
void CheckFieldInSubType(XGOMAP map, short typeNumber, short subtypeNumber, const std::wstring& fieldSetting);
// The fields D and P must have for an atlas to be usable; false at the first
// missing or mistyped one.
bool AreSubTypeDFieldsValid(XGOMAP map, short typeNumber, short subtypeNumber);
bool AreSubTypePFieldsValid(XGOMAP map, short typeNumber, short subtypeNumber);

// Field number of `fieldSetting` in the named subtype; 0 unless the field
// name is not empty and type and subtype exist.
long GetSubTypeFieldNumber(XGOMAP map, const std::wstring& typeName, const std::wstring& subtypeName,
                           const std::wstring& fieldSetting);

// Records for XgoCreateSchema together with the names they point to (the
// names stay put while records are appended).
class SchemaBatch {
public:
    void AddSubtype(const std::wstring& typeName, const std::wstring& subtypeName, short kind);
    void AddField(const std::wstring& typeName, const std::wstring& subtypeName, const std::wstring& fieldName,
                  short fieldType);
    std::vector<SchemaRecord>& Records() { return m_records; }
    const std::vector<SchemaRecord>& Records() const { return m_records; }
    long Count() const { return static_cast<long>(m_records.size()); }

private:
    const wchar_t* keep(const std::wstring& text);
    std::deque<std::wstring> m_names;
    std::vector<SchemaRecord> m_records;
};

// Appends one field record per field setting of the subtype, in order.
void CreateSubTypePFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeDFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeBFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeCFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeGDFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeBGDFields(const std::wstring& atlasName, SchemaBatch& records);
void CreateSubTypeCGDFields(const std::wstring& atlasName, SchemaBatch& records);

// Sends all records to the host inside one update bracket. Throws
// KvExceptStop("erreur") without a current map; answers XgoCreateSchema's result.
int CreateSchemaBatch(SchemaBatch& records);

// The 72 records of an atlas structure: the seven subtype records (P, D, B,
// C, GD, BGD, CGD) then the 65 field records of D, P, B, C, GD, BGD and CGD.
SchemaBatch BuildAtlasStructureBatch(const std::wstring& atlasName);

// Creates the structure of atlas `atlasName` in the current map: the seven
// subtypes (P, D, B, C, GD, BGD, CGD) with their layers, the 65 fields in one
// batch (72 records), the default appearance and the four label layers.
// Throws KvExceptStop("erreur") without a current map.
bool CreateAtlasStructure(const std::wstring& atlasName);

// Default appearance of D, B, C, GD, BGD and CGD from the ApparenceDef
// settings, at every level of the current view. On failure shows
// "erreur SetApparenceAtlas" and answers false.
bool SetApparenceAtlas(const std::wstring& atlasName);

// The atlas's subtypes drawn above the map they cover: pages, cells and large
// pages in kAtlasDrawLayer, bands in kAtlasBandDrawLayer. False when a
// subtype is missing.
inline constexpr long kAtlasDrawLayer = 1;
inline constexpr long kAtlasBandDrawLayer = 2;
bool SetAtlasDrawLayers(const std::wstring& atlasName);

// Label layer `layerSetting` of `atlasName` showing field `fieldSetting` of
// subtype `subtypeSetting`. False when something is missing.
bool CreateAtlasLabelLayer(XGOMAP map, const std::wstring& atlasName, const std::wstring& subtypeSetting,
                           const std::wstring& layerSetting, const std::wstring& fieldSetting);
