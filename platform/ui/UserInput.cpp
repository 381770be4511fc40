/*
 * Carries out each user action on a Dialog's control model. It first checks that a user could
 * reach the target, through reach or requireWindow. It then changes the model through mutable
 * access such as ctl, treeExpand or lvSetSelected, and fires that action's notifications in a
 * fixed order. Larger actions are built from smaller ones: setCheck clicks, selectText finds an
 * index and calls selectIndex, editLabel selects its row first, and selectIndex on a tab defers to
 * chooseTab. Refusals are thrown as UiError, with messages naming the control and dialog by id.
 */
#include "platform/ui/UserInput.h"

#include <algorithm>
#include <cwctype>

#include "platform/ui/Dialog.h"
#include "platform/ui/TextFold.h"

namespace plat::ui {

namespace {

std::wstring num(long long v) {
    return std::to_wstring(v);
}

std::wstring who(const Dialog& d, int id) {
    return L"control " + num(id) + L" of dialog " + num(d.templateId());
}

void requireWindow(const Dialog& d) {
    if (!d.isCreated()) throw UiError(L"dialog " + num(d.templateId()) + L" is not open");
    if (!d.isWindowVisible()) throw UiError(L"dialog " + num(d.templateId()) + L" is hidden");
    if (!d.isWindowEnabled()) throw UiError(L"dialog " + num(d.templateId()) + L" is disabled");
}

// The control a user can reach: it exists, is shown and enabled.
const Control& reach(const Dialog& d, int id) {
    // The window checks come first, so a hidden or disabled dialog is reported before any of its
    // controls.
    requireWindow(d);
    if (!d.hasControl(id)) throw UiError(L"dialog " + num(d.templateId()) + L" has no control " + num(id));
    const Control& c = d.control(id);
    if (!c.visible) throw UiError(who(d, id) + L" is hidden");
    if (!c.enabled) throw UiError(who(d, id) + L" is disabled");
    return c;
}

// Statics, group boxes and pictures never take the focus; every other kind does.
bool focusable(ControlKind k) {
    return k != ControlKind::Static && k != ControlKind::GroupBox && k != ControlKind::Picture;
}

// moveFocus is called only when the focus is elsewhere, so acting again on the focused control
// leaves the focus alone.
void takeFocus(Dialog& d, const Control& c) {
    if (focusable(c.kind()) && d.getFocus() != c.id()) d.moveFocus(c.id());
}

[[noreturn]] void wrongKind(const Dialog& d, const Control& c, const wchar_t* action) {
    throw UiError(who(d, c.id()) + L" is a " + controlKindName(c.kind()) + L": cannot " + action);
}

// Either LBS_MULTIPLESEL or LBS_EXTENDEDSEL makes a list box multi-selection.
bool isMulti(const Control& c) {
    return (c.style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

// Valid indexes run from 0 to count - 1. For a 3-entry list, index 3 throws "has no entry #3 (3
// entries)".
void checkIndex(const Dialog& d, const Control& c, int index, int count) {
    if (index < 0 || index >= count)
        throw UiError(who(d, c.id()) + L" has no entry #" + num(index) + L" (" + num(count) + L" entries)");
}

// Quotes at most the first 20 texts, comma-separated, and adds ", ..." when there are more. {"a",
// "b"} gives "a", "b" and an empty list gives none.
std::wstring listEntries(const std::vector<std::wstring>& texts) {
    std::wstring out;
    for (std::size_t i = 0; i < texts.size() && i < 20; ++i)
        out += (i ? L", \"" : L"\"") + texts[i] + L"\"";
    if (texts.size() > 20) out += L", ...";
    return out.empty() ? L"none" : out;
}

// An exact match anywhere in the list wins over any case-insensitive one. With entries "paris" and
// "Paris", the text "Paris" gives 1 and "PARIS" gives 0.
int findByText(const std::vector<std::wstring>& texts, const std::wstring& text) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return static_cast<int>(i);
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (detail::equalsNoCase(texts[i], text)) return static_cast<int>(i);
    return -1;
}

// For a list view this takes the first column's texts, with an empty text for a row that has no
// cells; for the other kinds it takes the entries' texts.
std::vector<std::wstring> entryTexts(const Control& c) {
    std::vector<std::wstring> out;
    if (c.kind() == ControlKind::ListView) {
        for (const auto& r : c.rows)
            out.push_back(r.texts.empty() ? std::wstring{} : r.texts[0]);
    } else {
        for (const auto& e : c.entries)
            out.push_back(e.text);
    }
    return out;
}

// An item is shown when it exists and every ancestor up to parent 0 exists and is expanded; a root
// that exists is always shown.
bool treeItemShown(const Control& c, TreeItem item) {
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return false;
    for (TreeItem p = it->second.parent; p != 0;) {
        auto pn = c.nodes.find(p);
        if (pn == c.nodes.end() || !pn->second.expanded) return false;
        p = pn->second.parent;
    }
    return true;
}

}  // namespace

void UserInput::typeText(Dialog& d, int id, const std::wstring& text) {
    const Control& c = reach(d, id);
    if (c.kind() == ControlKind::Edit) {
        if (c.style() & ES_READONLY) throw UiError(who(d, id) + L" is read-only");
        std::wstring typed;
        for (wchar_t ch : text) {
            // Refused characters are dropped one by one and the rest kept, so "a1b2" typed into an
            // ES_NUMBER edit gives "12".
            if ((c.style() & ES_NUMBER) && !(ch >= L'0' && ch <= L'9')) continue;  // refused keystroke
            // ES_UPPERCASE goes through towupper, which follows the C locale; ES_LOWERCASE goes
            // through foldChar, which only covers ASCII and Latin-1 capitals.
            if (c.style() & ES_UPPERCASE) ch = static_cast<wchar_t>(std::towupper(ch));
            if (c.style() & ES_LOWERCASE) ch = detail::foldChar(ch);
            typed.push_back(ch);
        }
        takeFocus(d, c);
        Control& e = d.ctl(id);
        // setTextNoNotify changes the text quietly; EN_UPDATE and then EN_CHANGE are the only
        // notifications of the new text.
        d.setTextNoNotify(e, typed);
        d.dispatchCommand(id, EN_UPDATE);
        d.dispatchCommand(id, EN_CHANGE);
        return;
    }
    // Only a combo whose type is not CBS_DROPDOWNLIST has a field to type in. Typing clears curSel
    // to -1, because the text no longer has to match an entry.
    if (c.kind() == ControlKind::ComboBox && (c.style() & CBS_TYPEMASK) != CBS_DROPDOWNLIST) {
        takeFocus(d, c);
        Control& e = d.ctl(id);
        e.curSel = -1;
        d.setTextNoNotify(e, text);
        d.dispatchCommand(id, CBN_EDITCHANGE);
        return;
    }
    wrongKind(d, c, L"type text");
}

void UserInput::click(Dialog& d, int id) {
    const Control& c = reach(d, id);
    switch (c.kind()) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            takeFocus(d, c);
            d.dispatchCommand(id, BN_CLICKED);
            return;
        case ControlKind::RadioButton: {
            takeFocus(d, c);
            // Every radio type except a plain BS_RADIOBUTTON goes through radioGroupClicked before
            // BN_CLICKED; a plain one gets no check change here.
            if ((c.style() & BS_TYPEMASK) != BS_RADIOBUTTON) d.radioGroupClicked(d.ctl(id));
            d.dispatchCommand(id, BN_CLICKED);
            return;
        }
        case ControlKind::CheckBox: {
            takeFocus(d, c);
            Control& b = d.ctl(id);
            unsigned type = b.style() & BS_TYPEMASK;
            // Auto check boxes step their state. A two-state box flips between checked and
            // unchecked; an auto three-state box cycles through (check + 1) % 3. Other types keep
            // their state, but Change::State and BN_CLICKED are still sent.
            if (type == BS_AUTOCHECKBOX)
                b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            else if (type == BS_AUTO3STATE)
                b.check = (b.check + 1) % 3;
            d.changed(id, Change::State);
            d.dispatchCommand(id, BN_CLICKED);
            return;
        }
        case ControlKind::Static:
        case ControlKind::Picture:
            if (!(c.style() & SS_NOTIFY)) throw UiError(who(d, id) + L" does not react to clicks (no SS_NOTIFY)");
            d.dispatchCommand(id, STN_CLICKED);
            return;
        default:
            wrongKind(d, c, L"be clicked");
    }
}

void UserInput::setCheck(Dialog& d, int id, bool checked) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::CheckBox && c.kind() != ControlKind::RadioButton) wrongKind(d, c, L"be checked");
    bool isChecked = c.check == BST_CHECKED;
    // A click cannot uncheck a radio button, so asking for that is refused instead of being turned
    // into a click.
    if (c.kind() == ControlKind::RadioButton && !checked && isChecked)
        throw UiError(who(d, id) + L" is a radio button: check another one of its group instead");
    // Only BST_CHECKED counts as checked, so setCheck(false) leaves an indeterminate box as it is,
    // without a click.
    if (isChecked != checked) click(d, id);
}

