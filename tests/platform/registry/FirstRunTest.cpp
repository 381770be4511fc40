/*
 * Tests installing the shipped settings files into the user registry. Values from each .reg file
 * in the config folder are added only where the user has none, files are read in name order, a bad
 * file is reported with its name and line while the other files still install, and a value the
 * user deletes is not put back unless the install is forced or the file changes. The fixture
 * points both the registry file and the config folder into a fresh temporary folder and resets the
 * current Registry around each test, so the tests share no registry state.
 */
#include "platform/registry/Registry.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace testsupport;

namespace {

const std::wstring kKey = L"Software\\KV\\OrvalisV47\\Types";

class FirstRunTest : public ::testing::Test {
protected:
    // The variables must be set before resetCurrent so that the next current() opens a Registry on
    // this test's file; the machine variable is cleared so that a value from the caller's
    // environment cannot apply.
    void SetUp() override {
        ::setenv("ATLAS_REGISTRY", (dir / "registry.reg").c_str(), 1);
        ::setenv("ATLAS_CONFIG_DIR", (dir / "config").c_str(), 1);
        ::unsetenv("ATLAS_REGISTRY_MACHINE");
        Registry::resetCurrent();
    }
    void TearDown() override { Registry::resetCurrent(); }

    Registry& reg() { return Registry::current(); }
    // Members are constructed before SetUp runs, so dir already exists there even though it is
    // declared last.
    TempFolder dir;
};

}  // namespace

TEST_F(FirstRunTest, InstallsOnlyWhatTheUserLacks) {
    writeFile(dir / "config/b.reg", kRegFileHeader +
                                        "[HKEY_CURRENT_USER\\Software\\KV\\OrvalisV47\\Types]\n"
                                        "\"TypeAtlas\"=\"from b\"\n\"FromB\"=\"b\"\n");
    writeFile(dir / "config/a.reg", kRegFileHeader +
                                        "[HKEY_CURRENT_USER\\Software\\KV\\OrvalisV47\\Types]\n"
                                        "\"TypeAtlas\"=\"Atlas\"\n\"Mine\"=\"shipped\"\n"
                                        "[HKEY_CURRENT_USER\\Software\\KV\\Index]\n\"ColSep\"=\";\"\n");
    // Parsed as a .reg file, this would fail for a missing header, so the successful install below
    // shows that other files are skipped.
    writeFile(dir / "config/notes.txt", "not a registry file");
    ASSERT_TRUE(reg().set(kKey, L"mine", RegValue::str(L"user value")));

    std::string problems;
    // false asks for an ordinary install; problems collects the messages and is printed on
    // failure.
    ASSERT_TRUE(installFirstRunSettings(false, &problems)) << problems;
    EXPECT_EQ(reg().get(kKey, L"Mine"), RegValue::str(L"user value")) << "never overwritten";
    // a.reg sorts before b.reg, so its TypeAtlas wins even though b.reg also sets it.
    EXPECT_EQ(reg().get(kKey, L"TypeAtlas"), RegValue::str(L"Atlas")) << "files in name order, first wins";
    EXPECT_EQ(reg().get(kKey, L"FromB"), RegValue::str(L"b"));
    EXPECT_EQ(reg().get(L"Software\\KV\\Index", L"ColSep"), RegValue::str(L";"));

    // A value the user removed stays removed on later runs...
    ASSERT_TRUE(reg().deleteValue(kKey, L"FromB"));
    // The file's bytes are kept so the next run can be shown to leave the file unchanged.
    const std::string before = readFile(dir / "registry.reg");
    ASSERT_TRUE(installFirstRunSettings());
    EXPECT_FALSE(reg().get(kKey, L"FromB"));
    EXPECT_EQ(readFile(dir / "registry.reg"), before) << "nothing to do, nothing written";
    // ...until an explicit install, or until the shipped file changes.
    ASSERT_TRUE(installFirstRunSettings(true, nullptr));
    EXPECT_EQ(reg().get(kKey, L"FromB"), RegValue::str(L"b"));
    // Rewriting a.reg counts as a change, so the next ordinary run installs New while Mine keeps
    // the user's value.
    writeFile(dir / "config/a.reg",
              kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV\\OrvalisV47\\Types]\n\"New\"=\"n\"\n");
    ASSERT_TRUE(installFirstRunSettings());
    EXPECT_EQ(reg().get(kKey, L"New"), RegValue::str(L"n"));
    EXPECT_EQ(reg().get(kKey, L"Mine"), RegValue::str(L"user value"));
}

TEST_F(FirstRunTest, ABadFileIsReportedAndTheOthersInstalled) {
    writeFile(dir / "config/a.reg", kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\A]\n\"x\"=dword:nope\n");
    writeFile(dir / "config/b.reg", kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\B]\n\"y\"=\"1\"\n");
    writeFile(dir / "config/c.reg", kRegFileHeader + "[-HKEY_CURRENT_USER\\Software\\B]\n");
    std::string problems;
    EXPECT_FALSE(installFirstRunSettings(false, &problems));
    EXPECT_NE(problems.find("a.reg:4:"), std::string::npos) << problems;
    EXPECT_NE(problems.find("c.reg:3:"), std::string::npos) << problems;
    EXPECT_EQ(reg().get(L"Software\\B", L"y"), RegValue::str(L"1"));
    // The bad file adds nothing, not even the key named on the line before its error.
    EXPECT_FALSE(reg().keyExists(L"Software\\A"));
}

TEST_F(FirstRunTest, InstallDefaultsNeverOverwrites) {
    writeFile(dir / "defaults.reg", kRegFileHeader +
                                        "[HKEY_CURRENT_USER\\Software\\KV\\Societe]\n"
                                        "\"Nom\"=\"Société\"\n\"Ville\"=\"Lyon\"\n");
    ASSERT_TRUE(reg().set(L"Software\\KV\\Societe", L"Nom", RegValue::str(L"Ma société")));
    ASSERT_TRUE(reg().installDefaults(dir / "defaults.reg"));
    EXPECT_EQ(reg().get(L"Software\\KV\\Societe", L"Nom"), RegValue::str(L"Ma société"));
    EXPECT_EQ(reg().get(L"Software\\KV\\Societe", L"Ville"), RegValue::str(L"Lyon"));
    RegParseError error;
    // A missing defaults file makes installDefaults fail.
    EXPECT_FALSE(reg().installDefaults(dir / "missing.reg", &error));
}

// Every settings file shipped with the system must install cleanly.
TEST_F(FirstRunTest, ShippedSettingsFilesAreValid) {
    ::setenv("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR, 1);
    // The macro of the same name gives the real config folder, and configDirectory must follow the
    // environment variable set just above.
    EXPECT_EQ(configDirectory(), std::filesystem::path(ATLAS_CONFIG_DIR));
    std::string problems;
    EXPECT_TRUE(installFirstRunSettings(false, &problems)) << problems;
}
