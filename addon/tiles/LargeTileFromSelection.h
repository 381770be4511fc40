#pragma once
// Command 1306: one large tile over the small tiles the user selected, with
// the number asked in dialog 185.
#include "platform/ui/Dialog.h"

#include <xgo.h>

#include <string>
#include <vector>

// Dialog 185: the number of the new large tile. Refuses a number the atlas
// already has, an empty one, one shorter than four characters and one that
// holds the list separator ";" (it would read as two pages in every list).
class AtlDlgNumGrdTuile : public plat::ui::Dialog {
public:
    AtlDlgNumGrdTuile();

    std::wstring m_numero;
    // Every page number of the atlas, small tiles first, then large tiles.
    std::vector<std::wstring> m_numeros;
    bool m_confirmed = false;

    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
};

// Handler of command 1306.
void CreateLargeTileFromSelection();

// Selection callbacks of the command, on the active atlas of the current map.
// EnumSelectionIsOk: 1 for a small tile of the atlas (its type and its
// subtype); otherwise clears the "only small tiles" flag and stops.
// EnumSelectionMinMax: widens the selection's row and column range.
// EnumSelectionSetVisibilite: data 0 hides the small tile with its bands and
// cells and marks it "Invisible", data 1 shows them and marks it "Visible".
extern "C" int EnumSelectionIsOk(XGOOBJECT* object, long data);
extern "C" int EnumSelectionMinMax(XGOOBJECT* object, long data);
extern "C" int EnumSelectionSetVisibilite(XGOOBJECT* object, long data);
