#include "platform/registry/Registry.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plat;
using namespace testsupport;

namespace {

// No hive prefix, so the key lands in the user hive, the same as HKCU.
const std::wstring kKey = L"Software\\KV\\Test";

class RegistryTest : public ::testing::Test {
protected:
    TempFolder dir;
    // The config/atlas folders do not exist at first, and the first set in a test works without
    // them being created beforehand.
    std::filesystem::path file = dir / "config/atlas/registry.reg";
};

// Lists the leftover temporary files of writers, matched by ".tmp." in the name. It is only called
// after a write has created the directory, because directory_iterator throws on a missing one.
std::vector<std::filesystem::path> tempFilesIn(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) out.push_back(e.path());
    return out;
}

}  // namespace

TEST_F(RegistryTest, WritesAreSeenByOtherInstancesAndKeepTheFirstCase) {
    Registry a(file), b(file);
    EXPECT_FALSE(b.get(kKey, L"Nom"));
    ASSERT_TRUE(a.set(kKey, L"Nom", RegValue::str(L"é è à ç œ"))) << a.lastError();
    // Reading with different case finds the value written as "Nom" by the other instance.
    EXPECT_EQ(b.get(L"SOFTWARE\\kv\\test", L"NOM"), RegValue::str(L"é è à ç œ"));
    // The full hive name with different case updates the same value. valueNames still reports
    // "Nom", so the first-written case is kept.
    ASSERT_TRUE(b.set(L"HKEY_CURRENT_USER\\software\\kv\\TEST", L"nom", RegValue::dword(3)));
    ASSERT_TRUE(b.set(kKey, L"Autre", RegValue::expand(L"%HOME%")));
    EXPECT_EQ(a.get(kKey, L"Nom"), RegValue::dword(3));
    EXPECT_EQ(a.valueNames(kKey), (std::vector<std::wstring>{L"Autre", L"Nom"}));
    EXPECT_EQ(a.subKeys(L"Software"), (std::vector<std::wstring>{L"KV"}));
    // An empty path lists the top-level keys.
    EXPECT_EQ(a.subKeys(L""), (std::vector<std::wstring>{L"Software"}));
    EXPECT_TRUE(a.keyExists(L"HKCU\\Software\\KV"));
    EXPECT_FALSE(a.keyExists(L"Software\\KV\\Test\\Nope"));

    const std::string text = readFile(file);
    // In the file, expandable strings are stored as hex(2) and dwords as 8 hex digits, and the key
    // keeps its first case.
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\KV\\Test]\n\"Autre\"=hex(2):"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Nom\"=dword:00000003"), std::string::npos);
}

TEST_F(RegistryTest, DeletesKeysWithTheirSubkeysAndReportsMissingOnes) {
    Registry reg(file);
    ASSERT_TRUE(reg.set(kKey + L"\\Sub\\Deeper", L"x", RegValue::str(L"1")));
    ASSERT_TRUE(reg.set(kKey, L"y", RegValue::str(L"2")));
    ASSERT_TRUE(reg.set(L"Software\\KV\\Test2", L"z", RegValue::str(L"3")));
    ASSERT_TRUE(reg.createKey(L"Software\\KV\\Empty"));
    EXPECT_TRUE(reg.keyExists(L"Software\\KV\\Empty"));

    // Deleting matches the value without regard to case, so the second attempt finds nothing and
    // sets lastError.
    EXPECT_TRUE(reg.deleteValue(kKey, L"Y"));
    EXPECT_FALSE(reg.deleteValue(kKey, L"y"));
    EXPECT_EQ(reg.lastError(), "Sub key or named value not found");
    EXPECT_TRUE(reg.deleteKey(kKey));
    EXPECT_FALSE(reg.keyExists(kKey + L"\\Sub\\Deeper"));
    // Test2 starts with the same text as Test, so deleting a key must match whole path parts, not
    // a string prefix.
    EXPECT_EQ(reg.get(L"Software\\KV\\Test2", L"z"), RegValue::str(L"3")) << "a sibling with a longer name stays";
    EXPECT_FALSE(reg.deleteKey(kKey));
    EXPECT_EQ(reg.lastError(), "Sub key or named value not found");

    // A newline in a value name and an empty path part ("\\\\") are both refused.
    EXPECT_FALSE(reg.set(kKey, L"bad\nname", RegValue::str(L"x")));
    EXPECT_FALSE(reg.set(L"Software\\\\Bad", L"x", RegValue::str(L"x")));
    // When the callback returns false, the changes it made are dropped and transact returns false.
    // The keys cleared here are still present afterwards.
    EXPECT_FALSE(reg.transact([](RegHiveData& d) {
        d.keys.clear();
        return false;  // abandoned: nothing written
    }));
    EXPECT_TRUE(reg.keyExists(L"Software\\KV\\Test2"));
}