void UserInput::selectIndex(Dialog& d, int id, int index) {
    const Control& c = reach(d, id);
    switch (c.kind()) {
        case ControlKind::ListBox: {
            checkIndex(d, c, index, static_cast<int>(c.entries.size()));
            takeFocus(d, c);
            Control& l = d.ctl(id);
            // In a multi-selection list, choosing one entry makes it the only selected one: each
            // entry's selected flag becomes i == index.
            if (isMulti(l)) {
                for (std::size_t i = 0; i < l.entries.size(); ++i)
                    l.entries[i].selected = static_cast<int>(i) == index;
            }
            l.curSel = index;
            d.changed(id, Change::Selection);
            // Change::Selection is always recorded; LBN_SELCHANGE goes out only under LBS_NOTIFY.
            if (l.style() & LBS_NOTIFY) d.dispatchCommand(id, LBN_SELCHANGE);
            return;
        }
        case ControlKind::ComboBox: {
            checkIndex(d, c, index, static_cast<int>(c.entries.size()));
            takeFocus(d, c);
            Control& l = d.ctl(id);
            l.curSel = index;
            // The combo's text becomes the chosen entry's text.
            l.text = l.entries[static_cast<std::size_t>(index)].text;
            d.changed(id, Change::Selection);
            d.dispatchCommand(id, CBN_SELCHANGE);
            // The CBN_SELCHANGE handler may remove the control, so CBN_SELENDOK is sent only if
            // the control still exists.
            if (d.hasControl(id)) d.dispatchCommand(id, CBN_SELENDOK);
            return;
        }
        case ControlKind::ListView: {
            checkIndex(d, c, index, static_cast<int>(c.rows.size()));
            takeFocus(d, c);
            // lvSetSelected updates the model's row selection; NM_CLICK then carries the row index
            // as its item.
            d.lvSetSelected(id, index, true);
            NotifyInfo info;
            info.code = NM_CLICK;
            info.item = index;
            d.dispatchNotify(id, info);
            return;
        }
        case ControlKind::Tab:
            chooseTab(d, id, index);
            return;
        default:
            wrongKind(d, c, L"select an entry");
    }
}

