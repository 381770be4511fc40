// Dialog: list views (columns, items, selection, label editing).
#include "platform/ui/Dialog.h"

#include <algorithm>

namespace plat::ui {

// Any out-of-range column, including a negative one, appends at the end. The return value is where
// the column really went: with 3 columns, a request for column 7 returns 3.
int Dialog::lvInsertColumn(int id, int column, const std::wstring& text, int format, int width) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvInsertColumn");
    int n = static_cast<int>(c.columns.size());
    if (column < 0 || column > n) column = n;
    c.columns.insert(c.columns.begin() + column, ListViewColumn{text, format, width});
    changed(id, Change::Items);
    return column;
}

int Dialog::lvColumnCount(int id) const {
    return static_cast<int>(ctlOf(id, {ControlKind::ListView}, "lvColumnCount").columns.size());
}

// Clamps the index the same way as columns. The new row holds only its label, as sub-item 0. If
// the row being edited is at or after the insertion point, editingRow moves up by one so it keeps
// naming the same row. An editingRow of -1 (no edit) is never shifted, because -1 is below every
// valid index.
int Dialog::lvInsertItem(int id, int index, const std::wstring& label) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvInsertItem");
    int n = static_cast<int>(c.rows.size());
    if (index < 0 || index > n) index = n;
    ListViewItem item;
    item.texts.push_back(label);
    c.rows.insert(c.rows.begin() + index, std::move(item));
    if (c.editingRow >= index) ++c.editingRow;
    changed(id, Change::Items);
    return index;
}

// Writing past the row's stored texts grows the row with empty strings. Setting sub-item 3 on a
// row holding only its label gives 4 texts, with entries 1 and 2 empty. A bad row or a negative
// sub-item returns false and changes nothing.
bool Dialog::lvSetItemText(int id, int item, int subItem, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvSetItemText");
    if (item < 0 || item >= static_cast<int>(c.rows.size()) || subItem < 0) return false;
    auto& texts = c.rows[static_cast<std::size_t>(item)].texts;
    if (static_cast<int>(texts.size()) <= subItem) texts.resize(static_cast<std::size_t>(subItem) + 1);
    texts[static_cast<std::size_t>(subItem)] = text;
    changed(id, Change::Items);
    return true;
}

// A missing row and a sub-item that was never stored both read as empty text, so an empty cell
// looks the same as an absent one.
std::wstring Dialog::lvGetItemText(int id, int item, int subItem) const {
    const Control& c = ctlOf(id, {ControlKind::ListView}, "lvGetItemText");
    if (item < 0 || item >= static_cast<int>(c.rows.size()) || subItem < 0) return {};
    const auto& texts = c.rows[static_cast<std::size_t>(item)].texts;
    return subItem < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(subItem)] : std::wstring{};
}

bool Dialog::lvDeleteItem(int id, int item) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvDeleteItem");
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return false;
    c.rows.erase(c.rows.begin() + item);
    // Deleting the row under edit ends the edit. Deleting an earlier row moves the edited index
    // down by one so it stays on the same row.
    if (c.editingRow == item)
        c.editingRow = -1;
    else if (c.editingRow > item)
        --c.editingRow;
    changed(id, Change::Items);
    return true;
}

void Dialog::lvDeleteAllItems(int id) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvDeleteAllItems");
    c.rows.clear();
    c.editingRow = -1;
    changed(id, Change::Items);
}

int Dialog::lvItemCount(int id) const {
    return static_cast<int>(ctlOf(id, {ControlKind::ListView}, "lvItemCount").rows.size());
}

void Dialog::lvSetItemData(int id, int item, std::intptr_t data) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvSetItemData");
    // An out-of-range item is ignored without any report, and no change is signalled even for a
    // valid item.
    if (item >= 0 && item < static_cast<int>(c.rows.size())) c.rows[static_cast<std::size_t>(item)].data = data;
}

std::intptr_t Dialog::lvGetItemData(int id, int item) const {
    const Control& c = ctlOf(id, {ControlKind::ListView}, "lvGetItemData");
    // An out-of-range item reads as 0.
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return 0;
    return c.rows[static_cast<std::size_t>(item)].data;
}

int Dialog::lvGetNextSelected(int id, int after) const {
    const Control& c = ctlOf(id, {ControlKind::ListView}, "lvGetNextSelected");
    // The scan starts at the row after `after`. Passing -1 (or anything lower) starts at row 0, so
    // calling repeatedly with the previous result, beginning with -1, visits every selected row
    // and then returns -1.
    for (int i = std::max(0, after + 1); i < static_cast<int>(c.rows.size()); ++i)
        if (c.rows[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

void Dialog::lvSetSelected(int id, int item, bool selected) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvSetSelected");
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return;
    std::vector<int> changedRows;
    // Under LVS_SINGLESEL, selecting a row first clears every other selected row. Each row that
    // really flips is recorded in changedRows.
    if (selected && (c.style() & LVS_SINGLESEL)) {
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            if (c.rows[i].selected && static_cast<int>(i) != item) {
                c.rows[i].selected = false;
                changedRows.push_back(static_cast<int>(i));
            }
    }
    if (c.rows[static_cast<std::size_t>(item)].selected != selected) {
        c.rows[static_cast<std::size_t>(item)].selected = selected;
        changedRows.push_back(item);
    }
    // If nothing flipped, nothing is signalled: re-selecting a row that is already selected is
    // silent.
    if (changedRows.empty()) return;
    changed(id, Change::Selection);
    // Before creation the state still changes but no LVN_ITEMCHANGED is sent. After creation, one
    // notification goes out per flipped row, with the cleared rows first and the target row last.
    if (!m_created) return;
    for (int row : changedRows) {
        NotifyInfo info;
        info.code = LVN_ITEMCHANGED;
        info.item = row;
        dispatchNotify(id, info);
    }
}

bool Dialog::lvEditLabel(int id, int item) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvEditLabel");
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return false;
    // The handler receives the row's label through LVN_BEGINLABELEDIT, and any nonzero answer
    // refuses the edit.
    NotifyInfo info;
    info.code = LVN_BEGINLABELEDIT;
    info.item = item;
    info.text = lvGetItemText(id, item, 0);
    if (dispatchNotify(id, info) != 0) return false;
    Control& again = ctl(id);  // the handler may have changed the rows
    // The index is checked again against the fresh control before editingRow is set. Focus then
    // moves to the list view if it is elsewhere.
    if (item >= static_cast<int>(again.rows.size())) return false;
    again.editingRow = item;
    if (m_focus != id) moveFocus(id);
    changed(id, Change::State);
    return true;
}

int Dialog::lvEditingItem(int id) const {
    return ctlOf(id, {ControlKind::ListView}, "lvEditingItem").editingRow;
}

}  // namespace plat::ui
