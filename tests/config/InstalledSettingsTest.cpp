// Checks the installed settings file against what the add-on reads from it.
#include "platform/registry/Registry.h"

#include "addon/base/NamePattern.h"
#include "platform/codepage/CodePage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <map>
#include <set>

namespace {

// Every section() path is built under this key of the current-user hive.
const std::wstring kRoot = L"Software\\KV\\OrvalisV47";

bool isDecimal(const std::wstring& s, bool allowSign = false) {
    // With allowSign a single leading '-' is skipped. "-12" passes only with allowSign, while ""
    // and a bare "-" fail because at least one digit must follow.
    size_t i = (allowSign && !s.empty() && s[0] == L'-') ? 1 : 0;
    return i < s.size() && std::all_of(s.begin() + i, s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

size_t count(const std::wstring& s, const std::wstring& what) {
    // Counts matches that do not overlap, since the search resumes after each match. For example,
    // "%s-%" holds "%" twice and "%s" once.
    size_t n = 0;
    for (size_t p = s.find(what); p != std::wstring::npos; p = s.find(what, p + what.size()))
        ++n;
    return n;
}

// Split at the first backslash, which must not be the first character.
bool splitPair(const std::wstring& v, std::wstring& left, std::wstring& right) {
    // "Nom\C" gives "Nom" and "C". Any later backslashes stay in right, so repeated calls split
    // "A4\210\297\t" field by field. On false, left and right are left untouched.
    size_t p = v.find(L'\\');
    if (p == std::wstring::npos || p == 0) return false;
    left = v.substr(0, p);
    right = v.substr(p + 1);
    return true;
}

// The add-on's own name matcher: pattern A%sB against a name.
bool matchesPattern(const std::wstring& pattern, const std::wstring& name) {
    // MatchNamePattern needs somewhere to put its parts, but only the match result is used here.
    std::vector<std::wstring> parts;
    return MatchNamePattern(pattern, name, &parts);
}

// The field settings of each subtype and whether the add-on stores numbers in
// them (SetObjectField on decimal text, or XgoSetFieldNumber).
struct FieldSpec {
    const wchar_t* setting;
    bool numeric;
};
// The lists hold 26, 12, 4, 3, 14, 3 and 3 entries, the 65 that the first test counts.
const std::map<std::wstring, std::vector<FieldSpec>> kFields = {
    {L"P", {{L"ChampPDebord", true},        {L"ChampPDebordV", true},
            {L"ChampPEchelAtlas", true},    {L"ChampPMEPLeg", false},
            {L"ChampPMEPME", false},        {L"ChampPMEPPag", false},
            {L"ChampPMEPTA", false},        {L"ChampPNomAtlas", false},
            {L"ChampPNOX", true},           {L"ChampPNOY", true},
            {L"ChampPSEX", true},           {L"ChampPSEY", true},
            {L"ChampPObserv", false},       {L"ChampPOrientAtlas", false},
            {L"ChampPCarroX", true},        {L"ChampPCarroY", true},
            {L"ChampPAtlasOriente", false}, {L"ChampPDimBandeau", true},
            {L"ChampPFormatAtlas", false},  {L"ChampPBandeauOnNord", true},
            {L"ChampPBandeauOnSud", true},  {L"ChampPBandeauOnOuest", true},
            {L"ChampPBandeauOnEst", true},  {L"ChampPBandeauH_OE", true},
            {L"ChampPBandeauV_NS", true},   {L"ChampPBandeauExterieurDebord", true}}},
    {L"D",
     {{L"ChampDNomAtlas", false},
      {L"ChampDNumPage", false},
      {L"ChampDPageEst", false},
      {L"ChampDPageNord", false},
      {L"ChampDPageOuest", false},
      {L"ChampDPageSud", false},
      {L"ChampDIndentInterne", false},
      {L"ChampDIsInvisible", false},
      {L"ChampDGrandeTuileAssocie", false},
      {L"ChampDTuileImpression", false},
      {L"ChampDTuileReedition", false},
      {L"ChampDTuileValideImpression", true}}},
    {L"B",
     {{L"ChampBNumBordure", false},
      {L"ChampBNumPage", false},
      {L"ChampBNumTuile", false},
      {L"ChampBIndentInterne", false}}},
    {L"C", {{L"ChampCNumCarro", false}, {L"ChampCNumTuile", false}, {L"ChampCIndentInterne", false}}},
    {L"GD",
     {{L"ChampGDNomAtlas", false},
      {L"ChampGDNumPage", false},
      {L"ChampGDPageNord", false},
      {L"ChampGDPageSud", false},
      {L"ChampGDPageOuest", false},
      {L"ChampGDPageEst", false},
      {L"ChampGDRapport", true},
      {L"ChampGDIndentRenvoiSO", false},
      {L"ChampGDIndentRenvoiNO", false},
      {L"ChampGDIndentRenvoiSE", false},
      {L"ChampGDIndentRenvoiNE", false},
      {L"ChampGDTuileImpression", false},
      {L"ChampGDTuileReedition", false},
      {L"ChampGDTuileValideImpression", true}}},
    {L"BGD", {{L"ChampBGDNumBordure", false}, {L"ChampBGDNumTuile", false}, {L"ChampBGDIndentInterne", false}}},
    {L"CGD", {{L"ChampCGDNumCarro", false}, {L"ChampCGDNumTuile", false}, {L"ChampCGDIndentInterne", false}}},
};

// Menu ids by submenu: the value names of the captions.
const std::vector<std::vector<std::wstring>> kMenuGroups = {
    {L"mnuDec", L"mnuTuiSuppr", L"mnuTuiConcat", L"mnuInd", L"mnuCar", L"mnuMef", L"mnuMep", L"mnuImp",
     L"mnuAdministration"},                                                             // under mnuAtlas
    {L"mnuAtlasWizard", L"mnuTuiRenum", L"mnuTuiUpdtRv", L"mnuActiv", L"mnuAtlasSup"},  // mnuDec
    {L"mnuDecSuppr", L"mnuTuiSupprSel"},
    {L"mnuTuiConcatSel", L"mnuTuiConcatBatch"},
    {L"mnuIndCreat", L"mnuIndVis"},
    {L"mnuCarParam"},
    {L"mnuMefSauv", L"mnuMefCharg"},
    {L"mnuMepPag", L"mnuMepLeg", L"mnuMepMod", L"mnuMepTA"},
    {L"mnuImpPag", L"mnuImpLeg", L"mnuImpMe", L"mnuImpTA"},
};
// Ids that never appear in the menu tree but title dialogs or run commands.
const std::vector<std::wstring> kMenuOutsideTree = {
    L"mnuAtlas",      L"mnuDecParam", L"mnuDecCreat",    L"mnuDecSauv",    L"mnuDecCharg", L"mnuMefSelect",
    L"mnuMefEnrPage", L"mnuMefEnrTA", L"mnuMefModifApp", L"mnuAtlasAbout", L"mnuImpIdx"};

// The settings file is parsed once for the whole suite. Its current-user hive is copied into a
// static pointer that every test reads.
class InstalledSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::RegParseError error;
        auto parsed =
            plat::parseRegText(testsupport::readFile(std::string(ATLAS_CONFIG_DIR) + "/OrvalisV47.reg"), &error);
        ASSERT_TRUE(parsed) << "line " << error.line << ": " << error.reason;
        hive_ = new plat::RegHiveData(parsed->hives[plat::Hive::CurrentUser]);
    }
    static void TearDownTestSuite() {
        delete hive_;
        hive_ = nullptr;
    }

    static const plat::RegKeyData* key(const std::wstring& path) {
        // The lookup needs the full key path exactly, and nullptr tells the caller the key is
        // absent.
        auto it = hive_->keys.find(path);
        return it == hive_->keys.end() ? nullptr : &it->second;
    }
    // A string value of a key, or nothing when missing or not a string.
    static std::optional<std::wstring> str(const std::wstring& path, const std::wstring& name) {
        const auto* k = key(path);
        if (!k) return std::nullopt;
        auto it = k->values.find(name);
        // A dword value gives nothing here, so a number can never pass for text.
        if (it == k->values.end() || it->second.type != plat::RegType::String) return std::nullopt;
        return it->second.text;
    }
    // For example, section(L"Types") gives Software\KV\OrvalisV47\Types.
    static std::wstring section(const std::wstring& s) { return kRoot + L"\\" + s; }

    static plat::RegHiveData* hive_;
};
plat::RegHiveData* InstalledSettingsTest::hive_ = nullptr;

TEST_F(InstalledSettingsTest, AllSixtyFiveFieldSettingsHaveDistinctNamesAndFittingTypes) {
    const std::wstring types = section(L"Types");
    const std::set<std::wstring> validLetters = {L"C", L"I", L"R", L"B", L"D", L"T", L"M"};
    size_t total = 0;
    for (const auto& [subtype, fields] : kFields) {
        // The set is rebuilt for each subtype, so names need only be distinct within one subtype,
        // and the same name may appear in two subtypes.
        std::set<std::wstring> names;
        for (const auto& f : fields) {
            ++total;
            auto value = str(types, f.setting);
            ASSERT_TRUE(value) << "missing " << plat::toUtf8(f.setting);
            std::wstring name, letter;
            ASSERT_TRUE(splitPair(*value, name, letter)) << plat::toUtf8(f.setting);
            EXPECT_TRUE(validLetters.count(letter)) << plat::toUtf8(f.setting);
            EXPECT_TRUE(names.insert(name).second) << "duplicate field name in " << plat::toUtf8(subtype);
            EXPECT_EQ(name.find_first_of(L"\\/[]%\"|;"), std::wstring::npos) << plat::toUtf8(name);
            // Numbers need a number type; texts such as "0101A" or "001002" must not be
            // turned into numbers by the field writer.
            if (f.numeric) {
                EXPECT_TRUE(letter == L"I" || letter == L"R") << plat::toUtf8(f.setting);
            } else {
                EXPECT_TRUE(letter == L"C" || letter == L"M") << plat::toUtf8(f.setting);
            }
        }
    }
    EXPECT_EQ(total, 65u);
    size_t champ = 0;
    // rfind from position 0 tests for the "Champ" prefix. The count must again be 65, so a Champ
    // setting in the file but not in kFields fails here.
    for (const auto& [name, value] : key(types)->values)
        champ += name.rfind(L"Champ", 0) == 0;
    EXPECT_EQ(champ, 65u) << "unexpected extra Champ settings";
}

TEST_F(InstalledSettingsTest, SubtypeAndLabelLayerPatternsBuildDistinctRecognisableNames) {
    const std::wstring types = section(L"Types");
    ASSERT_TRUE(str(types, L"TypeAtlas"));
    EXPECT_FALSE(str(types, L"TypeAtlas")->empty());
    // The second member is the letter each setting must carry, where an empty one means the letter
    // is not checked.
    const std::vector<std::pair<std::wstring, std::wstring>> settings = {
        {L"SousTypeP", L"P"},  {L"SousTypeD", L"S"},      {L"SousTypeB", L"S"},   {L"SousTypeC", L"S"},
        {L"SousTypeGD", L"S"}, {L"SousTypeBGD", L"S"},    {L"SousTypeCGD", L"S"}, {L"CVNoPage", L""},
        {L"CVNoBandeau", L""}, {L"CVNoGrandeTuile", L""}, {L"CVNoBandeauGD", L""}};
    std::vector<std::wstring> patterns;
    for (const auto& [setting, kind] : settings) {
        auto value = str(types, setting);
        ASSERT_TRUE(value) << plat::toUtf8(setting);
        std::wstring pattern, letter;
        ASSERT_TRUE(splitPair(*value, pattern, letter)) << plat::toUtf8(setting);
        // One "%s" and a single "%" overall means the pattern holds no other format directive.
        EXPECT_EQ(count(pattern, L"%s"), 1u) << plat::toUtf8(setting);
        EXPECT_EQ(count(pattern, L"%"), 1u) << plat::toUtf8(setting);
        if (!kind.empty()) {
            EXPECT_EQ(letter, kind) << plat::toUtf8(setting);
        }
        patterns.push_back(pattern);
    }
    // Each name built for an atlas is recognised by its own pattern only.
    for (const std::wstring atlas : {L"Nord", L"Centre_Ville", L"A"}) {
        for (size_t i = 0; i < patterns.size(); ++i) {
            std::wstring name = FormatNamePattern(patterns[i], atlas);
            for (size_t j = 0; j < patterns.size(); ++j)
                EXPECT_EQ(matchesPattern(patterns[j], name), i == j)
                    << plat::toUtf8(name) << " vs " << plat::toUtf8(patterns[j]);
        }
    }
    // The anchor coordinates must be whole numbers, and a minus sign is allowed.
    for (const wchar_t* coord : {L"PointPcoordX", L"PointPcoordY"}) {
        auto v = str(types, coord);
        ASSERT_TRUE(v) << plat::toUtf8(coord);
        EXPECT_TRUE(isDecimal(*v, true));
    }
}

TEST_F(InstalledSettingsTest, EveryMenuIdHasACaptionWithUsableAccelerators) {
    const std::wstring menus = section(L"Menus");
    size_t seen = 0;
    // Accelerators need only be unique within one submenu, so the set is rebuilt for each group.
    for (const auto& group : kMenuGroups) {
        std::set<wchar_t> accelerators;
        for (const auto& id : group) {
            ++seen;
            auto caption = str(menus, id);
            ASSERT_TRUE(caption && !caption->empty()) << plat::toUtf8(id);
            size_t amp = caption->find(L'&');
            ASSERT_NE(amp, std::wstring::npos) << plat::toUtf8(id) << " has no accelerator";
            // The '&' must not end the caption, and a second '&' fails the next check, so "&&" is
            // rejected too.
            ASSERT_LT(amp + 1, caption->size());
            EXPECT_EQ(caption->find(L'&', amp + 1), std::wstring::npos) << plat::toUtf8(id);
            wchar_t key = (*caption)[amp + 1];
            // ASCII lower case becomes upper case by subtracting 32, for example 'f' (102) becomes
            // 'F' (70). Only é is folded among letters outside ASCII.
            if (key >= L'a' && key <= L'z') key = static_cast<wchar_t>(key - 32);
            if (key == L'é') key = L'É';
            EXPECT_TRUE(accelerators.insert(key).second) << "accelerator taken twice: " << plat::toUtf8(id);
        }
    }
    for (const auto& id : kMenuOutsideTree) {
        ++seen;
        auto caption = str(menus, id);
        EXPECT_TRUE(caption && !caption->empty()) << plat::toUtf8(id);
    }
    // 31 ids in groups plus 11 outside the tree make 42. The Menus key must hold exactly that many
    // values, so no caption is left unlisted.
    EXPECT_EQ(seen, 42u);
    EXPECT_EQ(key(menus)->values.size(), 42u);
}

TEST_F(InstalledSettingsTest, FormatsAndScalesLoadAsTheAddOnReadsThem) {
    const auto* formats = key(section(L"Formats"));
    ASSERT_NE(formats, nullptr);
    auto n = formats->values.find(L"Nombre");
    ASSERT_NE(n, formats->values.end());
    ASSERT_EQ(n->second.type, plat::RegType::Dword);
    // The key holds Nombre plus one value for each number from 1 to Nombre, so a gap or an extra
    // value fails.
    EXPECT_EQ(formats->values.size(), n->second.number + 1);
    std::map<std::wstring, std::array<long, 3>> parsed;
    for (uint32_t i = 1; i <= n->second.number; ++i) {
        auto v = str(section(L"Formats"), std::to_wstring(i));
        ASSERT_TRUE(v) << i;
        std::wstring name, rest, w, rest2, h, t;
        ASSERT_TRUE(splitPair(*v, name, rest) && splitPair(rest, w, rest2) && splitPair(rest2, h, t)) << i;
        // The digit check comes before std::stol, so stol is never handed an empty string or a
        // letter.
        ASSERT_TRUE(isDecimal(w) && isDecimal(h) && isDecimal(t)) << i;
        long wv = std::stol(w), hv = std::stol(h), tv = std::stol(t);
        // Width comes before height, and twice the third number must stay under the width. For A4
        // that is 210\297, so the third number must be below 105.
        EXPECT_TRUE(wv > 0 && hv >= wv && tv > 0 && 2 * tv < wv) << i;
        EXPECT_TRUE(parsed.emplace(name, std::array<long, 3>{wv, hv, tv}).second) << "duplicate format";
    }
    // These are the ISO 216 sizes in millimetres, and each one must load with exactly these
    // values.
    const std::map<std::wstring, std::pair<long, long>> iso = {{L"A0", {841, 1189}}, {L"A1", {594, 841}},
                                                               {L"A2", {420, 594}},  {L"A3", {297, 420}},
                                                               {L"A4", {210, 297}},  {L"A5", {148, 210}}};
    for (const auto& [name, size] : iso) {
        ASSERT_TRUE(parsed.count(name)) << plat::toUtf8(name);
        EXPECT_EQ(parsed[name][0], size.first);
        EXPECT_EQ(parsed[name][1], size.second);
    }

    const auto* scales = key(section(L"Echelles"));
    ASSERT_NE(scales, nullptr);
    auto m = scales->values.find(L"Nombre");
    ASSERT_NE(m, scales->values.end());
    ASSERT_EQ(m->second.type, plat::RegType::Dword);
    // The same Nombre layout as Formats. Repeated denominators collapse in the set, so only the
    // presence of the listed scales is checked.
    EXPECT_EQ(scales->values.size(), m->second.number + 1);
    std::set<long> denominators;
    for (uint32_t i = 1; i <= m->second.number; ++i) {
        auto v = str(section(L"Echelles"), std::to_wstring(i));
        ASSERT_TRUE(v && isDecimal(*v)) << i;
        denominators.insert(std::stol(*v));
    }
    for (long d : {1000, 2000, 2500, 5000, 10000, 15000, 20000, 25000, 50000, 100000})
        EXPECT_TRUE(denominators.count(d)) << d;
}

TEST_F(InstalledSettingsTest, OtherSectionsHoldEveryValueTheAddOnReads) {
    for (const wchar_t* dir : {L"ExportDec", L"Administration"}) {
        auto v = str(section(L"Repertoires"), dir);
        ASSERT_TRUE(v) << plat::toUtf8(dir);
        EXPECT_EQ(v->rfind(L"C:\\", 0), 0u);
        EXPECT_EQ(v->back(), L'\\');
    }

    const auto* appearance = key(section(L"ApparenceDef"));
    ASSERT_NE(appearance, nullptr);
    // 18 values are the 3 kinds times the 6 base names.
    EXPECT_EQ(appearance->values.size(), 18u);
    for (const std::wstring kind : {L"", L"Bandeau", L"Carroyage"}) {
        for (const std::wstring base :
             {L"Couleur1", L"Couleur2", L"Couleur3", L"Motif", L"Epaisseur1", L"Epaisseur2"}) {
            std::wstring name = base;
            // The kind goes after the word, before any digit. Couleur1 with Bandeau becomes
            // CouleurBandeau1, Epaisseur2 with Carroyage becomes EpaisseurCarroyage2, Motif
            // becomes MotifBandeau, and an empty kind leaves the name as it is.
            name.insert(base.rfind(L"Motif", 0) == 0 ? 5 : (base[0] == L'C' ? 7 : 9), kind);
            auto v = str(section(L"ApparenceDef"), name);
            ASSERT_TRUE(v && isDecimal(*v)) << plat::toUtf8(name);
            long number = std::stol(*v);
            if (base[0] == L'C') {
                // A colour must fit in 24 bits (0xFFFFFF), and a thickness below must be at least
                // 1.
                EXPECT_LE(number, 0xFFFFFFL) << plat::toUtf8(name);
            }
            if (base[0] == L'E') {
                EXPECT_GE(number, 1) << plat::toUtf8(name);
            }
        }
    }

    std::set<std::wstring> blocks;
    for (const wchar_t* name :
         {L"Modele", L"ModeEmploi", L"Legende", L"Page", L"TableauAssemblage", L"Paysage", L"Portrait",
          L"BlocCartePage", L"BlocCarteTA", L"NumPage", L"RenvoiNord", L"RenvoiSud", L"RenvoiEst", L"RenvoiOuest",
          L"NumGrandeTuileAssocie", L"LabelNumGrandeTuileAssocie"}) {
        auto v = str(section(L"MEP"), name);
        ASSERT_TRUE(v && !v->empty()) << plat::toUtf8(name);
        // Names starting with Bloc or Renvoi, or containing Num, pick 9 of the 16.
        // LabelNumGrandeTuileAssocie counts because it contains Num, and their values must all
        // differ.
        if (std::wstring(name).find(L"Bloc") == 0 || std::wstring(name).find(L"Renvoi") == 0 ||
            std::wstring(name).find(L"Num") != std::wstring::npos) {
            EXPECT_TRUE(blocks.insert(*v).second) << "block name used twice: " << plat::toUtf8(*v);
        }
    }
    EXPECT_EQ(blocks.size(), 9u);

    auto page = str(section(L"Onglets"), L"Page"), ta = str(section(L"Onglets"), L"TA");
    ASSERT_TRUE(page && ta);
    // Each tab name pattern takes exactly one %s, and the two patterns must differ.
    EXPECT_EQ(count(*page, L"%s"), 1u);
    EXPECT_EQ(count(*ta, L"%s"), 1u);
    EXPECT_NE(*page, *ta);

    // Large tile names: a D field between two '%' signs.
    auto naming = str(kRoot, L"NomGrandeTuile");
    ASSERT_TRUE(naming);
    // With no '%' at all, open is npos and open + 1 wraps to 0, so the second find also fails and
    // the assertion stops the test.
    size_t open = naming->find(L'%'), close = naming->find(L'%', open + 1);
    ASSERT_NE(close, std::wstring::npos);
    std::wstring field = naming->substr(open + 1, close - open - 1), numPage, letter;
    ASSERT_TRUE(splitPair(*str(section(L"Types"), L"ChampDNumPage"), numPage, letter));
    // The name between the two '%' signs must be the field name that ChampDNumPage sets.
    EXPECT_EQ(field, numPage);

    for (const wchar_t* sep : {L"ColSep", L"ValSep"}) {
        // The separators live under a sibling key outside kRoot and must be 1 to 31 characters
        // long.
        auto v = str(L"Software\\KV\\Index", sep);
        ASSERT_TRUE(v && !v->empty() && v->size() <= 31) << plat::toUtf8(sep);
    }
    for (const wchar_t* name : {L"Nom", L"Rue", L"Ville", L"NumTel", L"NumFax"}) {
        auto v = str(L"Software\\KV\\Societe", name);
        EXPECT_TRUE(v && !v->empty()) << plat::toUtf8(name);
    }

    // Only the two counts are numbers; everything else is text.
    for (const auto& [path, data] : hive_->keys)
        for (const auto& [name, value] : data.values) {
            if (name != L"Nombre") {
                EXPECT_EQ(value.type, plat::RegType::String) << plat::toUtf8(path) << "\\" << plat::toUtf8(name);
            }
        }
}

}  // namespace
