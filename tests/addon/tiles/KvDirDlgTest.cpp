/*
 * Drives the folder chooser through a scripted user against fake drives and a fake mounts table
 * created on disk. ProbingUser runs a one-shot probe once the modal loop starts; then the queued
 * actions close the dialog. The tests check the tree's children, the selection, the path text,
 * whether OK is enabled, and the m_path returned after OK. They also cover the one-capital-letter
 * display of folder names and the network root built from network mounts.
 */
#include "addon/res/TileDialogTemplates.h"
#include "addon/tiles/KvDirDlg.h"
#include "tests/support/ScopedDrives.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace plat::ui;

namespace {

// Looks into the chooser once it is open, then lets the queued steps answer.
struct ProbingUser : testsupport::ScopedScriptedUser {
    std::function<void(Dialog&)> probe;
    void runModal(Dialog& dialog) override {
        // std::exchange empties probe before running it, so only the first modal dialog is probed.
        if (auto p = std::exchange(probe, nullptr)) p(dialog);
        // The probe runs before the queued steps, so it sees the dialog open and untouched.
        ScriptedUser::runModal(dialog);
    }
};

class KvDirDlgTest : public ::testing::Test {
protected:
    // The first component of each path is the drive letter under drives.root().
    void SetUp() override {
        // On disk: C/data/ATLAS/export, C/data/other, C/mY fOLDER, D/Cartes.
        for (const char* folder : {"C/data/ATLAS/export", "C/data/other", "C/mY fOLDER", "D/Cartes"})
            std::filesystem::create_directories(drives.root() / folder);
    }

    // Texts of the children of `item`.
    static std::vector<std::wstring> children(const Dialog& d, TreeItem item) {
        std::vector<std::wstring> out;
        // Follows sibling links until the null item.
        for (TreeItem c = d.tvGetChild(IDC_DIR_TREE, item); c; c = d.tvGetNextSibling(IDC_DIR_TREE, c))
            out.push_back(d.tvGetItemText(IDC_DIR_TREE, c));
        return out;
    }

    testsupport::ScopedDrives drives;
    ProbingUser user;
};

TEST_F(KvDirDlgTest, OpensAlongTheStartingPathWhateverItsCase) {
    // The start path is given in mixed case with a trailing backslash. It must still be matched
    // against the folders on disk.
    KvDirDlg dlg(L"c:\\DATA\\atlas\\Export\\", L"Choix du répertoire de destination");
    user.probe = [&](Dialog& d) {
        EXPECT_EQ(d.getCaption(), L"Choix du répertoire de destination");
        EXPECT_EQ(children(d, TVI_ROOT), (std::vector<std::wstring>{L"C:", L"D:", L"Network Neighborhood"}));
        const TreeItem selected = d.tvGetSelection(IDC_DIR_TREE);
        EXPECT_EQ(dlg.ItemPath(selected), L"C:\\Data\\Atlas\\Export\\");
        EXPECT_EQ(d.getText(IDC_DIR_PATH), L"C:\\Data\\Atlas\\Export\\");
        EXPECT_TRUE(d.isEnabled(IDOK));
        // Expanded on the way: C:, Data and Atlas; the other folders wait.
        const TreeItem data = d.tvGetParent(IDC_DIR_TREE, d.tvGetParent(IDC_DIR_TREE, selected));
        EXPECT_EQ(children(d, data), (std::vector<std::wstring>{L"Atlas", L"Other"}));
        // D: is never expanded, so none of its children are loaded yet.
        EXPECT_TRUE(children(d, d.tvGetNextSibling(IDC_DIR_TREE, d.tvGetChild(IDC_DIR_TREE, TVI_ROOT))).empty());
        // A folder without sub-folders loses its expand button once expanded.
        EXPECT_FALSE(d.tvItemHasChildren(IDC_DIR_TREE, selected));
    };
    user.queue(DialogAction::ok().in(IDD_DIR_CHOOSER));
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.m_path, L"C:\\Data\\Atlas\\Export\\");
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

TEST_F(KvDirDlgTest, AStartingPathThatNoLongerExistsOpensAsFarAsItCan) {
    // Only C:\Data exists, so the path stops at the deepest folder found.
    KvDirDlg dlg(L"C:\\Data\\Gone\\Deeper\\", L"Choix");
    user.queue(DialogAction::ok().in(IDD_DIR_CHOOSER));
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.m_path, L"C:\\Data\\");
}

TEST_F(KvDirDlgTest, NamesAreShownAndReturnedWithOneCapitalLetter) {
    struct Case {
        const wchar_t *name, *shown;
    } cases[] = {{L"mY fOLDER", L"My folder"}, {L"\u00e9T\u00c9", L"\u00c9t\u00e9"}, {L"1abc", L"1abc"}, {L"", L""}};
    for (const Case& c : cases)
        EXPECT_EQ(DisplayedFolderName(c.name), c.shown);

    KvDirDlg dlg(L"C:\\", L"Choix");
    user.queue(DialogAction::selectItem(IDC_DIR_TREE, L"C:\\My folder").in(IDD_DIR_CHOOSER));
    user.queue(DialogAction::ok().in(IDD_DIR_CHOOSER));
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.m_path, L"C:\\My folder\\");
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

