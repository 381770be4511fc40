#include "addon/res/TileDialogTemplates.h"
#include "addon/tiles/KvDirDlg.h"
#include "tests/support/ScopedDrives.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

using namespace plat::ui;

namespace {

// Looks into the chooser once it is open, then lets the queued steps answer.
struct ProbingUser : testsupport::ScopedScriptedUser {
    std::function<void(Dialog&)> probe;
    void runModal(Dialog& dialog) override {
        if (auto p = std::exchange(probe, nullptr)) p(dialog);
        ScriptedUser::runModal(dialog);
    }
};

class KvDirDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On disk: C/data/ATLAS/export, C/data/other, C/mY fOLDER, D/Cartes.
        for (const char* folder : {"C/data/ATLAS/export", "C/data/other", "C/mY fOLDER", "D/Cartes"})
            std::filesystem::create_directories(drives.root() / folder);
    }

    // Texts of the children of `item`.
    static std::vector<std::wstring> children(const Dialog& d, TreeItem item) {
        std::vector<std::wstring> out;
        for (TreeItem c = d.tvGetChild(IDC_DIR_TREE, item); c; c = d.tvGetNextSibling(IDC_DIR_TREE, c))
            out.push_back(d.tvGetItemText(IDC_DIR_TREE, c));
        return out;
    }

    testsupport::ScopedDrives drives;
    ProbingUser user;
};

TEST_F(KvDirDlgTest, OpensAlongTheStartingPathWhateverItsCase) {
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
        user.act(DialogAction::selectItem(IDC_DIR_TREE, L"Network Neighborhood"));
        EXPECT_FALSE(d.isEnabled(IDOK));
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

}  // namespace
