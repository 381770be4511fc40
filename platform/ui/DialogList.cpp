// Dialog: list boxes and combo boxes (entries, selection, searches).
#include "platform/ui/Dialog.h"

#include "platform/ui/DialogListRules.h"
#include "platform/ui/TextFold.h"

namespace plat::ui {

namespace {

bool isMultiSel(const Control& c) {
    // Combo boxes and list boxes without LBS_MULTIPLESEL or LBS_EXTENDEDSEL use only curSel; these
    // keep per-entry selected flags instead.
    return c.kind() == ControlKind::ListBox && (c.style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

}  // namespace

int Dialog::addString(int id, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "addString");
    // In a sorted control the entry goes to the position sortedPosition finds; otherwise -1 makes
    // insertString append it.
    int pos = detail::isSorted(c) ? detail::sortedPosition(c.entries, text) : static_cast<int>(c.entries.size());
    return insertString(id, detail::isSorted(c) ? pos : -1, text);
}

int Dialog::insertString(int id, int index, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "insertString");
    int count = static_cast<int>(c.entries.size());
    // Accepted indexes are -1 to count inclusive; any other index returns LB_ERR and changes
    // nothing.
    if (index < -1 || index > count) return LB_ERR;
    if (index == -1) index = count;
    c.entries.insert(c.entries.begin() + index, ListEntry{text, 0, false});
    // Keeps the selection on the same entry: with curSel 2, an insert at 1 moves it to 3. No
    // selection (-1) is never shifted, since index is never negative here.
    if (c.curSel >= index) ++c.curSel;
    changed(id, Change::Items);
    return index;
}

int Dialog::deleteString(int id, int index) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "deleteString");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return LB_ERR;
    c.entries.erase(c.entries.begin() + index);
    // Deleting the selected entry clears the selection, and a selection after it moves down by
    // one. The return value is the number of entries left.
    if (c.curSel == index)
        c.curSel = -1;
    else if (c.curSel > index)
        --c.curSel;
    changed(id, Change::Items);
    return static_cast<int>(c.entries.size());
}

void Dialog::resetContent(int id) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "resetContent");
    c.entries.clear();
    c.curSel = -1;
    // An editable combo also loses its edit text, and no notification is sent.
    if (detail::isEditableCombo(c)) c.text.clear();
    changed(id, Change::Items);
}

int Dialog::getCount(int id) const {
    return static_cast<int>(ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "getCount").entries.size());
}

std::wstring Dialog::getItemText(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "getItemText");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return {};
    return c.entries[static_cast<std::size_t>(index)].text;
}

namespace {
int searchEntries(const std::vector<ListEntry>& entries, int startAfter, const std::wstring& text, bool exact) {
    int n = static_cast<int>(entries.size());
    if (n == 0) return LB_ERR;
    // The search starts just after startAfter and wraps around, so every entry is tried once. With
    // 5 entries and startAfter 3 the order is 4, 0, 1, 2, 3; an out-of-range start begins at 0.
    int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        const auto& t = entries[static_cast<std::size_t>(i)].text;
        if (exact ? detail::equalsNoCase(t, text) : detail::startsWithNoCase(t, text)) return i;
    }
    return LB_ERR;
}
}  // namespace

int Dialog::findString(int id, int startAfter, const std::wstring& text) const {
    return searchEntries(ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "findString").entries, startAfter,
                         text, false);
}

int Dialog::findStringExact(int id, int startAfter, const std::wstring& text) const {
    return searchEntries(ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "findStringExact").entries,
                         startAfter, text, true);
}

int Dialog::getCurSel(int id) const {
    // Tab controls keep their selection in the same curSel field, so they are accepted here as
    // well.
    const Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab}, "getCurSel");
    return c.curSel;
}

int Dialog::setCurSel(int id, int index) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "setCurSel");
    int n = static_cast<int>(c.entries.size());
    // An index past the end, or below -1, still clears the selection and reports it before
    // returning LB_ERR: with 3 entries, index 5 leaves curSel at -1.
    if (index < -1 || index >= n) {
        c.curSel = -1;
        changed(id, Change::Selection);
        return LB_ERR;
    }
    c.curSel = index;
    // In a multi-selection list, setting the current selection leaves that one entry as the only
    // selected one, and -1 deselects all.
    if (isMultiSel(c)) {
        for (auto& e : c.entries)
            e.selected = false;
        if (index >= 0) c.entries[static_cast<std::size_t>(index)].selected = true;
    }
    // The edit text of an editable combo follows the selection and is emptied when the selection
    // is cleared.
    if (detail::isEditableCombo(c))
        c.text = index >= 0 ? c.entries[static_cast<std::size_t>(index)].text : std::wstring{};
    changed(id, Change::Selection);
    return index;
}

int Dialog::selectString(int id, int startAfter, const std::wstring& prefix) {
    int i = findString(id, startAfter, prefix);
    // When no entry matches the prefix, the current selection is left as it was.
    if (i == LB_ERR) return LB_ERR;
    return setCurSel(id, i);
}

void Dialog::setItemData(int id, int index, std::intptr_t data) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "setItemData");
    // An index out of range is ignored without any notice.
    if (index >= 0 && index < static_cast<int>(c.entries.size()))
        c.entries[static_cast<std::size_t>(index)].data = data;
}

std::intptr_t Dialog::getItemData(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "getItemData");
    // An index out of range returns LB_ERR.
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return LB_ERR;
    return c.entries[static_cast<std::size_t>(index)].data;
}

bool Dialog::getSel(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox}, "getSel");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return false;
    return isMultiSel(c) ? c.entries[static_cast<std::size_t>(index)].selected : c.curSel == index;
}

// A single-selection list maps this to setCurSel; deselecting clears the selection only when
// `index` is the current one.
void Dialog::setSel(int id, int index, bool selected) {
    Control& c = ctlOf(id, {ControlKind::ListBox}, "setSel");
    if (!isMultiSel(c)) {
        if (selected)
            setCurSel(id, index);
        else if (c.curSel == index)
            setCurSel(id, -1);
        return;
    }
    // In a multi-selection list, -1 sets every entry and leaves curSel alone. A single index also
    // moves curSel there, and an index out of range still reports a Selection change.
    if (index == -1) {
        for (auto& e : c.entries)
            e.selected = selected;
    } else if (index >= 0 && index < static_cast<int>(c.entries.size())) {
        c.entries[static_cast<std::size_t>(index)].selected = selected;
        c.curSel = index;
    }
    changed(id, Change::Selection);
}

std::vector<int> Dialog::getSelItems(int id) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox}, "getSelItems");
    std::vector<int> out;
    // A single-selection list gives at most one index: the current selection.
    if (!isMultiSel(c)) {
        if (c.curSel >= 0) out.push_back(c.curSel);
        return out;
    }
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        if (c.entries[i].selected) out.push_back(static_cast<int>(i));
    return out;
}

int Dialog::getSelCount(int id) const {
    return static_cast<int>(getSelItems(id).size());
}

}  // namespace plat::ui
