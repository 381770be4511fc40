#pragma once
// Entry points of the tile management commands, called by the command
// dispatcher of the shell.
#include <string>

void RunStandaloneGridDialog();                                 // 200: CDialogNewCarroyage, modal
void CreateLargeTileFromSelection();                            // 1306
int RunConcatBatchDialog();                                     // 1307: CDlgConcatBatch, answers the ratio (0 = none)
void ConcatenateAtlasTiles(int ratio);                          // 1307
bool DestroySomeAtlasPages();                                   // 1308
bool DestroyAtlasSelectedPages(const std::wstring& atlasName);  // 1309, empty = active atlas
void RenumTuile();                                              // 1315
bool ExportAtlasPages();                                        // 1316
bool ImportAtlasPages();                                        // 1317
bool UpdateAtlasRenvois(const std::wstring& atlasName);         // 1319, empty = active atlas
