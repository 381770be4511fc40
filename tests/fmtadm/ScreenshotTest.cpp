// Pictures of both windows, drawn offscreen, for a look by eye:
// <build>/fmtadm-screens/FrmConnexion.png and FrmBdr.png.
#include "FmtAdmFixture.h"

#include "fmtadm/FrmBdr.h"
#include "fmtadm/FrmConnexion.h"

#include <QListWidget>
#include <QPixmap>

namespace {

// The shipped settings are installed, then the format and scale lists are replaced with six and
// five entries. Rows 5 and 4 select the last entry of each list, so the accented format name is
// drawn highlighted.
TEST_F(FmtAdmTest, WindowsDrawOffscreen) {
    registry().installDefaults(std::filesystem::path(ATLAS_CONFIG_DIR) / "fmtadm.reg");
    setList(kFormatsKey, {L"A0\\841\\1189\\20", L"A1\\594\\841\\15", L"A2\\420\\594\\15", L"A3\\297\\420\\12",
                          L"A4\\210\\297\\10", L"Raisin été\\500\\650\\14"});
    setList(kEchellesKey, {L"1000", L"2000", L"5000", L"10000", L"25000"});
    const std::filesystem::path out = std::filesystem::path(ATLAS_BINARY_DIR) / "fmtadm-screens";
    std::filesystem::create_directories(out);

    FrmConnexion login(global());
    login.show();
    // Typing into the password box makes the picture show masked characters.
    type(login.TxtMdp, "secret");
    QPixmap loginShot = login.grab();
    ASSERT_FALSE(loginShot.isNull());
    EXPECT_TRUE(loginShot.save(QString::fromStdString((out / "FrmConnexion.png").string())));

    FrmBdr editor(global());
    editor.show();
    editor.LstFormat->setCurrentRow(5);
    editor.LstEch->setCurrentRow(4);
    QPixmap editorShot = editor.grab();
    ASSERT_FALSE(editorShot.isNull());
    EXPECT_TRUE(editorShot.save(QString::fromStdString((out / "FrmBdr.png").string())));
    // The editor is drawn wider than the login window.
    EXPECT_GT(editorShot.width(), loginShot.width());
}

}  // namespace