TEST_F(RegistryTest, MachineHiveIsAReadOnlyFallback) {
    const auto machine = dir / "machine.reg";
    writeFile(machine, kRegFileHeader +
                           "[HKEY_LOCAL_MACHINE\\Software\\KV\\Test]\n\"Shared\"=\"machine\"\n\"Both\"=\"machine\"\n");
    const std::string machineBefore = readFile(machine);
    Registry reg(file, machine);
    // A value found only in the machine hive is returned for a user path.
    EXPECT_EQ(reg.get(kKey, L"Shared"), RegValue::str(L"machine"));
    ASSERT_TRUE(reg.set(kKey, L"Both", RegValue::str(L"user")));
    EXPECT_EQ(reg.get(kKey, L"Both"), RegValue::str(L"user"));
    // An HKLM path reads the machine hive alone, so it still shows "machine" after the user write.
    EXPECT_EQ(reg.get(L"HKLM\\Software\\KV\\Test", L"Both"), RegValue::str(L"machine"));
    // The name lists are merged, and "Both" appears once.
    EXPECT_EQ(reg.valueNames(kKey), (std::vector<std::wstring>{L"Both", L"Shared"}));
    // A machine-only value cannot be deleted through the user path, and the machine file stays
    // untouched.
    EXPECT_FALSE(reg.deleteValue(kKey, L"Shared")) << "the machine hive is never written";
    EXPECT_EQ(readFile(machine), machineBefore);
    // The snapshot holds only user hive data. at() would throw if kKey were missing, but the set
    // above created it.
    EXPECT_FALSE(reg.snapshot().keys.at(kKey).values.count(L"Shared"));
}

TEST_F(RegistryTest, ImportIsAllOrNothing) {
    Registry reg(file);
    ASSERT_TRUE(reg.set(kKey, L"Keep", RegValue::str(L"before")));
    ASSERT_TRUE(reg.set(L"Software\\Old", L"x", RegValue::str(L"1")));
    const std::string before = readFile(file);

    writeFile(dir / "bad.reg",
              kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV\\Test]\n\"Keep\"=\"after\"\n\"x\"=dword:zz\n");
    RegParseError error;
    EXPECT_FALSE(reg.importRegFile(dir / "bad.reg", &error));
    EXPECT_EQ(error.line, 5);
    EXPECT_EQ(readFile(file), before);

    writeFile(dir / "machine.reg", kRegFileHeader + "[HKEY_LOCAL_MACHINE\\Software\\X]\n");
    EXPECT_FALSE(reg.importRegFile(dir / "machine.reg", &error));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(readFile(file), before);

    // A "[-key]" line removes that key and its values within the same import.
    writeFile(dir / "good.reg",
              kRegFileHeader +
                  "[-HKEY_CURRENT_USER\\Software\\Old]\n"
                  "[HKEY_CURRENT_USER\\Software\\KV\\Test]\n\"Keep\"=\"after\"\n\"N\"=dword:00000007\n");
    ASSERT_TRUE(reg.importRegFile(dir / "good.reg", &error)) << error.reason;
    EXPECT_EQ(reg.get(kKey, L"Keep"), RegValue::str(L"after"));
    EXPECT_EQ(reg.get(kKey, L"N"), RegValue::dword(7));
    EXPECT_FALSE(reg.keyExists(L"Software\\Old"));
}

TEST_F(RegistryTest, ABrokenFileIsNeverOverwritten) {
    writeFile(file, kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV]\n\"a\"=\"unterminated\n");
    const std::string before = readFile(file);
    Registry reg(file);
    EXPECT_FALSE(reg.get(L"Software\\KV", L"a"));
    EXPECT_NE(reg.lastError().find(":4:"), std::string::npos) << reg.lastError();
    // Writing is refused rather than replacing a file that could not be read.
    EXPECT_FALSE(reg.set(L"Software\\KV", L"b", RegValue::str(L"x")));
    EXPECT_NE(reg.lastError().find("left as it is"), std::string::npos) << reg.lastError();
    EXPECT_EQ(readFile(file), before);
}

// Another program keeps the lock: the writer gives up after the configured
// wait with a clear message, and readers of this process are never held up.
TEST_F(RegistryTest, AWriterWaitsABoundedTimeForTheLock) {
    Registry reg(file);
    ASSERT_TRUE(reg.set(kKey, L"Value", RegValue::str(L"old")));
    fs::path lockPath = file;
    lockPath += ".lock";
    // The lock file is opened without O_CREAT, which works only because the set above left it in
    // place.
    int holder = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // The timeout is static and applies to every Registry in the process.
    Registry::setLockTimeout(std::chrono::milliseconds(300));

    std::atomic<bool> done{false};
    // This starts as true so the test cannot pass if the writer never returned false.
    bool written = true;
    std::thread writer([&] {
        written = reg.set(kKey, L"Value", RegValue::str(L"new"));
        done = true;
    });
    // After 50 ms the writer is still inside its 300 ms wait, and reading does not need the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(reg.get(kKey, L"Value"), RegValue::str(L"old"));  // while the writer waits
    EXPECT_FALSE(done.load()) << "the writer did not wait for the lock";
    writer.join();
    EXPECT_FALSE(written);
    // The message names both the cause and the file.
    EXPECT_NE(reg.lastError().find("locked by another program"), std::string::npos) << reg.lastError();
    EXPECT_NE(reg.lastError().find(file.string()), std::string::npos) << reg.lastError();

    ::close(holder);  // released: writing works again
    EXPECT_TRUE(reg.set(kKey, L"Value", RegValue::str(L"new")));
    // The timeout is set back to 10 s so later tests do not run with 300 ms.
    Registry::setLockTimeout(std::chrono::seconds(10));
}