void UserInput::selectText(Dialog& d, int id, const std::wstring& text) {
    const Control& c = reach(d, id);
    if (c.kind() == ControlKind::TreeView) {
        // A tree view is matched by a backslash path instead of an entry text; findTreePath throws
        // when a part is missing.
        selectTreeItem(d, id, findTreePath(d, id, text));
        return;
    }
    if (c.kind() != ControlKind::ListBox && c.kind() != ControlKind::ComboBox && c.kind() != ControlKind::ListView &&
        c.kind() != ControlKind::Tab)
        wrongKind(d, c, L"select an entry");
    auto texts = entryTexts(c);
    int index = findByText(texts, text);
    // The refusal lists up to 20 of the entries, so a script can see what was there.
    if (index < 0) throw UiError(who(d, id) + L" has no entry \"" + text + L"\"; entries: " + listEntries(texts));
    selectIndex(d, id, index);
}

void UserInput::selectIndexes(Dialog& d, int id, const std::vector<int>& indexes) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::ListBox) wrongKind(d, c, L"select several entries");
    if (!isMulti(c)) {
        // A single-selection list accepts exactly one index, handled as a plain selectIndex; an
        // empty list or two indexes throw.
        if (indexes.size() != 1) throw UiError(who(d, id) + L" allows a single selection");
        selectIndex(d, id, indexes.front());
        return;
    }
    // Every index is checked before the first change, so one bad index leaves the selection
    // untouched.
    for (int i : indexes)
        checkIndex(d, c, i, static_cast<int>(c.entries.size()));
    takeFocus(d, c);
    Control& l = d.ctl(id);
    for (auto& e : l.entries)
        e.selected = false;
    for (int i : indexes)
        l.entries[static_cast<std::size_t>(i)].selected = true;
    // curSel follows the last index given: {4, 1} leaves curSel at 1, and an empty list clears
    // every entry and gives -1.
    l.curSel = indexes.empty() ? -1 : indexes.back();
    d.changed(id, Change::Selection);
    if (l.style() & LBS_NOTIFY) d.dispatchCommand(id, LBN_SELCHANGE);
}

