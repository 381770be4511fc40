#pragma once
// Display tabs of the active atlas (the page tab and the assembly-table tab)
// and the appearance files ".atla": commands 1322, 1323, 1325 and 1326.
#include "addon/print/AppearanceFile.h"

#include <xgo.h>

#include <string>
#include <vector>

// Onglets\Page and Onglets\TA with the atlas name for their %s.
std::wstring PageTabName(const std::wstring& atlasName);
std::wstring AssemblyTableTabName(const std::wstring& atlasName);

// Makes the tab named `tabName` current (tab number 0 when it does not exist,
// passed on unchanged).
void SelectNamedTab(XGOMAP map, const std::wstring& tabName);

// Both tabs of the active atlas exist afterwards (a missing one is created
// holding the current visibility); false when one cannot be made.
bool CreateTabs();
// Stores the current visibility into the tab and tells the user; 0 when the
// tab does not exist.
int SaveDisplay(const std::wstring& tabName);
int SaveTADisplay();   // 1323
bool NewDisplay();     // 1322
bool ExportDisplay();  // 1325
bool ImportDisplay();  // 1326

// Applies the style of a line of an appearance file to its subtype (view 1)
// and every object of it.
bool ApplyAppearanceRecord(const AppearanceRecord& record);

// The records of the map's line and surface subtypes, types and subtypes in
// host order, styles of the current view.
std::vector<AppearanceRecord> ReadAppearance(XGOMAP map);

// Enumeration callback: applies the style whose handle is at address `data`.
extern "C" int EnumAppliqueApparence(XGOOBJECT* object, long data);

// Command entry points.
void SaveTADisplayCommand();
void NewDisplayCommand();
void ExportDisplayCommand();
void ImportDisplayCommand();
