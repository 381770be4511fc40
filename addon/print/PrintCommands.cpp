// Layout, printing and display commands not written yet: each does nothing.
#include "addon/print/PrintCommands.h"

bool NewDisplay() {
    return true;
}
int SaveTADisplay() {
    return 0;
}
bool ExportDisplay() {
    return true;
}
bool ImportDisplay() {
    return true;
}
void RunLayoutTemplateDialog(const std::wstring&) {}
void RunPrintPageDialog() {}
bool PrintAuxiliarySheet(const std::wstring&) {
    return true;
}
bool PrintAssemblyTable() {
    return true;
}