// A file that does not parse reads as empty, but never silently: its name
// and line are reported once, however often it is read.
TEST_F(RegistryTest, ABrokenFileIsReportedOnceWithItsLine) {
    std::vector<std::string> reports;
    // The reporter is static and receives every problem text from any instance.
    Registry::setProblemReporter([&](const std::string& text) { reports.push_back(text); });
    writeFile(file, kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\KV]\n\"a\"=\"unterminated\n");
    {
        Registry reg(file);
        EXPECT_FALSE(reg.get(L"Software\\KV", L"a"));
        EXPECT_FALSE(reg.keyExists(L"Software\\KV"));
        // Two instances and three reads give a single report.
        Registry again(file);
        EXPECT_FALSE(again.get(L"Software\\KV", L"a"));
    }
    // The lambda refers to the local vector, so it must be removed before that vector goes out of
    // scope.
    Registry::setProblemReporter(nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(file.string() + ":4:"), std::string::npos) << reports[0];
}

// Two processes write different values at the same time: the lock and the
// re-read make every value survive.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    // Each writer adds its own 100 names, w0_0 to w1_99, so 200 distinct values are expected.
    constexpr int kPerWriter = 100;
    // The key is created before forking so both children start from an existing file.
    Registry(file).createKey(kKey);
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        // Each child uses its own instance. The set comes before "&& ok", so every set runs even
        // after a failure. _exit leaves without running the test framework's exit handlers in the
        // child.
        if (children[w] == 0) {
            Registry reg(file);
            bool ok = true;
            for (int i = 0; i < kPerWriter; ++i)
                ok = reg.set(kKey, L"w" + std::to_wstring(w) + L"_" + std::to_wstring(i), RegValue::dword(i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry reg(file);
    // All 200 names are present, so neither writer overwrote the other's values.
    EXPECT_EQ(reg.valueNames(kKey).size(), 2u * kPerWriter);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < kPerWriter; ++i)
            EXPECT_EQ(reg.get(kKey, L"w" + std::to_wstring(w) + L"_" + std::to_wstring(i)), RegValue::dword(i));
    // No temporary file is left once both writers have finished.
    EXPECT_TRUE(tempFilesIn(file.parent_path()).empty());
}

// A writer killed after writing its temporary file but before the rename
// leaves the previous file intact, and the lock is free again.
TEST_F(RegistryTest, AWriterKilledMidWriteLeavesThePreviousFile) {
    Registry reg(file);
    ASSERT_TRUE(reg.set(kKey, L"Value", RegValue::str(L"old")));
    const std::string before = readFile(file);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child pauses for a minute after writing its temporary file and before the rename, then
    // is killed during that pause.
    if (child == 0) {
        ::setenv("ATLAS_REGISTRY_TEST_PAUSE_BEFORE_RENAME_MS", "60000", 1);
        Registry writer(file);
        writer.set(kKey, L"Value", RegValue::str(L"new"));
        ::_exit(0);
    }
    // The parent polls every 10 ms, for up to 20 s, until the temporary file appears.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tempFilesIn(file.parent_path()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(tempFilesIn(file.parent_path()).empty()) << "the writer never wrote its temporary file";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it reach the pause
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The rename never happened, so the file and the value are still the old ones.
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(reg.get(kKey, L"Value"), RegValue::str(L"old"));
    // An flock is released when the killed process's descriptors close, so a new writer gets the
    // lock.
    ASSERT_TRUE(reg.set(kKey, L"Other", RegValue::str(L"x"))) << "the lock died with the writer";
    // That next write also removes the temporary file the killed writer left behind.
    EXPECT_TRUE(tempFilesIn(file.parent_path()).empty()) << "stale temporary files are cleaned";
    EXPECT_EQ(Registry(file).get(kKey, L"Value"), RegValue::str(L"old"));
}

TEST_F(RegistryTest, CurrentFollowsTheEnvironment) {
    ::setenv("ATLAS_REGISTRY", file.c_str(), 1);
    // current() is cached, so it is reset before checking it against the new environment.
    Registry::resetCurrent();
    EXPECT_EQ(Registry::current().userFile(), file);
    EXPECT_EQ(defaultUserRegistryFile(), file);
    ::unsetenv("ATLAS_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // Without ATLAS_REGISTRY, the default moves to atlas/registry.reg under XDG_CONFIG_HOME.
    EXPECT_EQ(defaultUserRegistryFile(), dir / "atlas/registry.reg");
    // Resetting again keeps later code from holding this test's file.
    Registry::resetCurrent();
}
