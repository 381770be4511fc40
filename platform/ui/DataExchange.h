#pragma once
// Dialog data exchange: moves values between a dialog's members and its
// controls (doDataExchange), with range checks when saving. A refused value
// shows the standard message box, puts the focus back on the control and
// makes updateData return false.
#include <string>

#include "platform/PlatformApi.h"

namespace plat::ui {

class Dialog;

class PLAT_API DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : m_dialog(dialog), m_save(saveAndValidate) {}

    Dialog& dialog() const { return m_dialog; }
    bool saving() const { return m_save; }  // true: controls -> members
    int lastControl() const { return m_lastControl; }
    void prepareControl(int id) { m_lastControl = id; }
    // Shows nothing: puts the focus on the last prepared control and stops
    // the exchange (throws; updateData catches it).
    [[noreturn]] void fail();

private:
    Dialog& m_dialog;
    bool m_save;
    int m_lastControl = 0;
};

PLAT_API void ddxText(DataExchange& dx, int id, std::wstring& value);
// Integer edits: a text that is not an integer is refused ("Entrez un entier.").
PLAT_API void ddxInt(DataExchange& dx, int id, int& value);
PLAT_API void ddxInt(DataExchange& dx, int id, long& value);
PLAT_API void ddxDouble(DataExchange& dx, int id, double& value);
// Check box state (BST_*).
PLAT_API void ddxCheck(DataExchange& dx, int id, int& value);
// Radio group starting at `firstId`: index of the checked button, -1 when none.
PLAT_API void ddxRadio(DataExchange& dx, int firstId, int& value);
PLAT_API void ddxCBIndex(DataExchange& dx, int id, int& index);
// Loading selects the first entry starting with the value (editable combo:
// sets the text when none does); saving reads the selected entry or the text.
PLAT_API void ddxCBString(DataExchange& dx, int id, std::wstring& value);
PLAT_API void ddxLBIndex(DataExchange& dx, int id, int& index);
PLAT_API void ddxLBString(DataExchange& dx, int id, std::wstring& value);

// Range checks, active only when saving; they refer to the last exchanged control.
PLAT_API void ddvMinMax(DataExchange& dx, int value, int minValue, int maxValue);
PLAT_API void ddvMinMax(DataExchange& dx, long value, long minValue, long maxValue);
PLAT_API void ddvMinMax(DataExchange& dx, double value, double minValue, double maxValue);
PLAT_API void ddvMaxChars(DataExchange& dx, const std::wstring& value, int maxChars);

}  // namespace plat::ui
