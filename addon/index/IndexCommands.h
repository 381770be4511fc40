#pragma once
// Entry point of the index creation command, called by the command
// dispatcher of the shell.

void RunIndexWizard();  // 1341: CIdxDlgCreate, modal
