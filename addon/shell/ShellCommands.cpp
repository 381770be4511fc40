#include "addon/shell/ShellCommands.h"

#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/shell/KvDlgAbout.h"
#include "platform/paths/Paths.h"
#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"

void OpenIndexFile() {
    using namespace plat::ui;
    const auto path = openFileDialog(L"Fichier txt (*.txt)|*.txt|Tous (*.*)|*.*||", L"txt", L"*.txt",
                                     OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (path) plat::shellOpen(*path);
}

void StartAdministration() {
    // The folder setting may or may not end with "\": the paths layer joins
    // it to the program name with one separator. A missing setting or
    // program is said, not ignored.
    const auto program = plat::joinInFolder(GetProfileText(kSectionRepertoires, L"Administration"), L"fmtadm.exe");
    if (!program) {
        KvAppMessageBox(
            L"Le répertoire du programme d'administration n'est pas défini dans la base de registre "
            L"(Repertoires\\Administration).");
        return;
    }
    const plat::ProcessResult started = plat::startProgram(*program);
    if (!started.ok) KvAppMessageBox(L"Le programme d'administration n'a pu être lancé :\n" + *program);
}

void ShowAboutBox() {
    KvDlgAbout dlg;
    dlg.doModal();
}
