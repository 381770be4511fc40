#pragma once
// Entry points of the layout, printing and display commands, called by the
// command dispatcher of the shell.
#include <string>

bool NewDisplay();                                           // 1322
int SaveTADisplay();                                         // 1323
bool ExportDisplay();                                        // 1325
bool ImportDisplay();                                        // 1326
void RunLayoutTemplateDialog(const std::wstring& kindText);  // 1331-1334: AtlDlgCreateMEP, modal
void RunPrintPageDialog();                                   // 1351: AtlDlgPrintPage, modal
bool PrintAuxiliarySheet(const std::wstring& kindText);      // 1352, 1353
bool PrintAssemblyTable();                                   // 1354
