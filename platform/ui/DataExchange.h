#pragma once
// Dialog data exchange: moves values between a dialog's members and its
// controls (doDataExchange), with range checks when saving. A refused value
// shows the standard message box, puts the focus back on the control and
// makes updateData return false.
#include <string>

namespace plat::ui {

class Dialog;

class DataExchange {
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

void ddxText(DataExchange& dx, int id, std::wstring& value);
// Integer edits: a text that is not an integer is refused ("Entrez un entier.").
void ddxInt(DataExchange& dx, int id, int& value);
void ddxInt(DataExchange& dx, int id, long& value);
void ddxDouble(DataExchange& dx, int id, double& value);
// Check box state (BST_*).
void ddxCheck(DataExchange& dx, int id, int& value);
// Radio group starting at `firstId`: index of the checked button, -1 when none.
void ddxRadio(DataExchange& dx, int firstId, int& value);
void ddxCBIndex(DataExchange& dx, int id, int& index);
// Loading selects the first entry starting with the value (editable combo:
// sets the text when none does); saving reads the selected entry or the text.
void ddxCBString(DataExchange& dx, int id, std::wstring& value);
void ddxLBIndex(DataExchange& dx, int id, int& index);
void ddxLBString(DataExchange& dx, int id, std::wstring& value);

// Range checks, active only when saving; they refer to the last exchanged control.
void ddvMinMax(DataExchange& dx, int value, int minValue, int maxValue);
void ddvMinMax(DataExchange& dx, long value, long minValue, long maxValue);
void ddvMinMax(DataExchange& dx, double value, double minValue, double maxValue);
void ddvMaxChars(DataExchange& dx, const std::wstring& value, int maxChars);

}  // namespace plat::ui
