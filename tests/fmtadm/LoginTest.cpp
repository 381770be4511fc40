/*
 * Checks the administration login window against the login settings installed from the program's
 * default registry file. Each test drives a FrmConnexion with typed text and clicks, and reads the
 * outcome from the dialog result, its visibility, the fixture's recorded messages and the attempt
 * counter in MGlobal. CheckAdministrationLogin is also called directly, to show which stored
 * settings can or cannot let a user in. Failure messages are compared as whole strings, and the
 * password is checked never to appear in clear, either in messages or in the registry file.
 */
#include "FmtAdmFixture.h"

#include "fmtadm/FrmConnexion.h"
#include "fmtadm/Login.h"
#include "platform/security/PasswordHash.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The text for one failed attempt; kClosing appends the warning that replaces it on the third
// failure in the same window.
const QString kUnknown = QStringLiteral("Les Nom et Mot de passe ne sont pas connus du système.");
const QString kClosing =
    kUnknown + QStringLiteral("\n\nAprès 3 tentatives de connections,\nl'outil \"Quillet\" va être fermé.");

class LoginTest : public FmtAdmTest {
protected:
    // Every test starts from the shipped login settings, written into the fixture's fresh registry
    // file.
    LoginTest() {
        // The login as the program installs it.
        EXPECT_TRUE(registry().installDefaults(std::filesystem::path(ATLAS_CONFIG_DIR) / "fmtadm.reg"));
    }

    // One full attempt per call: both boxes are retyped each time because a failure empties the
    // password box.
    void attempt(FrmConnexion& w, const QString& user, const QString& password) {
        type(w.TxtLogin, user);
        type(w.TxtMdp, password);
        QTest::mouseClick(w.CmdOk, Qt::LeftButton);
    }
};

// The default user name shown here comes from the installed settings; the test at the
// "ChangedLogin" case shows it follows the stored "Utilisateur" value.
TEST_F(LoginTest, WindowShowsItsControlsAndTheDefaultUser) {
    FrmConnexion w(global());
    EXPECT_EQ(w.windowTitle(), "Connection");
    EXPECT_EQ(w.FraCon->title(), "Connection");
    EXPECT_EQ(w.LblLogin->text(), "Nom");
    EXPECT_EQ(w.LblMdp->text(), "Mot de passe");
    EXPECT_EQ(w.CmdOk->text(), "Connecter");
    EXPECT_EQ(w.CmdAnnuler->text(), "Quitter");
    EXPECT_EQ(w.TxtLogin->text(), "responsablecfg");
    EXPECT_EQ(w.TxtMdp->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.TxtMdp->text().isEmpty());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "fixed border";
}

// A right login accepts and hides the dialog without recording any message.
TEST_F(LoginTest, RightLoginOpensTheEditor) {
    FrmConnexion w(global());
    w.show();
    attempt(w, "responsablecfg", "KZTRV");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(messages.empty());
}

// A fresh window and a cleared message list per case make one message and a counter of 1 the sign
// of exactly one failure.
TEST_F(LoginTest, WrongLoginOnceWarnsAndStays) {
    // Both texts are compared exactly: case, blanks, and neither may be empty.
    const std::pair<QString, QString> wrong[] = {{"responsablecfg", "kztrv"},
                                                 {"Responsablecfg", "KZTRV"},
                                                 {"RESPONSABLECFG", "KZTRV"},
                                                 {"responsablecfg", "KZTRV "},
                                                 {" responsablecfg", "KZTRV"},
                                                 {"responsablecfg", ""},
                                                 {"", "KZTRV"},
                                                 {"responsablecf", "KZTRV"},
                                                 {"responsablecfg", "KZTR"}};
    for (const auto& [user, password] : wrong) {
        SCOPED_TRACE(user.toStdString() + " / " + password.toStdString());
        messages.clear();
        FrmConnexion w(global());
        w.show();
        attempt(w, user, password);
        // ASSERT ends this case before messages[0] could index an empty vector.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, kUnknown);
        EXPECT_EQ(messages[0].title, "Erreur de connection");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected) << "not finished";
        EXPECT_TRUE(w.TxtMdp->text().isEmpty()) << "the password box is emptied";
        EXPECT_EQ(global().attemptCounter, 1);
        // Skipped for the empty password, since every string contains the empty string.
        if (!password.isEmpty()) {
            EXPECT_FALSE(messages[0].text.contains(password)) << "no password in messages";
        }
    }
}

