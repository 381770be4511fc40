/*
 * Gives UI tests one dialog template that covers each control kind, plus a Dialog subclass that
 * logs each command and notification into events and then passes it to an optional callback the
 * test supplies. The four callbacks are public std::function fields, and an empty one keeps the
 * default behaviour. init only has an effect if it is set before onInitDialog runs. Commands are
 * named by the kind of the sending control, and an unknown id or code falls back to its decimal
 * number. Tests read the log afterwards with saw and count.
 */
#pragma once
// A dialog holding one control of every kind; it records every notification
// it receives as a short text ("cmd 1100 EN_CHANGE", "notify 1047 LVN_ENDLABELEDIT").
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"

namespace uitest {

using namespace plat::ui;

// Each id is distinct, so the number in a log entry identifies exactly one control; tests use the
// same constants to look up controls and to build the strings they expect.
enum : int {
    kEdit = 1100,
    kNumber = 1101,
    kReadOnly = 1102,
    kRadioA = 1110,
    kRadioB = 1111,
    kRadioC = 1112,
    kCheck = 1120,
    kList = 1130,
    kListQuiet = 1131,
    kMulti = 1132,
    kCombo = 1140,
    kComboEdit = 1141,
    kListView = 1150,
    kTree = 1160,
    kTab = 1170,
    kDate = 1180,
    kSpinEdit = 1190,
    kSpin = 1191,
    kPicture = 1200,
    kStillPicture = 1201,
    kButton = 1210,
};

// Each ctl:: call describes one control, and any extra argument after the rectangle adds style
// bits. For example, kMulti asks for LBS_NOTIFY | LBS_EXTENDEDSEL explicitly, while kListQuiet
// passes LBS_SORT alone and kComboEdit is a CBS_DROPDOWN combo with an edit part.
inline DialogTemplate allKindsTemplate(int id = 500) {
    DialogTemplate t;
    t.id = id;
    t.caption = L"Essai";
    t.cx = 300;
    t.cy = 200;
    t.controls = {
        ctl::edit(kEdit, {5, 5, 60, 12}),
        ctl::edit(kNumber, {5, 20, 60, 12}, ES_NUMBER | WS_TABSTOP),
        ctl::edit(kReadOnly, {5, 35, 60, 12}, ES_READONLY, L"fixe"),
        ctl::radio(kRadioA, L"A", {5, 50, 30, 10}, true),
        ctl::radio(kRadioB, L"B", {40, 50, 30, 10}, false),
        ctl::radio(kRadioC, L"C", {75, 50, 30, 10}, true),  // a group of its own
        ctl::check(kCheck, L"Case", {5, 65, 60, 10}),
        ctl::listBox(kList, {5, 80, 60, 40}),
        ctl::listBox(kListQuiet, {70, 80, 60, 40}, LBS_SORT),
        ctl::listBox(kMulti, {135, 80, 60, 40}, LBS_NOTIFY | LBS_EXTENDEDSEL),
        ctl::combo(kCombo, {5, 125, 60, 60}),
        ctl::combo(kComboEdit, {70, 125, 60, 60}, CBS_DROPDOWN),
        ctl::listView(kListView, {5, 140, 120, 50}, LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS),
        ctl::treeView(kTree, {130, 140, 80, 50}),
        ctl::tab(kTab, {215, 5, 80, 20}, {L"Page", L"Légende"}),
        ctl::datePicker(kDate, {215, 30, 80, 12}),
        ctl::edit(kSpinEdit, {215, 45, 40, 12}, ES_NUMBER),
        ctl::spin(kSpin, {255, 45, 10, 12}),
        ctl::picture(kPicture, 208, {215, 60, 40, 40}, true),
        ctl::picture(kStillPicture, 209, {260, 60, 40, 40}, false),
        ctl::button(kButton, L"Calculer", {215, 105, 50, 14}),
        ctl::defButton(IDOK, L"Valider", {215, 170, 40, 14}),
        ctl::button(IDCANCEL, L"Annuler", {258, 170, 40, 14}),
    };
    return t;
}

// Every handler logs first and delegates second, so an event appears in events even when a
// callback handles it.
class RecordingDialog : public Dialog {
public:
    explicit RecordingDialog(DialogTemplate t = allKindsTemplate()) : Dialog(std::move(t)) {}

    // Entries are appended in arrival order and the class never clears them; each has the form
    // "cmd <id> <name>" or "notify <id> <name>".
    std::vector<std::string> events;
    std::function<void(RecordingDialog&)> init;
    // Returning true marks the command as handled, and Dialog::onCommand is then skipped for it;
    // returning false, or having no callback, lets the base class act.
    std::function<bool(RecordingDialog&, int, int)> command;
    // The callback's result becomes onNotify's return value; with no callback the result is 0.
    std::function<std::intptr_t(RecordingDialog&, int, int, NotifyInfo&)> notify;
    std::function<void(DataExchange&)> exchange;

