/*
 * Builds the scripts that the batch host runs in the fault tests, and the child-process options
 * for running that host and the registry tool against the fixture's private folder and registry.
 * The script builders return plain text that callers join: `atlasScript` comes first, followed by
 * `exportScript` or `printScript`, while `countPagesScript` stands alone. `FaultTest` sets the
 * export folder value and creates drive X before any test body runs. `xgorun` writes the script
 * into the folder before it returns, so the file is there when the child starts. `temporariesOf`
 * and `selectedCount` read results back afterwards, and `ReadOnlyFolder` ties a permission change
 * to a scope.
 */
#include "tests/faults/FaultFixture.h"

#include "tests/support/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

namespace faults {

// The drag grows by 9000 per column and 13000 per row, so `atlasScript(2, 2)` drags from 0 0 to
// 18000 26000, and 16 x 16 reaches 144000 208000.
std::string atlasScript(int columns, int rows) {
    // A4 portrait at 1/5000 covers about 900 x 1300 m of map once its bands
    // are off (stored in decimetres).
    return "map new \"Ville\"\n"
           "command 1311\n"
           "  @167 type 1100 \"Atlas\"\n"
           "  @167 click 1102\n"
           "  @167 select 1104 \"A4\"\n"
           "  @167 select 1105 \"1/5000\"\n"
           "  @167 type 1101 \"50\"\n"
           "  @167 type 1107 \"50\"\n"
           "  @167 click 1078\n"
           "  @167 type 1072 \"2\"\n"
           "  @167 type 1073 \"2\"\n"
           "  @167 click 1083\n"
           "  @167 click 1\n"
           "  answer IDOK \"Atlas paramétré avec succès.\"\n"
           "command 1312\n"
           "drag 0 0 " +
           std::to_string(columns * 9000) + " " + std::to_string(rows * 13000) +
           "\n"
           "  @169 click 1\n";
}

std::string printScript(const std::string& pdf, const std::string& format) {
    // `ATLAS_CONFIG_DIR` is joined to the literals around it at compile time, so it must expand to
    // a string literal; `+ pdf` is the first std::string concatenation.
    return "layout import \"" ATLAS_CONFIG_DIR
           "/layouts/Modele_Page_A4_Portrait.xml\"\n"
           "menu 1333\n"
           "  @172 select 1047 \"Modele_Page_A4_Portrait\"\n"
           "  @172 click 1\n"
           "print begin \"" +
           pdf + "\" " + format +
           "\n"
           "menu 1351\n"
           "  @173 click 1056\n"
           "  @173 ok\n"
           "expect \"dialog closed 173\"\n"
           "print end\n";
}

std::string exportScript(bool overwrite, const std::string& expectedBox) {
    std::string s = "command 1316\n  @170 click 1\n";
    // The overwrite question comes before the closing box in the script, so it is answered first.
    if (overwrite) s += "  answer IDYES \"Voulez-vous écraser le fichier X:\\\\Atlas.txt ?\"\n";
    return s + "  answer IDOK \"" + expectedBox + "\"\n";
}

std::string countPagesScript(const std::string& document) {
    return "map open \"" + document +
           "\"\n"
           "query \"Select From \\\"Atlas\\\", \\\"Pages_Atlas\\\" Options (Memorize)\"\n";
}

// `rfind(prefix, 0) == 0` is a starts-with test. For target "Atlas.txt", ".Atlas.txt.tmp.x"
// matches and "Atlas.txt" does not. Only the folder's own entries are listed, not subfolders, and
// a missing folder makes `directory_iterator` throw.
std::vector<fs::path> temporariesOf(const fs::path& folder, const std::string& target) {
    std::vector<fs::path> found;
    const std::string prefix = "." + target + ".tmp.";
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

// Only the first match counts, so "selected 42 objects … selected 7 objects" gives 42. A
// transcript without the phrase gives -1, which no real count can equal.
long selectedCount(const std::string& transcript) {
    std::smatch m;
    static const std::regex selected("selected ([0-9]+) objects");
    return std::regex_search(transcript, m, selected) ? std::stol(m[1]) : -1;
}

// Every test starts with `ExportDec` set to the scripts' X:, and its folder already exists.
// `xgorun` maps X: to `driveX()` through ATLAS_DRIVE_X.
FaultTest::FaultTest() {
    m_registry.set(L"Repertoires", L"ExportDec", L"X:\\");
    fs::create_directories(driveX());
}

ChildOptions FaultTest::xgorun(const std::string& script, const std::string& name) const {
    testsupport::writeFile(folder() / name, script);
    ChildOptions o;
    // The script is passed by bare name, so it resolves against `workingDirectory` set below.
    o.args = {XGORUN_PATH, "--verbose", name};
    o.workingDirectory = folder();
    o.environment = {{"ATLAS_REGISTRY", registryFile().string()},
                     {"ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR},
                     {"ATLAS_DRIVE_X", driveX().string()},
                     {"QT_QPA_PLATFORM", "offscreen"},
                     {"ASAN_OPTIONS", "detect_leaks=0"}};
    return o;
}

// Only the registry path is passed: this child gets no configuration folder and no drive X.
ChildOptions FaultTest::regtool(std::vector<std::string> args) const {
    ChildOptions o;
    o.args = {REGTOOL_PATH};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.workingDirectory = folder();
    o.environment = {{"ATLAS_REGISTRY", registryFile().string()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    return o;
}

// Owner keeps read and traverse but loses write; group and other bits are cleared as well.
ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : m_folder(std::move(folder)) {
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
}

// Gives the owner full rights rather than the mode the folder had before. The error_code overload
// keeps the destructor from throwing.
ReadOnlyFolder::~ReadOnlyFolder() {
    std::error_code ignored;
    fs::permissions(m_folder, fs::perms::owner_all, ignored);
}

}  // namespace faults
