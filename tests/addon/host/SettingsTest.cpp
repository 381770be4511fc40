/*
 * Tests the readers of add-on settings kept in the registry sections Types, Repertoires, Menus,
 * MEP, Onglets, ApparenceDef and the root key. It also tests the decimal parser, mnemonic removal
 * for captions, and the command table. Each SettingsTest has its own ScopedRegistry, so values set
 * in one test do not reach another. Missing or empty values make the Types and Menus readers
 * return kInvalid, while the plain readers return empty text or zero.
 */
#include "addon/base/CommandTable.h"
#include "addon/base/Settings.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Fallback text that the Types and Menus readers return when a value is missing, empty or
// malformed.
const std::wstring kInvalid = L"<Base de registre invalide>";

// Leading spaces are skipped and one optional sign is read. Parsing stops at the first non-digit,
// text with no digit gives 0, and results are clamped to the int32 range, so "99999999999" gives
// 2147483647.
TEST(DecimalToLong, ReadsLeadingSignAndDigits) {
    const std::pair<const wchar_t*, int32_t> cases[] = {
        {L"12", 12},
        {L"12.9", 12},
        {L"-7", -7},
        {L"+8x", 8},
        {L"abc", 0},
        {L"", 0},
        {L"  42", 42},
        {L"-", 0},
        {L"2147483647", 2147483647},
        {L"99999999999", 2147483647},
        {L"-2147483648", INT32_MIN},
        {L"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(DecimalToLong(text), value) << "text: " << testing::PrintToString(std::wstring(text));
}

// Holds the scoped registry for the lifetime of each test.
class SettingsTest : public ::testing::Test {
protected:
    testsupport::ScopedRegistry reg;
};

// The value is split at its first backslash, and both sides must be non-empty. Otherwise the
// reader returns false and writes kInvalid into both outputs. For example, "a\\b\\c" gives "a" and
// "b\\c".
TEST_F(SettingsTest, TypesSettingPairSplitsAtFirstBackslash) {
    struct Case {
        const wchar_t* value;  // nullptr: value missing
        bool ok;
        const wchar_t* left;
        const wchar_t* right;
    };
    const Case cases[] = {
        {L"Tuiles_%s\\S", true, L"Tuiles_%s", L"S"},
        {L"a\\b\\c", true, L"a", L"b\\c"},
        {L"Pages_%s", false, kInvalid.c_str(), kInvalid.c_str()},
        {L"\\S", false, kInvalid.c_str(), kInvalid.c_str()},
        {L"", false, kInvalid.c_str(), kInvalid.c_str()},
        {nullptr, false, kInvalid.c_str(), kInvalid.c_str()},
    };
    // Each row rewrites or removes the same value before both reads.
    for (const Case& c : cases) {
        if (c.value)
            reg.set(L"Types", L"SousTypeD", c.value);
        else
            reg.remove(L"Types", L"SousTypeD");
        // The outputs start as "x" and "y", so a reader that left them untouched would fail the
        // comparison even on failure rows.
        std::wstring left = L"x", right = L"y";
        EXPECT_EQ(GetTypesSettingPair(L"SousTypeD", left, right), c.ok);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        // Either output may be omitted.
        std::wstring onlyRight;
        // The pointer form skips any output passed as nullptr, and the right part comes out the
        // same as with the reference form.
        EXPECT_EQ(GetTypesSettingPair(L"SousTypeD", nullptr, &onlyRight), c.ok);
        EXPECT_EQ(onlyRight, c.right);
    }
}

// A missing value, an empty value and an empty value name all give false with kInvalid.
TEST_F(SettingsTest, TypesSettingMissingOrEmptyReadsString4022) {
    std::wstring value;
    EXPECT_FALSE(GetTypesSetting(L"TypeAtlas", value));
    EXPECT_EQ(value, kInvalid);
    reg.set(L"Types", L"TypeAtlas", L"");
    EXPECT_FALSE(GetTypesSetting(L"TypeAtlas", value));
    EXPECT_EQ(value, kInvalid);
    EXPECT_FALSE(GetTypesSetting(L"", value));
    reg.set(L"Types", L"TypeAtlas", L"Atlas");
    EXPECT_TRUE(GetTypesSetting(L"TypeAtlas", value));
    EXPECT_EQ(value, L"Atlas");
    // Read at each use: a change shows at the next read.
    reg.set(L"Types", L"TypeAtlas", L"Atlas2");
    EXPECT_TRUE(GetTypesSetting(L"TypeAtlas", value));
    EXPECT_EQ(value, L"Atlas2");
}

// With nothing set the result is a lone backslash. A trailing backslash is added only when the
// value lacks one, so "C:\\Atlas\\" is not doubled.
TEST_F(SettingsTest, DirectorySettingEndsWithBackslash) {
    EXPECT_EQ(GetDirectorySetting(L"ExportDec"), L"\\");
    reg.set(L"Repertoires", L"ExportDec", L"C:\\Atlas");
    EXPECT_EQ(GetDirectorySetting(L"ExportDec"), L"C:\\Atlas\\");
    reg.set(L"Repertoires", L"ExportDec", L"C:\\Atlas\\");
    EXPECT_EQ(GetDirectorySetting(L"ExportDec"), L"C:\\Atlas\\");
}

// A command id maps to a value name in Menus, for example 1300 to mnuAtlas and 1305 to
// mnuAtlasWizard. Ids with no name, such as 1318 and 0, give kInvalid, just as a missing or empty
// value does.
TEST_F(SettingsTest, MenuCaptionFallsBackToString4022) {
    reg.set(L"Menus", L"mnuAtlas", L"&Atlas");
    EXPECT_EQ(GetMenuCaption(1300), L"&Atlas");
    EXPECT_EQ(GetMenuCaption(1305), kInvalid);  // missing
    reg.set(L"Menus", L"mnuAtlasWizard", L"");
    EXPECT_EQ(GetMenuCaption(1305), kInvalid);  // empty
    EXPECT_EQ(GetMenuCaption(1318), kInvalid);  // id outside the table
    EXPECT_EQ(GetMenuCaption(0), kInvalid);
}

// Window captions taken from menu captions lose the mnemonic marker; "&&"
// stands for a literal "&".
TEST_F(SettingsTest, DialogCaptionDropsTheMnemonicMarker) {
    // For "&&&Index", the pair "&&" gives one "&" and the following "&I" loses its marker, leaving
    // "&Index". A trailing lone "&" is dropped.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"&Assistant de création d'atlas", L"Assistant de création d'atlas"},
        {L"Choix de l'atlas a&ctif", L"Choix de l'atlas actif"},
        {L"Tuiles && renvois", L"Tuiles & renvois"},
        {L"&&&Index", L"&Index"},
        {L"Fin&", L"Fin"},
        {L"Sans marque", L"Sans marque"},
    };
    for (const auto& [menu, caption] : cases)
        EXPECT_EQ(StripMnemonic(menu), caption) << std::wstring(menu).size();
    // The dialog caption reads the same Menus value as GetMenuCaption and then strips the marker.
    reg.set(L"Menus", L"mnuAtlasWizard", L"&Assistant");
    EXPECT_EQ(GetMenuCaptionForDialog(1305), L"Assistant");
}

// AddOnCommands must return 42 entries with distinct ids. MenuValueName maps an id to its Menus
// value name and returns nullptr for ids not in the table, such as 1318.
TEST(CommandTable, CoversEveryCommandIdOnce) {
    const auto table = AddOnCommands();
    EXPECT_EQ(table.size(), 42u);
    std::set<int> ids;
    for (const CommandEntry& e : table)
        EXPECT_TRUE(ids.insert(e.id).second) << "id " << e.id << " written twice";
    EXPECT_STREQ(MenuValueName(1311), L"mnuDecParam");
    EXPECT_STREQ(MenuValueName(1380), L"mnuAtlasAbout");
    EXPECT_EQ(MenuValueName(1318), nullptr);
    // Counts the entries with MenuAnchor::None; the expected ten ids are listed beside the check.
    int hidden = 0;
    for (const CommandEntry& e : table) {
        hidden += e.anchor == MenuAnchor::None ? 1 : 0;
        // Every command that is written has its handler; submenus have none.
        if (e.built && e.run == nullptr) {
            EXPECT_TRUE(e.anchor != MenuAnchor::None && (e.menuFlags & 4)) << "id " << e.id;
        }
    }
    EXPECT_EQ(hidden, 10);  // 1311, 1312, 1316, 1317, 1321-1324, 1355, 1380
}

// Integer values are parsed from text, so "abc" reads as 0. An empty section name reads from the
// root key itself.
TEST_F(SettingsTest, PlainReadersGiveEmptyOrZeroWhenMissing) {
    EXPECT_EQ(GetLayoutSetting(L"Page"), L"");
    EXPECT_EQ(GetTabSetting(L"Page"), L"");
    EXPECT_EQ(GetIntegerSetting(L"ApparenceDef", L"Couleur1"), 0);
    reg.set(L"MEP", L"Page", L"MEP_Page");
    reg.set(L"Onglets", L"TA", L"TA_%s");
    reg.set(L"ApparenceDef", L"Couleur1", L"255");
    reg.set(L"ApparenceDef", L"Couleur2", L"abc");
    reg.set(L"", L"NomGrandeTuile", L"GT_%s");
    EXPECT_EQ(GetLayoutSetting(L"Page"), L"MEP_Page");
    EXPECT_EQ(GetTabSetting(L"TA"), L"TA_%s");
    EXPECT_EQ(GetIntegerSetting(L"ApparenceDef", L"Couleur1"), 255);
    EXPECT_EQ(GetIntegerSetting(L"ApparenceDef", L"Couleur2"), 0);
    EXPECT_EQ(GetProfileText(L"", L"NomGrandeTuile"), L"GT_%s");
}

// Each appearance kind reads names built with its own infix: "" for Pages, "Bandeau" for Bands and
// "Carroyage" for Cells. The values 10*k+1 to 10*k+6 are all distinct, so each field is shown to
// read its own name and kind. For example, CouleurBandeau2 holds 12 and must appear as couleur2 of
// Bands.
TEST_F(SettingsTest, AppearanceDefaultsReadTheKindsValues) {
    const wchar_t* infixes[] = {L"", L"Bandeau", L"Carroyage"};
    for (int k = 0; k < 3; ++k) {
        const std::wstring in = infixes[k];
        reg.set(L"ApparenceDef", L"Couleur" + in + L"1", std::to_wstring(10 * k + 1));
        reg.set(L"ApparenceDef", L"Couleur" + in + L"2", std::to_wstring(10 * k + 2));
        reg.set(L"ApparenceDef", L"Couleur" + in + L"3", std::to_wstring(10 * k + 3));
        reg.set(L"ApparenceDef", L"Motif" + in, std::to_wstring(10 * k + 4));
        reg.set(L"ApparenceDef", L"Epaisseur" + in + L"1", std::to_wstring(10 * k + 5));
        reg.set(L"ApparenceDef", L"Epaisseur" + in + L"2", std::to_wstring(10 * k + 6));
    }
    const AppearanceKind kinds[] = {AppearanceKind::Pages, AppearanceKind::Bands, AppearanceKind::Cells};
    for (int k = 0; k < 3; ++k) {
        const AppearanceDefaults a = ReadAppearanceDefaults(kinds[k]);
        EXPECT_EQ(a.couleur1, 10 * k + 1);
        EXPECT_EQ(a.couleur2, 10 * k + 2);
        EXPECT_EQ(a.couleur3, 10 * k + 3);
        EXPECT_EQ(a.motif, 10 * k + 4);
        EXPECT_EQ(a.epaisseur1, 10 * k + 5);
        EXPECT_EQ(a.epaisseur2, 10 * k + 6);
    }
}

}  // namespace
