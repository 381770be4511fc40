#include "addon/shell/ShellCommands.h"

#include "addon/shell/KvDlgAbout.h"
#include "addon/shell/KvExcept.h"
#include "addon/shell/Settings.h"
#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"

void OpenIndexFile() {
    using namespace plat::ui;
    const auto path = openFileDialog(L"Fichier txt (*.txt)|*.txt|Tous (*.*)|*.*||", L"txt", L"*.txt",
                                     OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    if (path) plat::shellOpen(*path);
}

void StartAdministration() {
    // The folder setting may or may not end with "\": one separator joins it
    // to the program name. A missing setting or program is said, not ignored.
    std::wstring folder = GetProfileText(kSectionRepertoires, L"Administration");
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    if (folder.empty()) {
        KvAppMessageBox(
            L"Le répertoire du programme d'administration n'est pas défini dans la base de registre "
            L"(Repertoires\\Administration).");
        return;
    }
    const std::wstring program = folder + L"\\fmtadm.exe";
    const plat::ProcessResult started = plat::startProgram(program);
    if (!started.ok) KvAppMessageBox(L"Le programme d'administration n'a pu être lancé :\n" + program);
}

void ShowAboutBox() {
    KvDlgAbout dlg;
    dlg.doModal();
}
