// Runs the built regtool against a temporary registry.
#include "platform/registry/Registry.h"
#include "platform/security/PasswordHash.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

using namespace plat;
using namespace testsupport;

namespace {

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Per-test fixture. Every run points the tool at a registry file and a config folder inside this
// test's own folder, so tests never share or touch a real registry.
class RegToolTest : public ::testing::Test {
protected:
    // ATLAS_REGISTRY is set to the per-test file, and ATLAS_REGISTRY_MACHINE is cleared so a value
    // from the outer environment cannot reach the tool.
    void SetUp() override {
        ::setenv("ATLAS_REGISTRY", registry().c_str(), 1);
        ::unsetenv("ATLAS_REGISTRY_MACHINE");
        // The fixture file is written on every run. It is only used when the shipped
        // OrvalisV47.reg is absent from ATLAS_CONFIG_DIR, and either way the first test can read
        // Types\TypeAtlas.
        writeFile(dir / "config/fixture.reg",
                  kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV\\OrvalisV47\\Types]\n\"TypeAtlas\"=\"Atlas\"\n");
        // The shipped settings when present, else a small fixture.
        const bool shipped = std::filesystem::exists(std::filesystem::path(ATLAS_CONFIG_DIR) / "OrvalisV47.reg");
        ::setenv("ATLAS_CONFIG_DIR", shipped ? ATLAS_CONFIG_DIR : (dir / "config").c_str(), 1);
    }

    // The tool's registry file. It does not exist until a command writes it.
    std::filesystem::path registry() const { return dir / "registry.reg"; }

    // Arguments are single-quoted for the shell; none of ours holds a quote.
    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") {
        // REGTOOL_PATH is a string literal, so it is joined to the quotes at compile time.
        std::string cmd = "'" REGTOOL_PATH "'";
        for (const auto& a : args)
            cmd += " '" + a + "'";
        // Stdin is always redirected from a file, and that file is empty when no input is given.
        // This keeps the tool from ever waiting on the terminal; set-password reads its password
        // from here.
        writeFile(dir / "stdin", input);
        cmd += " <'" + (dir / "stdin").string() + "' >'" + (dir / "stdout").string() + "' 2>'" +
               (dir / "stderr").string() + "'";
        // std::system runs the line through the shell and returns a wait status, not the exit
        // code.
        int status = std::system(cmd.c_str());
        ToolRun r;
        // If the tool did not exit normally, for example it was killed by a signal, the code is
        // -1, so a crash can never pass for 0, 1 or 2.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Each run truncates stdout and stderr, so these hold only this run's output.
        r.out = readFile(dir / "stdout");
        r.err = readFile(dir / "stderr");
        return r;
    }

    TempFolder dir;
};

}  // namespace

