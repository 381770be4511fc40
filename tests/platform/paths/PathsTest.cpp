/*
 * Tests how Windows-style paths map onto native paths below a private drives root. Drive letters
 * become folders of that root, components match existing names without regard to case, '..' is
 * clamped at the drive root, POSIX and relative paths pass through unchanged, and network paths
 * and NULs are refused. The file also covers joining a file name into a folder, drives configured
 * through the environment, the reverse mapping, listing subfolders and reading network shares from
 * a mount table. The fixture builds a fresh ScopedDrives for each test and destroys it in
 * TearDown.
 */
#include "platform/paths/Paths.h"

#include "platform/codepage/CodePage.h"
#include "tests/support/ScopedDrives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A private drives root in a fresh temporary directory; the drive variables
// of the environment are cleared so the user's own settings do not leak in.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The optional lets SetUp build the scope and TearDown destroy it at a known point, rather
        // than leaving both to the fixture object's lifetime.
        scope_.emplace("atlas-paths");
        tmp_ = scope_->folder();
        drives_ = scope_->root();
    }
    void TearDown() override { scope_.reset(); }
    // Creates the folder and any missing parents under the drives root, so "C/Atlas" yields
    // <root>/C/Atlas; the tests that need real names for the case-insensitive lookup to find call
    // it first.
    fs::path mkdir(const fs::path& rel) {
        fs::create_directories(drives_ / rel);
        return drives_ / rel;
    }

    std::optional<testsupport::ScopedDrives> scope_;
    fs::path tmp_;
    fs::path drives_;
};