// The first two failures leave the window open; the third records the closing text instead of the
// plain one and hides the dialog as Rejected.
TEST_F(LoginTest, ThirdFailureClosesTheProgram) {
    FrmConnexion w(global());
    w.show();
    attempt(w, "responsablecfg", "x");
    attempt(w, "responsablecfg", "y");
    EXPECT_TRUE(w.isVisible());
    attempt(w, "responsablecfg", "z");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, kUnknown);
    EXPECT_EQ(messages[1].text, kUnknown);
    EXPECT_EQ(messages[2].text, kClosing);
    EXPECT_EQ(messages[2].title, "Erreur de connection");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

TEST_F(LoginTest, EnterInThePasswordBoxConnects) {
    FrmConnexion w(global());
    w.show();
    type(w.TxtMdp, "KZTRV");
    QTest::keyClick(w.TxtMdp, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// Two failures do not lock the user out: a right third attempt is accepted and only two messages
// are recorded.
TEST_F(LoginTest, TwoFailuresThenRightLoginStillConnects) {
    FrmConnexion w(global());
    w.show();
    attempt(w, "responsablecfg", "x");
    attempt(w, "responsablecfg", "y");
    attempt(w, "responsablecfg", "KZTRV");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(messages.size(), 2u);
}

// Destroying the first window and opening a second restarts the count, so the third failure
// overall still shows the plain message and leaves the window visible.
TEST_F(LoginTest, CounterRestartsWhenTheWindowOpensAgain) {
    {
        FrmConnexion first(global());
        first.show();
        attempt(first, "responsablecfg", "x");
        attempt(first, "responsablecfg", "y");
    }
    FrmConnexion second(global());
    second.show();
    attempt(second, "responsablecfg", "z");
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(messages.back().text, kUnknown);
}

// Quitter rejects the dialog silently, unlike a failed attempt.
TEST_F(LoginTest, QuitterClosesWithoutMessage) {
    FrmConnexion w(global());
    w.show();
    QTest::mouseClick(w.CmdAnnuler, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty());
}

// Once a user name and a hashed password are stored, the installed default login no longer works,
// and the comparison is case-sensitive, accented capitals included.
TEST_F(LoginTest, ChangedLoginReplacesTheDefault) {
    // What `regtool set-password` stores.
    registry().set(kAdministrationKey.toStdWString(), L"Utilisateur", plat::RegValue::str(L"chef"));
    registry().set(kAdministrationKey.toStdWString(), L"MotDePasse",
                   plat::RegValue::str(plat::makePasswordHash(L"Échelle-2024")));
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "responsablecfg", "KZTRV"));
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "chef", "KZTRV"));
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "chef", "échelle-2024"));
    FrmConnexion w(global());
    // The login box is pre-filled with the stored user name.
    EXPECT_EQ(w.TxtLogin->text(), "chef");
    w.show();
    attempt(w, "chef", QStringLiteral("Échelle-2024"));
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A password stored in clear, a number in place of the hash, and a deleted key each refuse the
// login; with the key gone, the window falls back to the default user name.
TEST_F(LoginTest, MissingOrDamagedLoginSettingsNeverConnect) {
    const std::wstring key = kAdministrationKey.toStdWString();
    registry().set(key, L"MotDePasse", plat::RegValue::str(L"KZTRV"));  // a password typed in clear
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "responsablecfg", "KZTRV"));
    registry().set(key, L"MotDePasse", plat::RegValue::dword(5));
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "responsablecfg", "KZTRV"));
    registry().deleteKey(key);
    EXPECT_FALSE(CheckAdministrationLogin(registry(), "responsablecfg", "KZTRV"));
    FrmConnexion w(global());
    EXPECT_EQ(w.TxtLogin->text(), "responsablecfg");
}

// The shipped file holds only a pbkdf2-sha256 hash, and a successful login rewrites nothing in
// clear: the registry file still lacks the plain password and the stored value still parses as a
// hash.
TEST_F(LoginTest, PasswordIsStoredOnlyAsASaltedHash) {
    const std::string installed = readFileText(std::filesystem::path(ATLAS_CONFIG_DIR) / "fmtadm.reg");
    EXPECT_EQ(installed.find("KZTRV"), std::string::npos);
    EXPECT_NE(installed.find("pbkdf2-sha256$"), std::string::npos);
    FrmConnexion w(global());
    w.show();
    attempt(w, "responsablecfg", "KZTRV");
    EXPECT_EQ(readFileText(registryFile()).find("KZTRV"), std::string::npos);
    EXPECT_TRUE(plat::isPasswordHash(registry().get(kAdministrationKey.toStdWString(), L"MotDePasse")->text));
}

}  // namespace
