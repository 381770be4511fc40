#include "addon/shell/ShellCommands.h"

#include "addon/shell/KvDlgAbout.h"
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
    // A failure to start is not reported.
    const std::wstring program = GetDirectorySetting(L"Administration") + L"\\" + L"fmtadm.exe";
    plat::startProgram(program);
}

void ShowAboutBox() {
    KvDlgAbout dlg;
    dlg.doModal();
}