TEST_F(PathsTest, WindowsPathsMapOntoTheDriveDirectory) {
    const fs::path c = drives_ / "C";
    // Trailing separators, doubled separators and '.' components all vanish; "C:" and "C:\" both
    // give the drive folder itself, and a leading backslash with no drive letter lands on C.
    const struct {
        std::wstring win;
        fs::path expected;
    } cases[] = {
        {L"C:\\Atlas\\Export\\", c / "Atlas" / "Export"},
        {L"C:\\Atlas\\Export\\Centre.txt", c / "Atlas" / "Export" / "Centre.txt"},
        {L"c:/Atlas/Export", c / "Atlas" / "Export"},
        {L"C:\\Atlas\\Administration\\\\fmtadm.exe", c / "Atlas" / "Administration" / "fmtadm.exe"},
        {L"C:\\.\\Atlas\\.\\x", c / "Atlas" / "x"},
        {L"C:", c},
        {L"C:\\", c},
        {L"\\Atlas", c / "Atlas"},  // root of the current drive
        {L"E:\\Cartes", drives_ / "E" / "Cartes"},
        {L"C:\\Légende été", c / "Légende été"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(plat::toNative(t.win), t.expected) << plat::toNative(t.win);
}

TEST_F(PathsTest, ComponentsResolveWithoutRegardToCaseAndExistingNamesWin) {
    mkdir("C/Atlas/Export/Données");
    // Dir and DIR exist side by side on a case-sensitive file system, which forces the lookup to
    // choose between two case-insensitive matches.
    mkdir("C/Mixed/Dir");
    mkdir("C/Mixed/DIR");
    const fs::path c = drives_ / "C";
    // Existing components take their spelling on disk, for example ATLAS becomes Atlas; once a
    // component is missing, it and everything after it keep the caller's spelling (Nouveau, SOUS).
    const struct {
        std::wstring win;
        fs::path expected;
    } cases[] = {
        {L"C:\\ATLAS\\export\\DONNÉES\\Nouveau.TXT", c / "Atlas" / "Export" / "Données" / "Nouveau.TXT"},
        {L"C:\\atlas\\EXPORT\\", c / "Atlas" / "Export"},
        {L"C:\\atlas\\Nouveau\\SOUS", c / "Atlas" / "Nouveau" / "SOUS"},  // new names keep their spelling
        {L"C:\\Mixed\\Dir", c / "Mixed" / "Dir"},                         // exact match wins
        {L"C:\\Mixed\\DIR", c / "Mixed" / "DIR"},
        {L"C:\\Mixed\\dir", c / "Mixed" / "DIR"},  // otherwise the first by name
    };
    for (const auto& t : cases)
        EXPECT_EQ(plat::toNative(t.win), t.expected) << plat::toNative(t.win);
}

TEST_F(PathsTest, DotDotNeverLeavesTheDriveRoot) {
    mkdir("C/Atlas");
    const fs::path c = drives_ / "C";
    // '..' at the drive root is dropped rather than climbing into the drives root, so this path
    // stays inside C.
    EXPECT_EQ(plat::toNative(L"C:\\..\\..\\etc\\passwd"), c / "etc" / "passwd");
    // Atlas followed by three '..': the first returns to C, the other two are absorbed, which
    // leaves C/x.
    EXPECT_EQ(plat::toNative(L"C:\\Atlas\\..\\..\\..\\x"), c / "x");
    EXPECT_EQ(plat::toNative(L"C:\\Atlas\\Export\\..\\Import"), c / "Atlas" / "Import");
    // Without a drive letter the same clamp applies to the current drive, here C.
    EXPECT_EQ(plat::toNative(L"\\..\\.."), c);
}

TEST_F(PathsTest, PosixPathsPassThroughAndRelativePathsStayRelative) {
    // A native absolute path is returned as given, '..' included; the clamp applies only to drive
    // paths.
    EXPECT_EQ(plat::toNative(L"/tmp/Some/PATH/../x"), fs::path("/tmp/Some/PATH/../x"));
    // Two leading forward slashes are kept as a POSIX path, while two leading backslashes are a
    // network path and are refused further down.
    EXPECT_EQ(plat::toNative(L"//server/x"), fs::path("//server/x"));
    // Backslashes in a relative path become forward slashes, and no drive root is put in front.
    EXPECT_EQ(plat::toNative(L"nonexistent-dir\\file.txt"), fs::path("nonexistent-dir/file.txt"));
    EXPECT_EQ(plat::toNative(L"../up"), fs::path("../up"));
    EXPECT_FALSE(plat::isWindowsPath(L"/tmp/x"));
    EXPECT_TRUE(plat::isWindowsPath(L"C:\\x"));
    // A leading backslash on its own counts as a Windows path, which matches its mapping onto the
    // current drive above.
    EXPECT_TRUE(plat::isWindowsPath(L"\\x"));
}

TEST_F(PathsTest, NetworkPathsAndNulCharactersAreRefused) {
    std::string why;
    // resolvePath gives its reason through the optional string, while toNative returns an empty
    // path for the same inputs.
    EXPECT_FALSE(plat::resolvePath(L"\\\\server\\share\\x", &why));
    EXPECT_NE(why.find("network"), std::string::npos);
    EXPECT_TRUE(plat::toNative(L"\\\\server\\share").empty());
    // The explicit length keeps the embedded NUL in the string, so this checks that the whole path
    // is refused rather than cut short at the NUL.
    EXPECT_TRUE(plat::toNative(std::wstring(L"C:\\a\0b", 6)).empty());
}

// A file name from a setting, a user or a document joined to a folder
// setting: either one file directly inside that folder, or refused.
TEST_F(PathsTest, FileNamesJoinedToAFolderNeverLeaveIt) {
    const fs::path exportDir = mkdir("C/Atlas/Export");
    // The refused names cover separators and '..', drive-relative forms, characters Windows
    // forbids, control characters, reserved device names in any case and with or without an
    // extension, names ending in a dot or a blank, and a 256-character name.
    const std::wstring refused[] = {L"..\\..\\escaped.txt",
                                    L"\\Centre.txt",
                                    L"/Centre.txt",
                                    L"sous/Centre.txt",
                                    L"..",
                                    L".",
                                    L"",
                                    L"C:Centre.txt",
                                    L"Centre?.txt",
                                    L"a<b>.txt",
                                    L"a|b",
                                    L"a\"b",
                                    L"a*b",
                                    L"ligne\n.txt",
                                    std::wstring(L"nul\0.txt", 8),
                                    L"tab\t.txt",
                                    L"CON",
                                    L"nul.txt",
                                    L"Com1.csv",
                                    L"LPT9",
                                    L"aux .txt",
                                    L"point.",
                                    L"espace ",
                                    std::wstring(256, L'a')};
    // Each name is tried three ways: joinInFolder must refuse it and give a reason, and
    // resolveInFolder must refuse it for both a Windows folder and a POSIX folder, so the rules do
    // not depend on the form of the folder.
    for (const std::wstring& name : refused) {
        std::wstring why;
        EXPECT_FALSE(plat::joinInFolder(L"C:\\Atlas\\Export", name, &why)) << plat::toUtf8(name);
        EXPECT_FALSE(why.empty()) << plat::toUtf8(name);
        EXPECT_FALSE(plat::resolveInFolder(L"C:\\Atlas\\Export\\", name)) << plat::toUtf8(name);
        EXPECT_FALSE(plat::resolveInFolder((tmp_ / "posix").wstring(), name)) << plat::toUtf8(name);
    }
    const struct {
        std::wstring folder, name;
        fs::path expected;
    } accepted[] = {
        {L"C:\\Atlas\\Export", L"Centre.txt", exportDir / "Centre.txt"},
        {L"C:\\Atlas\\Export\\", L"Index Saint-Étienne (2).txt", exportDir / "Index Saint-Étienne (2).txt"},
        {L"c:\\ATLAS\\export\\\\", L"..Centre..txt", exportDir / "..Centre..txt"},
        {L"C:\\Atlas\\Export", L"CONSOLE.txt", exportDir / "CONSOLE.txt"},
        {(tmp_ / "posix").wstring(), L"Centre.txt", tmp_ / "posix" / "Centre.txt"},
    };
    for (const auto& c : accepted) {
        std::wstring why;
        auto native = plat::resolveInFolder(c.folder, c.name, &why);
        ASSERT_TRUE(native) << plat::toUtf8(c.name) << ": " << plat::toUtf8(why);
        EXPECT_EQ(*native, c.expected);
    }
    // A folder that already ends in its own separator does not get a second one, whether that
    // separator is a backslash or a slash.
    EXPECT_EQ(plat::joinInFolder(L"C:\\Atlas\\Export\\", L"Centre.txt"), L"C:\\Atlas\\Export\\Centre.txt");
    EXPECT_EQ(plat::joinInFolder(L"/srv/atlas/", L"Centre.txt"), L"/srv/atlas/Centre.txt");
    // A network folder or an empty folder is refused even when the name is valid.
    EXPECT_FALSE(plat::joinInFolder(L"\\\\serveur\\partage", L"Centre.txt"));
    EXPECT_FALSE(plat::joinInFolder(L"", L"Centre.txt"));
}

TEST_F(PathsTest, ConfiguredDrivesAreListedAndMapped) {
    fs::path d = tmp_ / "elsewhere" / "data";
    fs::create_directories(d);
    // The trailing slash on the configured folder does no harm: d:\Cartes\x.gpkg still maps to
    // d/Cartes/x.gpkg.
    setenv("ATLAS_DRIVE_D", (d.string() + "/").c_str(), 1);
    mkdir("F");
    EXPECT_EQ(plat::toNative(L"d:\\Cartes\\x.gpkg"), d / "Cartes" / "x.gpkg");
    // The list combines drive folders of the root (F, created just above) with drives set in the
    // environment (D), in letter order.
    EXPECT_EQ(plat::listDrives(), (std::vector<std::wstring>{L"C:", L"D:", L"F:"}));
    EXPECT_EQ(plat::driveType(L'c'), plat::DriveType::Fixed);
    EXPECT_EQ(plat::driveType(L'D'), plat::DriveType::Fixed);
    // A letter with neither a folder nor a variable has no root directory, and neither does a
    // character that is not a letter.
    EXPECT_EQ(plat::driveType(L'Q'), plat::DriveType::NoRootDir);
    EXPECT_EQ(plat::driveType(L'1'), plat::DriveType::NoRootDir);
}

TEST_F(PathsTest, FromNativeGivesWindowsNamesBelowDriveRoots) {
    fs::path d = tmp_ / "dd";
    fs::create_directories(d);
    setenv("ATLAS_DRIVE_D", d.c_str(), 1);
    EXPECT_EQ(plat::fromNative(drives_ / "C" / "Atlas" / "Export"), L"C:\\Atlas\\Export");
    // The drive folder itself maps to the drive root with its backslash, "C:\", and not to "C:".
    EXPECT_EQ(plat::fromNative(drives_ / "C"), L"C:\\");
    EXPECT_EQ(plat::fromNative(d / "Légende"), L"D:\\Légende");
    EXPECT_EQ(plat::fromNative("/usr/share/doc"), L"/usr/share/doc");
    // A folder whose name only starts with a drive letter is not a drive, so its path comes back
    // as its plain text.
    EXPECT_EQ(plat::fromNative(drives_ / "Cx" / "a"), plat::fromUtf8((drives_ / "Cx" / "a").string()));
    // A round trip lands on the same native path.
    mkdir("C/Atlas/Export");
    // The folder is created first so that the case-insensitive lookup in toNative meets the same
    // spelling on the way back.
    EXPECT_EQ(plat::toNative(plat::fromNative(drives_ / "C" / "Atlas" / "Export")), drives_ / "C" / "Atlas" / "Export");
}

TEST_F(PathsTest, SubfoldersAreListedForAFolderChooser) {
    mkdir("C/Atlas/export");
    mkdir("C/Atlas/Archives");
    mkdir("C/Atlas/Zones");
    mkdir("C/Atlas/.cache");
    std::ofstream(drives_ / "C" / "Atlas" / "notes.txt") << "x";
    // Folders starting with a dot and plain files are left out, and names are sorted without
    // regard to case: Archives, export, Zones.
    EXPECT_EQ(plat::listSubfolders(L"c:\\ATLAS\\"), (std::vector<std::wstring>{L"Archives", L"export", L"Zones"}));
    EXPECT_EQ(plat::listSubfolders(L"C:\\"), (std::vector<std::wstring>{L"Atlas"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(plat::listSubfolders(L"C:\\Absent").empty());
    // A native path passed as text is accepted as well and lists the same folder as C:\.
    EXPECT_EQ(plat::listSubfolders(plat::fromUtf8((drives_ / "C").string())), (std::vector<std::wstring>{L"Atlas"}));
}

// Network shares are the mounted network file systems: server and shared
// path from the mount source, blanks unescaped, other file systems skipped.
TEST_F(PathsTest, MountedNetworkFileSystemsAreTheNetworkShares) {
    // Fields are source, mount point, type, options and two numbers; \040 stands for a blank
    // inside a field.
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "//files.lan/Cartes /mnt/cartes cifs rw 0 0\n"
        "nas:/export/atlas/ /mnt/atlas nfs4 rw 0 0\n"
        "[fe80::1]:/vol /mnt/v6 nfs rw 0 0\n"
        "jean@calcul.lan:projets /home/jean/Mes\\040projets fuse.sshfs rw 0 0\n"
        "https://dav.lan:8443/partage /mnt/dav davfs rw 0 0\n"
        "nas:/ /mnt/root nfs rw 0 0\n"
        "# //commented/out /mnt/x cifs rw 0 0\n"
        "broken\n";
    struct Expected {
        const wchar_t *server, *share;
        const char *mountPoint, *type;
    };
    // In table order: the root, proc, the comment and the broken line yield nothing. The server is
    // taken from //host/, host:, [ipv6]:, user@host: or a URL with its port dropped, slashes
    // around a share are trimmed, and a share that is just '/' is kept.
    const Expected expected[] = {
        {L"files.lan", L"Cartes", "/mnt/cartes", "cifs"},
        {L"nas", L"export/atlas", "/mnt/atlas", "nfs4"},
        {L"fe80::1", L"vol", "/mnt/v6", "nfs"},
        {L"calcul.lan", L"projets", "/home/jean/Mes projets", "fuse.sshfs"},
        {L"dav.lan", L"partage", "/mnt/dav", "davfs"},
        {L"nas", L"/", "/mnt/root", "nfs"},
    };
    const std::vector<plat::NetworkShare> shares = plat::parseNetworkMounts(table);
    ASSERT_EQ(shares.size(), std::size(expected));
    for (size_t i = 0; i < shares.size(); ++i) {
        EXPECT_EQ(shares[i].server, expected[i].server) << i;
        EXPECT_EQ(shares[i].share, expected[i].share) << i;
        EXPECT_EQ(shares[i].mountPoint, fs::path(expected[i].mountPoint)) << i;
        EXPECT_EQ(shares[i].fsType, expected[i].type) << i;
    }

    // The table in use is the one configured; none readable: no share.
    EXPECT_TRUE(plat::listNetworkShares().empty());
    // Writing the same text to the scope's table path makes listNetworkShares read it and find all
    // six shares.
    std::ofstream(scope_->mountsTable()) << table;
    EXPECT_EQ(plat::listNetworkShares().size(), std::size(expected));
}

}  // namespace