// The registry file has not been written yet, but get of the fixture value still exits 0 and
// prints one line ending in a newline.
TEST_F(RegToolTest, FirstRunThenImportGetPrintExport) {
    auto r = run({"get", "Software\\KV\\OrvalisV47\\Types", "TypeAtlas"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');

    // One key holding a string with accents, a dword and an expandable string, written in the
    // tool's own file format.
    writeFile(dir / "in.reg", kRegFileHeader +
                                  "[HKEY_CURRENT_USER\\Software\\KV\\Essai]\n"
                                  "\"Nom\"=\"é è à ç œ\"\n\"N\"=dword:0000000a\n"
                                  "\"Chemin\"=hex(2):25,00,41,00,25,00,00,00\n");
    r = run({"import", (dir / "in.reg").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    // HKCU, the full HKEY_CURRENT_USER and a path with no hive all name the same key. Value names
    // match without case, so "n" finds "N", and dword 0x0a prints as 10.
    EXPECT_EQ(run({"get", "HKCU\\Software\\KV\\Essai", "Nom"}).out, "é è à ç œ\n");
    EXPECT_EQ(run({"get", "HKEY_CURRENT_USER\\Software\\KV\\Essai", "n"}).out, "10\n");
    EXPECT_EQ(run({"get", "Software\\KV\\Essai", "Chemin"}).out, "%A%\n");
    // A missing value exits with 1. The later tests use 2 for refused input.
    EXPECT_EQ(run({"get", "Software\\KV\\Essai", "Absent"}).code, 1);

    // Print yields a whole file: the header, the key line, the values in name order (Chemin, N,
    // Nom) and a closing blank line.
    r = run({"print", "Software\\KV\\Essai"});
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.out, kRegFileHeader +
                         "[HKEY_CURRENT_USER\\Software\\KV\\Essai]\n"
                         "\"Chemin\"=hex(2):25,00,41,00,25,00,00,00\n"
                         "\"N\"=dword:0000000a\n\"Nom\"=\"é è à ç œ\"\n\n");
    EXPECT_EQ(run({"print", "Software\\KV\\Nope"}).code, 1);

    // Export writes exactly the text print produced, so print output can be imported back.
    ASSERT_EQ(run({"export", (dir / "out.reg").string(), "HKCU\\Software\\KV\\Essai"}).code, 0);
    EXPECT_EQ(readFile(dir / "out.reg"), r.out);
}

TEST_F(RegToolTest, BadFileIsRefusedWithItsLineAndChangesNothing) {
    ASSERT_EQ(run({"set", "Software\\KV\\Test", "Keep", "1"}).code, 0);
    const std::string before = readFile(registry());
    writeFile(dir / "bad.reg",
              kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV\\Test]\n\"Keep\"=\"2\"\n\"x\"=\"open\n");
    auto r = run({"import", (dir / "bad.reg").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.reg:5: unterminated"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(registry()), before);
    // A missing import file, an unknown command and a write under HKLM are all refused with 2.
    EXPECT_EQ(run({"import", (dir / "missing.reg").string()}).code, 2);
    EXPECT_EQ(run({"frobnicate"}).code, 2);
    EXPECT_EQ(run({"set", "HKLM\\Software\\X", "a", "b"}).code, 2);
}

// A registry file that does not parse reads as empty: the tool says which
// file and line is broken instead of answering as if the value were absent.
TEST_F(RegToolTest, ABrokenRegistryFileIsNamedWithItsLine) {
    writeFile(registry(), kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV]\n\"a\"=\"open\n");
    auto r = run({"get", "Software\\KV", "a"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(registry().string() + ":4:"), std::string::npos) << r.err;
}

// Values are set through the tool and then checked with a Registry opened on the same file, which
// sees the tool's later deletes as well.
TEST_F(RegToolTest, SetAndDeleteValuesOfEveryType) {
    const std::string key = "HKCU\\Software\\KV\\Test";
    // Hex input is accepted for a dword. 4294967296 is 2^32, one past the largest dword, so it is
    // refused with 2, and so is a binary type given "1".
    EXPECT_EQ(run({"set", key, "D", "0x0000ffff", "--type", "dword"}).code, 0);
    EXPECT_EQ(run({"set", key, "E", "%HOME%\\x", "--type", "expand"}).code, 0);
    // An empty value name sets the key's default value, which get prints when no value name is
    // passed.
    EXPECT_EQ(run({"set", key, "", "défaut"}).code, 0);
    EXPECT_EQ(run({"set", key + "\\Sub", "S", "1"}).code, 0);
    EXPECT_EQ(run({"set", key, "D", "4294967296", "--type", "dword"}).code, 2);
    EXPECT_EQ(run({"set", key, "D", "1", "--type", "binary"}).code, 2);

    Registry reg(registry());
    EXPECT_EQ(reg.get(L"Software\\KV\\Test", L"D"), RegValue::dword(0xFFFF));
    EXPECT_EQ(reg.get(L"Software\\KV\\Test", L"E"), RegValue::expand(L"%HOME%\\x"));
    EXPECT_EQ(run({"get", key}).out, "défaut\n");

    EXPECT_EQ(run({"delete", key, "D"}).code, 0);
    // Deleting the same value a second time finds nothing and exits with 1.
    EXPECT_EQ(run({"delete", key, "D"}).code, 1);
    EXPECT_FALSE(reg.get(L"Software\\KV\\Test", L"D"));
    // Deleting a key takes its subkey Sub with it.
    EXPECT_EQ(run({"delete", key}).code, 0);
    EXPECT_FALSE(reg.keyExists(L"Software\\KV\\Test\\Sub"));
    EXPECT_EQ(run({"delete", key}).code, 1);
}

TEST_F(RegToolTest, SetPasswordStoresOnlyASaltedHash) {
    // The password arrives as a line on stdin. It verifies as "Mötdepässe-42", so the trailing
    // newline is not part of it.
    auto r = run({"set-password", "cartographe"}, "Mötdepässe-42\n");
    ASSERT_EQ(r.code, 0) << r.err;
    // The plain password must appear nowhere: not on stdout, not on stderr and not in the registry
    // file.
    EXPECT_EQ(r.out.find("Mötdepässe"), std::string::npos);
    EXPECT_EQ(r.err.find("Mötdepässe"), std::string::npos);
    EXPECT_EQ(readFile(registry()).find("Mötdepässe"), std::string::npos);

    Registry reg(registry());
    EXPECT_EQ(reg.get(L"Software\\KV\\Administration", L"Utilisateur"), RegValue::str(L"cartographe"));
    auto hash = reg.get(L"Software\\KV\\Administration", L"MotDePasse");
    ASSERT_TRUE(hash);
    EXPECT_TRUE(verifyPassword(L"Mötdepässe-42", hash->text));
    // A password differing only in the case of its first letter fails against the stored hash.
    EXPECT_FALSE(verifyPassword(L"mötdepässe-42", hash->text));

    // An empty line is refused with 2, and the earlier hash is left unchanged.
    EXPECT_EQ(run({"set-password"}, "\n").code, 2) << "an empty password is refused";
    EXPECT_EQ(reg.get(L"Software\\KV\\Administration", L"MotDePasse"), hash);
    // With no user name given, only the hash changes and Utilisateur keeps "cartographe".
    ASSERT_EQ(run({"set-password"}, "autre\n").code, 0);
    EXPECT_EQ(reg.get(L"Software\\KV\\Administration", L"Utilisateur"), RegValue::str(L"cartographe"))
        << "the user name is kept when none is given";
}