void UserInput::doubleClick(Dialog& d, int id, int index) {
    const Control& c = reach(d, id);
    switch (c.kind()) {
        case ControlKind::ListBox:
            // A negative index double-clicks without choosing an entry. A valid one is selected
            // first, with its own notifications, before the double-click notification.
            if (index >= 0) selectIndex(d, id, index);
            // The style is read again after the selection's handlers have run.
            if (d.control(id).style() & LBS_NOTIFY) d.dispatchCommand(id, LBN_DBLCLK);
            return;
        case ControlKind::ComboBox:
            if (index >= 0) selectIndex(d, id, index);
            d.dispatchCommand(id, CBN_DBLCLK);
            return;
        case ControlKind::ListView: {
            if (index >= 0) selectIndex(d, id, index);
            NotifyInfo info;
            info.code = NM_DBLCLK;
            // NM_DBLCLK carries the index as given, -1 included.
            info.item = index;
            d.dispatchNotify(id, info);
            return;
        }
        case ControlKind::Static:
        case ControlKind::Picture:
            if (!(c.style() & SS_NOTIFY)) throw UiError(who(d, id) + L" does not react to clicks (no SS_NOTIFY)");
            d.dispatchCommand(id, STN_DBLCLK);
            return;
        default:
            wrongKind(d, c, L"be double-clicked");
    }
}

void UserInput::editLabel(Dialog& d, int id, int row, const std::optional<std::wstring>& text) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::ListView) wrongKind(d, c, L"edit a label");
    checkIndex(d, c, row, static_cast<int>(c.rows.size()));
    // When the program is already editing this row, the click and the begin step are skipped and
    // the editing simply ends.
    if (c.editingRow != row) {
        // Clicking the row; the program may start editing from its click handler.
        selectIndex(d, id, row);
        const Control& after = d.control(id);
        if (after.editingRow != row) {
            // When the click did not start editing, the model is asked to begin it. That needs
            // LVS_EDITLABELS, the row still present after the click handlers, and lvEditLabel's
            // consent.
            if (!(after.style() & LVS_EDITLABELS))
                throw UiError(who(d, id) + L" does not allow label editing (no LVS_EDITLABELS)");
            if (row >= static_cast<int>(after.rows.size()) || !d.lvEditLabel(id, row))
                throw UiError(L"label editing of row " + num(row) + L" of " + who(d, id) + L" was refused");
        }
    }
    Control& l = d.ctl(id);
    // editingRow is cleared before LVN_ENDLABELEDIT. The text reaches the row's first cell only
    // when the handler returns non-zero, a text was given and the control still exists, so Escape
    // (nullopt) never changes the row.
    l.editingRow = -1;
    NotifyInfo info;
    info.code = LVN_ENDLABELEDIT;
    info.item = row;
    info.text = text;
    std::intptr_t accepted = d.dispatchNotify(id, info);
    if (accepted != 0 && text && d.hasControl(id)) d.lvSetItemText(id, row, 0, *text);
    d.changed(id, Change::State);
}