    bool onInitDialog() override {
        // The base runs first so its setup is complete before init touches the controls; the
        // result is true whatever the base returned.
        Dialog::onInitDialog();
        if (init) init(*this);
        return true;
    }
    bool onCommand(int id, int code) override {
        events.push_back("cmd " + std::to_string(id) + " " + commandName(id, code));
        if (command && command(*this, id, code)) return true;
        return Dialog::onCommand(id, code);
    }
    std::intptr_t onNotify(int id, int code, NotifyInfo& info) override {
        events.push_back("notify " + std::to_string(id) + " " + notifyName(code));
        // Dialog::onNotify is never called here, so a notification's result comes only from the
        // callback or the 0 default.
        return notify ? notify(*this, id, code, info) : 0;
    }
    void doDataExchange(DataExchange& dx) override {
        // This replaces the base doDataExchange entirely; with no exchange callback no field is
        // exchanged at all.
        if (exchange) exchange(dx);
    }

    // Matches whole strings exactly, e.g. "cmd 1100 EN_CHANGE" does not match "cmd 1100 EN_UPDATE"
    // or a prefix of it.
    bool saw(const std::string& e) const {
        for (const auto& x : events)
            if (x == e) return true;
        return false;
    }
    // Counts exact matches, so typing two characters into kEdit would show up as count("cmd 1100
    // EN_CHANGE") == 2 if each sends one EN_CHANGE.
    int count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events)
            n += x == e;
        return n;
    }

private:
    // The control's kind selects the name table because the same numeric code can mean different
    // things on different control classes. An id the dialog has no control for gives only the
    // decimal code.
    std::string commandName(int id, int code) const {
        if (!hasControl(id)) return std::to_string(code);
        switch (control(id).kind()) {
            case ControlKind::Edit:
                return code == EN_CHANGE      ? "EN_CHANGE"
                       : code == EN_SETFOCUS  ? "EN_SETFOCUS"
                       : code == EN_KILLFOCUS ? "EN_KILLFOCUS"
                       : code == EN_UPDATE    ? "EN_UPDATE"
                                              : std::to_string(code);
            case ControlKind::ListBox:
                return code == LBN_SELCHANGE   ? "LBN_SELCHANGE"
                       : code == LBN_DBLCLK    ? "LBN_DBLCLK"
                       : code == LBN_SETFOCUS  ? "LBN_SETFOCUS"
                       : code == LBN_KILLFOCUS ? "LBN_KILLFOCUS"
                                               : std::to_string(code);
            case ControlKind::ComboBox:
                return code == CBN_SELCHANGE    ? "CBN_SELCHANGE"
                       : code == CBN_EDITCHANGE ? "CBN_EDITCHANGE"
                       : code == CBN_SETFOCUS   ? "CBN_SETFOCUS"
                       : code == CBN_KILLFOCUS  ? "CBN_KILLFOCUS"
                       : code == CBN_SELENDOK   ? "CBN_SELENDOK"
                                                : std::to_string(code);
            case ControlKind::Picture:
            case ControlKind::Static:
                return code == STN_CLICKED ? "STN_CLICKED" : std::to_string(code);
            default:
                // This branch covers buttons, check boxes, radios and every other kind not listed,
                // naming only BN_CLICKED.
                return code == BN_CLICKED ? "BN_CLICKED" : std::to_string(code);
        }
    }
    // No control kind is needed here because the case labels must all differ (duplicates would not
    // compile), so each code maps to one name.
    static std::string notifyName(int code) {
        switch (code) {
            case NM_CLICK:
                return "NM_CLICK";
            case NM_DBLCLK:
                return "NM_DBLCLK";
            case NM_SETFOCUS:
                return "NM_SETFOCUS";
            case NM_KILLFOCUS:
                return "NM_KILLFOCUS";
            case LVN_ITEMCHANGED:
                return "LVN_ITEMCHANGED";
            case LVN_BEGINLABELEDIT:
                return "LVN_BEGINLABELEDIT";
            case LVN_ENDLABELEDIT:
                return "LVN_ENDLABELEDIT";
            case TVN_SELCHANGING:
                return "TVN_SELCHANGING";
            case TVN_SELCHANGED:
                return "TVN_SELCHANGED";
            case TVN_ITEMEXPANDING:
                return "TVN_ITEMEXPANDING";
            case TVN_ITEMEXPANDED:
                return "TVN_ITEMEXPANDED";
            case TCN_SELCHANGING:
                return "TCN_SELCHANGING";
            case TCN_SELCHANGE:
                return "TCN_SELCHANGE";
            case DTN_DATETIMECHANGE:
                return "DTN_DATETIMECHANGE";
            case UDN_DELTAPOS:
                return "UDN_DELTAPOS";
            default:
                return std::to_string(code);
        }
    }
};

}  // namespace uitest
