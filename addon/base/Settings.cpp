/*
 * Reads the add-on's settings from the current user's registry. Each reader builds the key from
 * the settings root and a section, reads one value through the platform registry and turns it into
 * text: decimal text for number values and an empty string when the value is missing. The typed
 * readers add their own defaults on top: string 4022 for Types and Menus, a trailing backslash for
 * directories and 0 for integers. ReadRegistryValue instead takes a full key path and reports a
 * failure in a warning box.
 */
#include "addon/base/Settings.h"

#include "addon/base/CommandTable.h"
#include "addon/base/KvExcept.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <optional>

namespace {

// For example, "Types" gives Software\KV\OrvalisV47\Types; an empty section leaves the root
// unchanged.
std::wstring sectionKey(const std::wstring& section) {
    std::wstring key = kSettingsRoot;
    if (!section.empty()) {
        key += L'\\';
        key += section;
    }
    return key;
}

// A setting's text; numbers read as their decimal text.
std::wstring valueText(const std::optional<plat::RegValue>& v) {
    if (!v) return {};
    // A DWORD becomes its decimal text, so GetIntegerSetting parses it back through DecimalToLong
    // just like a string value.
    if (v->type == plat::RegType::Dword) return std::to_wstring(v->number);
    return v->text;
}

}  // namespace

int32_t DecimalToLong(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    int64_t value = 0;
    // The limit is 2147483648, one past INT32_MAX. This lets "-2147483648" negate to exactly
    // INT32_MIN, while a positive value of that size is clamped at the return. Capping inside the
    // loop keeps the 64-bit value from overflowing on long digit strings.
    constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > limit) value = limit;  // keep saturating; the digits that follow change nothing
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

bool SplitSettingPair(const std::wstring& value, std::wstring& left, std::wstring& right) {
    const size_t pos = value.find(L'\\');
    // A leading backslash would leave the left part empty. Only the first backslash splits, e.g.
    // "A\B\C" gives "A" and "B\C".
    if (pos == std::wstring::npos || pos == 0) return false;
    left = value.substr(0, pos);
    right = value.substr(pos + 1);
    return true;
}

std::wstring GetProfileText(const std::wstring& section, const std::wstring& name) {
    return valueText(plat::Registry::current().get(sectionKey(section), name));
}

bool GetTypesSetting(const std::wstring& name, std::wstring& value) {
    if (!name.empty()) {
        value = GetProfileText(kSectionTypes, name);
        // A value that is present but empty is treated the same as a missing one.
        if (!value.empty()) return true;
    }
    value = kInvalidRegistryText;
    return false;
}

bool GetTypesSettingPair(const std::wstring& name, std::wstring* left, std::wstring* right) {
    std::wstring l, r;
    const bool ok = !name.empty() && SplitSettingPair(GetProfileText(kSectionTypes, name), l, r);
    // The locals are filled first and moved out afterwards, so a null output pointer only drops
    // its part.
    if (!ok) l = r = kInvalidRegistryText;
    if (left) *left = std::move(l);
    if (right) *right = std::move(r);
    return ok;
}

bool GetTypesSettingPair(const std::wstring& name, std::wstring& left, std::wstring& right) {
    return GetTypesSettingPair(name, &left, &right);
}

std::wstring GetMenuCaption(int id) {
    const wchar_t* valueName = MenuValueName(id);
    if (!valueName) return kInvalidRegistryText;
    std::wstring caption = GetProfileText(kSectionMenus, valueName);
    if (caption.empty()) return kInvalidRegistryText;
    return caption;
}

std::wstring StripMnemonic(const std::wstring& caption) {
    std::wstring out;
    out.reserve(caption.size());
    for (size_t i = 0; i < caption.size(); ++i) {
        // A lone & is dropped, a trailing one included: "&Fichier" gives "Fichier" and "A && B"
        // gives "A & B".
        if (caption[i] != L'&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == L'&') {
            out += L'&';
            ++i;
        }
    }
    return out;
}

std::wstring GetMenuCaptionForDialog(int id) {
    return StripMnemonic(GetMenuCaption(id));
}

std::wstring GetDirectorySetting(const std::wstring& name) {
    std::wstring dir = GetProfileText(kSectionRepertoires, name);
    // A value that already ends with a backslash is kept as it is; a missing value becomes "\".
    if (dir.empty() || dir.back() != L'\\') dir += L'\\';
    return dir;
}

std::wstring GetLayoutSetting(const std::wstring& name) {
    return GetProfileText(kSectionMEP, name);
}

std::wstring GetTabSetting(const std::wstring& name) {
    return GetProfileText(kSectionOnglets, name);
}

int32_t GetIntegerSetting(const std::wstring& section, const std::wstring& name) {
    return DecimalToLong(GetProfileText(section, name));
}

AppearanceDefaults ReadAppearanceDefaults(AppearanceKind kind) {
    // Pages use an empty infix, so their names are Couleur1, Motif and Epaisseur2, while bands
    // give CouleurBandeau1, MotifBandeau and EpaisseurBandeau2.
    const wchar_t* infix = kind == AppearanceKind::Bands   ? L"Bandeau"
                           : kind == AppearanceKind::Cells ? L"Carroyage"
                                                           : L"";
    auto read = [&](const wchar_t* stem, const wchar_t* suffix) {
        return GetIntegerSetting(kSectionApparenceDef, std::wstring(stem) + infix + suffix);
    };
    AppearanceDefaults a;
    a.couleur1 = read(L"Couleur", L"1");
    a.couleur2 = read(L"Couleur", L"2");
    a.couleur3 = read(L"Couleur", L"3");
    a.motif = read(L"Motif", L"");
    a.epaisseur1 = read(L"Epaisseur", L"1");
    a.epaisseur2 = read(L"Epaisseur", L"2");
    return a;
}

std::wstring ReadRegistryValue(const std::wstring& keyPath, unsigned id) {
    // Any other id gives an empty value name, which reads the key's unnamed default value.
    const std::wstring valueName = id == kIdPointPcoordX   ? L"PointPcoordX"
                                   : id == kIdPointPcoordY ? L"PointPcoordY"
                                                           : L"";
    // The value is read into a buffer of 1024 bytes, terminating zero included.
    constexpr size_t kBufferChars = 1024 / sizeof(char16_t);
    const auto v = plat::Registry::current().get(keyPath, valueName);
    // Only string and expandable string values are accepted; a number value or a missing one falls
    // through to the warning.
    if (v && (v->type == plat::RegType::String || v->type == plat::RegType::ExpandString) &&
        v->text.size() + 1 <= kBufferChars)
        return v->text;

    KvWarningBox(
        L"Contactez votre administrateur, Problème de définition dans la valeur de la base de "
        L"registre:\nHKEY_CURRENT_USER\\" +
            keyPath + L"\\" + valueName,
        L"Erreur de paramétrage");
    // After the box the caller gets "No value", not string 4022.
    return kNoValueText;
}