void UserInput::chooseTab(Dialog& d, int id, int index) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::Tab) wrongKind(d, c, L"choose a tab");
    checkIndex(d, c, index, static_cast<int>(c.entries.size()));
    takeFocus(d, c);
    // Choosing the current tab sends no notification, although the tab control still takes the
    // focus.
    if (c.curSel == index) return;
    NotifyInfo changing;
    changing.code = TCN_SELCHANGING;
    if (d.dispatchNotify(id, changing) != 0) return;  // the program kept the current tab
    d.tabSetCurSel(id, index);
    NotifyInfo change;
    change.code = TCN_SELCHANGE;
    d.dispatchNotify(id, change);
}

TreeItem UserInput::findTreePath(const Dialog& d, int id, const std::wstring& path) {
    // Looking up a path does not need a reachable control; the select or expand that uses the item
    // makes that check.
    const Control& c = d.control(id);
    if (c.kind() != ControlKind::TreeView) wrongKind(d, c, L"find a tree item");
    std::vector<std::wstring> parts;
    std::wstring cur;
    for (wchar_t ch : path) {
        if (ch == L'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(ch);
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    if (parts.empty()) throw UiError(L"empty tree path for " + who(d, id));
    // Each part is searched among the children of the item the previous part found, starting at
    // the roots. The first case-insensitive match wins, so of two siblings with the same text the
    // earlier one is taken.
    const std::vector<TreeItem>* level = &c.roots;
    TreeItem found = 0;
    for (const auto& part : parts) {
        found = 0;
        for (TreeItem item : *level)
            if (detail::equalsNoCase(c.nodes.at(item).text, part)) {
                found = item;
                break;
            }
        if (found == 0) {
            std::vector<std::wstring> names;
            for (TreeItem item : *level)
                names.push_back(c.nodes.at(item).text);
            throw UiError(who(d, id) + L" has no item \"" + part + L"\" in path \"" + path + L"\"; there: " +
                          listEntries(names));
        }
        level = &c.nodes.at(found).children;
    }
    return found;
}

void UserInput::expandTreeItem(Dialog& d, int id, TreeItem item) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::TreeView) wrongKind(d, c, L"expand an item");
    if (!treeItemShown(c, item)) throw UiError(L"tree item of " + who(d, id) + L" is not shown (parent collapsed)");
    const TreeNode& n = c.nodes.at(item);
    // An item that is already expanded needs nothing, not even a focus change.
    if (n.expanded) return;
    // An item with neither children nor the children mark shows no expand button, so a user could
    // not expand it.
    if (!n.childrenMark && n.children.empty())
        throw UiError(L"tree item \"" + n.text + L"\" of " + who(d, id) + L" has no expand button");
    takeFocus(d, c);
    d.treeExpand(d.ctl(id), item, TVE_EXPAND, true);
}

void UserInput::selectTreeItem(Dialog& d, int id, TreeItem item) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::TreeView) wrongKind(d, c, L"select an item");
    if (!treeItemShown(c, item)) throw UiError(L"tree item of " + who(d, id) + L" is not shown (parent collapsed)");
    takeFocus(d, c);
    d.treeSelect(d.ctl(id), item, TVC_BYMOUSE);
}

