#pragma once
// Settings of the add-on, read from the current user's registry under
// HKEY_CURRENT_USER\Software\KV\OrvalisV47 at each use (never cached, so a
// changed value takes effect at its next read). The add-on never writes them.
#include <cstdint>
#include <string>
#include <string_view>

// Settings root, without the hive name.
inline constexpr wchar_t kSettingsRoot[] = L"Software\\KV\\OrvalisV47";

// Section names.
inline constexpr wchar_t kSectionTypes[] = L"Types";
inline constexpr wchar_t kSectionMenus[] = L"Menus";
inline constexpr wchar_t kSectionRepertoires[] = L"Repertoires";
inline constexpr wchar_t kSectionApparenceDef[] = L"ApparenceDef";
inline constexpr wchar_t kSectionMEP[] = L"MEP";
inline constexpr wchar_t kSectionOnglets[] = L"Onglets";

// String 4022 of the add-on's string table: what the readers give for a
// missing name.
inline constexpr wchar_t kInvalidRegistryText[] = L"<Base de registre invalide>";

// Fixed texts of the shell (values of flag fields, numbering directions...).
namespace KvText {
inline constexpr wchar_t Oui[] = L"Oui";
inline constexpr wchar_t Non[] = L"Non";
inline constexpr wchar_t SuffixA[] = L"A";
inline constexpr wchar_t SuffixB[] = L"B";
inline constexpr wchar_t Nord[] = L"Nord";
inline constexpr wchar_t Sud[] = L"Sud";
inline constexpr wchar_t Ouest[] = L"Ouest";
inline constexpr wchar_t Est[] = L"Est";
inline constexpr wchar_t Normal[] = L"Normal";
inline constexpr wchar_t Visible[] = L"Visible";
inline constexpr wchar_t Invisible[] = L"Invisible";
inline constexpr wchar_t Petite[] = L"Petite";
inline constexpr wchar_t Grande[] = L"Grande";
inline constexpr wchar_t Tuile[] = L"TUILE";
inline constexpr wchar_t Centroide[] = L"CENTROIDE";
inline constexpr wchar_t ListSeparator[] = L";";
inline constexpr wchar_t SettingSeparator[] = L"\\";
}  // namespace KvText

// Whole number in base 10 from the start of `text`: optional blanks, an
// optional sign, then digits ("12.9" -> 12, "abc" -> 0). Saturates to the
// 32-bit range.
int32_t DecimalToLong(std::wstring_view text);

// Splits a two-part setting at its first backslash; fails (outputs untouched)
// when there is none or it is the first character.
bool SplitSettingPair(const std::wstring& value, std::wstring& left, std::wstring& right);

// Raw profile read: section under the settings root (empty = the root
// itself); a missing value reads as the empty string. Decimal text for a
// number value.
std::wstring GetProfileText(const std::wstring& section, const std::wstring& name);

// Types\name. Missing or empty (or empty name): `value` = string 4022, false.
bool GetTypesSetting(const std::wstring& name, std::wstring& value);

// Types\name split at its first backslash. On failure both given outputs get
// string 4022 and the result is false. Either output may be null.
bool GetTypesSettingPair(const std::wstring& name, std::wstring* left, std::wstring* right);
bool GetTypesSettingPair(const std::wstring& name, std::wstring& left, std::wstring& right);

// Menus\<value name of id>; string 4022 when empty or the id has no caption.
std::wstring GetMenuCaption(int id);
// The menu caption of a command as a window caption: the mnemonic marker "&"
// is dropped and "&&" gives a literal "&".
std::wstring GetMenuCaptionForDialog(int id);
// A menu caption without its mnemonic markers (see GetMenuCaptionForDialog).
std::wstring StripMnemonic(const std::wstring& caption);

// Repertoires\name, always ending with a backslash (missing value -> "\").
std::wstring GetDirectorySetting(const std::wstring& name);

// MEP\name; empty when missing.
std::wstring GetLayoutSetting(const std::wstring& name);

// Onglets\name; empty when missing.
std::wstring GetTabSetting(const std::wstring& name);

// section\name as a base-10 integer; 0 when missing or not a number.
int32_t GetIntegerSetting(const std::wstring& section, const std::wstring& name);

enum class AppearanceKind { Pages, Bands, Cells };

struct AppearanceDefaults {
    int32_t couleur1 = 0;
    int32_t couleur2 = 0;
    int32_t couleur3 = 0;
    int32_t motif = 0;
    int32_t epaisseur1 = 0;
    int32_t epaisseur2 = 0;
};

// The six ApparenceDef values of pages (Couleur1...), bands
// (CouleurBandeau1...) or cells (CouleurCarroyage1...).
AppearanceDefaults ReadAppearanceDefaults(AppearanceKind kind);

// Ids of the direct registry reads.
inline constexpr unsigned kIdPointPcoordX = 428;
inline constexpr unsigned kIdPointPcoordY = 429;
inline constexpr wchar_t kNoValueText[] = L"No value";

// Direct read of HKEY_CURRENT_USER\<keyPath>, value PointPcoordX (428),
// PointPcoordY (429) or the unnamed default value (any other id). On any
// failure shows the "Erreur de paramétrage" warning and answers "No value".
std::wstring ReadRegistryValue(const std::wstring& keyPath, unsigned id);

// Registry helper object of the stand-alone grid dialog; it has no state.
class KvReg {
public:
    KvReg() = default;
    virtual ~KvReg() = default;
};
