// Dialog: tab controls.
#include "platform/ui/Dialog.h"

namespace plat::ui {

// An out-of-range index appends. While curSel is negative, any insertion makes tab 0 current.
// Otherwise, an insertion at or before the current tab raises curSel by one so the same tab stays
// selected.
int Dialog::tabInsertItem(int id, int index, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::Tab}, "tabInsertItem");
    int n = static_cast<int>(c.entries.size());
    if (index < 0 || index > n) index = n;
    c.entries.insert(c.entries.begin() + index, ListEntry{text, 0, false});
    if (c.curSel < 0)
        c.curSel = 0;
    else if (c.curSel >= index && n > 0)
        ++c.curSel;
    changed(id, Change::Items);
    return index;
}

int Dialog::tabCount(int id) const {
    return static_cast<int>(ctlOf(id, {ControlKind::Tab}, "tabCount").entries.size());
}

std::wstring Dialog::tabGetItemText(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::Tab}, "tabGetItemText");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return {};
    return c.entries[static_cast<std::size_t>(index)].text;
}

int Dialog::tabGetCurSel(int id) const {
    return ctlOf(id, {ControlKind::Tab}, "tabGetCurSel").curSel;
}

int Dialog::tabSetCurSel(int id, int index) {
    Control& c = ctlOf(id, {ControlKind::Tab}, "tabSetCurSel");
    // An out-of-range index returns -1 and leaves the selection alone. On success it returns the
    // previous selection; no notification is sent from here.
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return -1;
    int previous = c.curSel;
    c.curSel = index;
    changed(id, Change::Selection);
    return previous;
}

}  // namespace plat::ui