TEST_F(KvDirDlgTest, TheNetworkRootCannotBeChosen) {
    KvDirDlg dlg(L"D:\\Cartes\\", L"Choix");
    user.probe = [&](Dialog& d) {
        // act runs at once inside the probe, while the dialog is still open.
        user.act(DialogAction::selectItem(IDC_DIR_TREE, L"Network Neighborhood"));
        EXPECT_FALSE(d.isEnabled(IDOK));
        // Selecting the network root leaves the last valid path in the text box.
        EXPECT_EQ(d.getText(IDC_DIR_PATH), L"D:\\Cartes\\");
        user.act(DialogAction::expand(IDC_DIR_TREE, L"Network Neighborhood"));
        EXPECT_TRUE(children(d, d.tvGetSelection(IDC_DIR_TREE)).empty());
        user.act(DialogAction::selectItem(IDC_DIR_TREE, L"D:"));
        EXPECT_TRUE(d.isEnabled(IDOK));
        EXPECT_EQ(d.getText(IDC_DIR_PATH), L"D:\\");
    };
    user.queue(DialogAction::cancel().in(IDD_DIR_CHOOSER));
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

// The network root lists the servers of the mounted network shares; a
// server lists its shares as folders, a share the folders of its mount
// point. Nothing under the network root can be chosen.
TEST_F(KvDirDlgTest, TheNetworkRootBrowsesTheMountedShares) {
    const std::filesystem::path cartes = drives.folder() / "mnt-cartes", plans = drives.folder() / "mnt-plans";
    std::filesystem::create_directories(cartes / "ZONES" / "nord");
    std::filesystem::create_directories(cartes / "archives");
    std::filesystem::create_directories(plans);
    // The ext4 line is not a network mount and is not listed. The cifs and smb3 lines share one
    // server whatever its case. The nfs line's server is "nas" and its share "export/plans". The
    // mount point of "Vide" does not exist.
    std::ofstream(drives.mountsTable()) << "/dev/sda1 / ext4 rw 0 0\n"
                                        << "//files.lan/Cartes " << cartes.string() << " cifs rw 0 0\n"
                                        << "nas:/export/plans " << plans.string() << " nfs4 rw 0 0\n"
                                        << "//FILES.LAN/Vide " << (drives.folder() / "absent").string()
                                        << " smb3 rw 0 0\n";
    KvDirDlg dlg(L"\\\\files.lan\\Cartes\\zones\\", L"Choix");
    user.probe = [&](Dialog& d) {
        // The starting path "\\server\share\folder" opens along the network root.
        const TreeItem zones = d.tvGetSelection(IDC_DIR_TREE);
        // The starting path's "zones" is found under the share and shown as "Zones".
        EXPECT_EQ(dlg.ItemPath(zones), L"Network Neighborhood\\files.lan\\Cartes\\Zones\\");
        EXPECT_FALSE(d.isEnabled(IDOK));
        const TreeItem share = d.tvGetParent(IDC_DIR_TREE, zones);
        const TreeItem server = d.tvGetParent(IDC_DIR_TREE, share);
        const TreeItem root = d.tvGetParent(IDC_DIR_TREE, server);
        EXPECT_EQ(children(d, root), (std::vector<std::wstring>{L"files.lan", L"nas"}));
        EXPECT_EQ(children(d, server), (std::vector<std::wstring>{L"Cartes", L"Vide"}));
        EXPECT_EQ(children(d, share), (std::vector<std::wstring>{L"Archives", L"Zones"}));
        EXPECT_EQ(children(d, zones), (std::vector<std::wstring>{L"Nord"}));
        // A share whose mount point cannot be read loses its expand button.
        user.act(DialogAction::expand(IDC_DIR_TREE, L"Network Neighborhood\\files.lan\\Vide"));
        EXPECT_FALSE(d.tvItemHasChildren(IDC_DIR_TREE, d.tvGetSelection(IDC_DIR_TREE)));
        // An nfs server shows its exported path as one share name, slashes included.
        user.act(DialogAction::expand(IDC_DIR_TREE, L"Network Neighborhood\\nas"));
        EXPECT_EQ(children(d, d.tvGetSelection(IDC_DIR_TREE)), (std::vector<std::wstring>{L"export/plans"}));
        EXPECT_FALSE(d.isEnabled(IDOK));
    };
    user.queue(DialogAction::cancel().in(IDD_DIR_CHOOSER));
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_FALSE(user.failure().has_value()) << *user.failure();
}

}  // namespace
