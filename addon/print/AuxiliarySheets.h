#pragma once
// The legend, the instructions for use and the assembly table of the active
// atlas, printed from the layouts chosen for them (commands 1352, 1353, 1354).
#include "addon/print/MepKind.h"

// Prints the layout of `kind` as it stands; false when nothing was printed.
bool PrintAuxiliarySheet(MepKind kind);
// Prints the assembly table: its map block centred on the pages' extent and
// scaled to hold it. In a PDF print run each page drawn on it links to the
// sheet bookmarked "Page <number>".
bool PrintAssemblyTable();

// Command entry points.
void PrintLegendCommand();
void PrintInstructionsCommand();
void PrintAssemblyTableCommand();
