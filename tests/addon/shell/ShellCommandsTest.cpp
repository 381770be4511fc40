// Commands the shell carries out itself: about box, index viewer, administration program.
#include "ShellFixture.h"

#include "addon/shell/KvDlgAbout.h"
#include "platform/codepage/CodePage.h"

#include <fstream>

using plat::ui::DialogAction;

namespace {
// Registry key holding the company values that the about box displays.
constexpr wchar_t kSociete[] = L"Software\\KV\\Societe";
}

using ShellCommandsTest = ShellFixture;

// Each value fills one control id. NumFax is too long for its buffer, so its control stays empty
// while the others show their text.
TEST_F(ShellCommandsTest, AboutBoxShowsTheCompanyValues) {
    SetValue(kSociete, L"Nom", L"Cartographie Ségur");
    SetValue(kSociete, L"Rue", L"12 rue des Écoles");
    SetValue(kSociete, L"Ville", L"Nîmes");
    SetValue(kSociete, L"NumTel", L"04 66 00 00 00");
    plat::Registry::current().deleteValue(kSociete, L"NumFax");
    // A value longer than its 1024-byte buffer cannot be read.
    SetValue(kSociete, L"NumFax", std::wstring(600, L'9'));

    KvDlgAbout dlg;
    ASSERT_TRUE(dlg.create(false));
    EXPECT_EQ(dlg.getText(1098), L"Cartographie Ségur");
    EXPECT_EQ(dlg.getText(1097), L"12 rue des Écoles");
    EXPECT_EQ(dlg.getText(1100), L"Nîmes");
    EXPECT_EQ(dlg.getText(1095), L"04 66 00 00 00");
    EXPECT_EQ(dlg.getText(1096), L"");
    dlg.destroyWindow();
}

TEST_F(ShellCommandsTest, AboutBoxWithoutCompanyKeyShowsEmptyTexts) {
    // Without the key, all five controls are empty. A value stored as a DWORD rather than a string
    // also reads as empty.
    plat::Registry::current().deleteKey(kSociete);
    KvDlgAbout dlg;
    ASSERT_TRUE(dlg.create(false));
    for (int id : {1095, 1096, 1097, 1098, 1100})
        EXPECT_EQ(dlg.getText(id), L"") << id;
    dlg.destroyWindow();
    plat::Registry::current().set(kSociete, L"Nom", plat::RegValue::dword(7));
    EXPECT_EQ(ReadSocieteValue(L"Nom"), L"");
}

// A click on dialog 195 closes it, and the command returns 1.
TEST_F(ShellCommandsTest, AboutBoxClosesOnAMouseRelease) {
    StartAddOn();
    user->queue(DialogAction::clickDialog().in(195));
    EXPECT_EQ(GeoConceptAdd(7, 1380), 1);
    EXPECT_FALSE(user->failure().has_value());
    EXPECT_TRUE(user->transcriptContains(L"dialog closed 195"));
}

// Command 1342 asks for a file through a txt filter and then makes exactly one ShellOpen request
// for the chosen path. The sink records that request.
TEST_F(ShellCommandsTest, IndexViewerOpensTheChosenFile) {
    StartAddOn();
    const auto file = TempPath("index.txt");
    std::ofstream(file) << "Rue de la Gare;12;B3\n";
    // The scripted answer is the wide form of the path, converted from UTF-8.
    user->answerFile(plat::fromUtf8(file.string()));
    EXPECT_EQ(GeoConceptAdd(7, 1342), 1);
    EXPECT_FALSE(user->failure().has_value());
    EXPECT_TRUE(user->transcriptContains(L"filter \"Fichier txt (*.txt)|*.txt|Tous (*.*)|*.*||\" name \"*.txt\""));
    const auto requests = processes->sink().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].action, plat::ProcessAction::ShellOpen);
    EXPECT_EQ(requests[0].requested, plat::fromUtf8(file.string()));
}

// Cancelling the file choice makes no process request.
TEST_F(ShellCommandsTest, IndexViewerCancelledOpensNothing) {
    StartAddOn();
    user->cancelFile();
    GeoConceptAdd(7, 1342);
    EXPECT_FALSE(user->failure().has_value());
    EXPECT_TRUE(processes->sink().requests().empty());
}

// The folder setting is joined to the program name with one backslash,
// whether or not it ends with one.
TEST_F(ShellCommandsTest, AdministrationProgramIsStartedFromItsDirectory) {
    StartAddOn();
    for (const wchar_t* folder : {L"D:\\Outils\\Admin", L"D:\\Outils\\Admin\\"}) {
        // Clearing the sink lets each case see only its own request.
        processes->sink().clear();
        SetValue(L"Software\\KV\\OrvalisV47\\Repertoires", L"Administration", folder);
        EXPECT_EQ(GeoConceptAdd(7, 1360), 1);
        const auto requests = processes->sink().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].action, plat::ProcessAction::Start);
        // Both spellings of the folder give a single backslash before fmtadm.exe.
        EXPECT_EQ(requests[0].requested, L"D:\\Outils\\Admin\\fmtadm.exe");
        EXPECT_TRUE(requests[0].args.empty());
    }
    // A successful start shows no message box at all.
    EXPECT_FALSE(user->transcriptContains(L"message box"));
}

// A missing setting starts nothing; a program that cannot be started is said.
TEST_F(ShellCommandsTest, AdministrationWithoutSettingOrProgramGivesAMessage) {
    // With no setting, the command shows one message and makes no request.
    StartAddOn();
    plat::Registry::current().deleteValue(L"Software\\KV\\OrvalisV47\\Repertoires", L"Administration");
    user->answerMessageBox(plat::ui::IDOK, L"Le répertoire du programme d'administration n'est pas défini");
    EXPECT_EQ(GeoConceptAdd(7, 1360), 1);
    EXPECT_TRUE(processes->sink().requests().empty());

    SetValue(L"Software\\KV\\OrvalisV47\\Repertoires", L"Administration", L"D:\\Outils");
    // The sink is told to fail the start, and the message then names the full program path.
    processes->sink().failWith("not found");
    user->answerMessageBox(plat::ui::IDOK,
                           L"Le programme d'administration n'a pu être lancé :\nD:\\Outils\\fmtadm.exe");
    EXPECT_EQ(GeoConceptAdd(7, 1360), 1);
    EXPECT_FALSE(user->failure().has_value());
    EXPECT_EQ(user->pending(), 0u);
}
