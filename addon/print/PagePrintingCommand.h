#pragma once
// Command 1351: the page printing dialog and the walks over the chosen pages
// of the active atlas (all, selected, intersecting the selection, a typed
// page list); every page is printed by PagePrint.h.
#include "platform/ui/Dialog.h"

#include <xgo.h>

#include <string>

class AtlDlgPrintPage : public plat::ui::Dialog {
public:
    AtlDlgPrintPage();
    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    void onOK() override;

    // -1 before the dialog shows, 0 all pages, 1 selected pages, 2 the page
    // list, 3 pages intersecting the selection.
    int mode = -1;
};

// Command 1351.
void PrintPagesCommand();

void PrintAllPages();
void PrintSelectedPages();
void PrintIntersectingPages();
// Prints the pages of a page list; true when at least one page was found,
// otherwise "Aucune tuile n'a pu être imprimée." is shown.
bool PrintPageList(const std::wstring& text);
// Prints the pages of one range item; answers how many were found. A refused
// range or a page failure is reported and counts 0.
int PrintPageRange(const std::wstring& item);

extern "C" int EnumObjetDPourImprimer(XGOOBJECT* object, long data);
extern "C" int EnumObjetGDPourImprimer(XGOOBJECT* object, long data);
// Prints a selected page of the active atlas (type and subtype both
// compared); other objects are ignored.
extern "C" int EnumObjetSelectionPourImprimer(XGOOBJECT* object, long data);
