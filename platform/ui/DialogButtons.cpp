// Dialog: push buttons, check boxes, radio buttons and their groups, icons.
#include "platform/ui/Dialog.h"

namespace plat::ui {

// Stores the state exactly as given and reports only a Change::State to the observer; no
// BN_CLICKED is sent and other radios of the group are left as they are.
void Dialog::checkDlgButton(int id, int state) {
    Control& c = ctlOf(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "checkDlgButton");
    c.check = state;
    changed(id, Change::State);
}

int Dialog::isDlgButtonChecked(int id) const {
    return ctlOf(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "isDlgButtonChecked").check;
}

// Goes by numeric id range, not by template order or WS_GROUP, and sets check boxes in the range
// as well as radios. Only controls whose state really changes are reported, and an `id` outside
// the range unchecks them all.
void Dialog::checkRadioButton(int firstId, int lastId, int id) {
    for (auto& c : m_controls) {
        if (c.id() < firstId || c.id() > lastId) continue;
        if (c.kind() != ControlKind::RadioButton && c.kind() != ControlKind::CheckBox) continue;
        int want = c.id() == id ? BST_CHECKED : BST_UNCHECKED;
        if (c.check != want) {
            c.check = want;
            changed(c.id(), Change::State);
        }
    }
}

// Tries every id from first to last and returns the lowest checked radio. An index not below the
// control count means the dialog has no such id, and check boxes are ignored here.
int Dialog::getCheckedRadioButton(int firstId, int lastId) const {
    for (int id = firstId; id <= lastId; ++id) {
        std::size_t i = indexOf(id);
        if (i < m_controls.size() && m_controls[i].kind() == ControlKind::RadioButton &&
            m_controls[i].check == BST_CHECKED)
            return id;
    }
    return 0;
}

void Dialog::setIcon(int id, int iconId) {
    ctl(id).imageId = iconId;
    changed(id, Change::State);
}

// The group runs back to the nearest control with WS_GROUP (or the first control) and forward up
// to the next one. For example, with radios A (WS_GROUP), B, C and then D (WS_GROUP), the group of
// B is {A, B, C}. An unknown id gives an empty group.
std::vector<int> Dialog::radioGroupOf(int id) const {
    std::size_t i = indexOf(id);
    std::vector<int> group;
    if (i >= m_controls.size()) return group;
    std::size_t start = i;
    while (start > 0 && !(m_controls[start].style() & WS_GROUP))
        --start;
    for (std::size_t k = start; k < m_controls.size(); ++k) {
        if (k > start && (m_controls[k].style() & WS_GROUP)) break;
        if (m_controls[k].kind() == ControlKind::RadioButton) group.push_back(m_controls[k].id());
    }
    return group;
}

// Only auto radios of the group are unchecked; plain BS_RADIOBUTTON siblings keep their state. The
// clicked control is always checked and reported, even if it was checked already.
void Dialog::radioGroupClicked(Control& c) {
    for (int other : radioGroupOf(c.id())) {
        Control& o = ctl(other);
        bool autoRadio = (o.style() & BS_TYPEMASK) != BS_RADIOBUTTON;
        if (other == c.id()) continue;
        if (autoRadio && o.check != BST_UNCHECKED) {
            o.check = BST_UNCHECKED;
            changed(other, Change::State);
        }
    }
    c.check = BST_CHECKED;
    changed(c.id(), Change::State);
}

}  // namespace plat::ui