void UserInput::setDate(Dialog& d, int id, const DateTime& date) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::DatePicker) wrongKind(d, c, L"set a date");
    // An invalid date is refused before the focus or the model changes.
    if (!date.isValid()) throw UiError(L"invalid date for " + who(d, id));
    takeFocus(d, c);
    Control& p = d.ctl(id);
    p.date = date;
    d.changed(id, Change::State);
    NotifyInfo info;
    info.code = DTN_DATETIMECHANGE;
    info.date = date;
    d.dispatchNotify(id, info);
}

void UserInput::spin(Dialog& d, int id, int delta) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::Spin) wrongKind(d, c, L"spin");
    // UDN_DELTAPOS goes out first with the current position; a non-zero answer cancels the step
    // and nothing changes.
    int pos = d.spinGetPos(id);
    NotifyInfo info;
    info.code = UDN_DELTAPOS;
    info.pos = pos;
    info.delta = delta;
    if (d.dispatchNotify(id, info) != 0) return;
    const Control& s = d.control(id);
    // The range is read after the notification and may be stored reversed; lo and hi put it in
    // order. The step taken is info.delta as it stands after dispatch.
    int lo = std::min(s.spinMin, s.spinMax), hi = std::max(s.spinMin, s.spinMax);
    // long long keeps pos + delta from overflowing int. With UDS_WRAP and range 0 to 9, 9 + 1 = 10
    // wraps to 0 and 0 - 1 = -1 wraps to 9; the second modulo turns the negative remainder
    // positive. Without the wrap, the clamp stops at 9 or 0.
    long long target = static_cast<long long>(pos) + info.delta;
    if (s.style() & UDS_WRAP) {
        long long span = static_cast<long long>(hi) - lo + 1;
        target = lo + (((target - lo) % span) + span) % span;
    }
    d.spinSetPos(id, static_cast<int>(std::clamp<long long>(target, lo, hi)));
}

void UserInput::focus(Dialog& d, int id) {
    const Control& c = reach(d, id);
    if (!focusable(c.kind())) wrongKind(d, c, L"take the focus");
    takeFocus(d, c);
}

void UserInput::customAction(Dialog& d, int id, const std::wstring& action) {
    const Control& c = reach(d, id);
    if (c.kind() != ControlKind::Custom) wrongKind(d, c, L"take a custom action");
    auto custom = c.custom;
    // A Custom control without an implementation has nothing to pass the action to.
    if (!custom) throw UiError(who(d, id) + L" has no implementation");
    takeFocus(d, c);
    custom->userAction(action);
}

void UserInput::clickBackground(Dialog& d, int x, int y) {
    requireWindow(d);
    // Only the window checks apply. The coordinates go to onLButtonUp as given, and both default
    // to 0.
    d.onLButtonUp(x, y);
}

void UserInput::pressEnter(Dialog& d) {
    requireWindow(d);
    // The first control in controlIds order that is a DefPushButton, or a push button styled
    // BS_DEFPUSHBUTTON, is clicked through click. A hidden or disabled default button therefore
    // throws instead of falling back on IDOK.
    for (int id : d.controlIds()) {
        const Control& c = d.control(id);
        if (c.kind() == ControlKind::DefPushButton ||
            (c.kind() == ControlKind::PushButton && (c.style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)) {
            click(d, id);
            return;
        }
    }
    // IDOK is dispatched even when the dialog has no control with that id.
    d.dispatchCommand(IDOK, BN_CLICKED);
}

void UserInput::pressEscape(Dialog& d) {
    requireWindow(d);
    d.dispatchCommand(IDCANCEL, BN_CLICKED);
}

void UserInput::closeWindow(Dialog& d) {
    requireWindow(d);
    // onClose decides whether the dialog ends; nothing is closed here.
    d.onClose();
}

}  // namespace plat::ui
