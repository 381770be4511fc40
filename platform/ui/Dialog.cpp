#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/codepage/CodePage.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/TextFold.h"
#include "platform/ui/UiBackend.h"

namespace plat::ui {

namespace {

std::vector<Dialog*>& openList() {
    static std::vector<Dialog*> list;
    return list;
}

std::map<std::wstring, CustomControlFactory>& customClasses() {
    static std::map<std::wstring, CustomControlFactory> classes;
    return classes;
}

std::wstring num(long long v) {
    return std::to_wstring(v);
}

bool isMultiSel(const Control& c) {
    return c.kind() == ControlKind::ListBox && (c.style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

bool isSorted(const Control& c) {
    if (c.kind() == ControlKind::ListBox) return (c.style() & LBS_SORT) != 0;
    if (c.kind() == ControlKind::ComboBox) return (c.style() & CBS_SORT) != 0;
    return false;
}

bool isEditableCombo(const Control& c) {
    return c.kind() == ControlKind::ComboBox && (c.style() & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
}

// Insertion point of a sorted list, after entries that compare equal.
int sortedPosition(const std::vector<ListEntry>& entries, const std::wstring& text) {
    auto key = detail::fold(text);
    int i = 0;
    for (; i < static_cast<int>(entries.size()); ++i)
        if (key < detail::fold(entries[static_cast<std::size_t>(i)].text)) break;
    return i;
}

int focusNotifyCode(const Control& c, bool gained) {
    switch (c.kind()) {
        case ControlKind::Edit:
            return gained ? EN_SETFOCUS : EN_KILLFOCUS;
        case ControlKind::ListBox:
            return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
        case ControlKind::ComboBox:
            return gained ? CBN_SETFOCUS : CBN_KILLFOCUS;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            return (c.style() & BS_NOTIFY) ? (gained ? BN_SETFOCUS : BN_KILLFOCUS) : -1;
        default:
            return -1;
    }
}

bool isCommonControl(ControlKind k) {
    return k == ControlKind::ListView || k == ControlKind::TreeView || k == ControlKind::Tab ||
           k == ControlKind::DatePicker;
}

DateTime localToday() {
    return hasCurrentBackend() ? currentBackend().today() : systemToday();
}

}  // namespace

UiError::UiError(const std::wstring& message) : std::runtime_error(plat::toUtf8(message)), m_message(message) {}

std::vector<Dialog*> openDialogs() {
    return openList();
}

void registerCustomControlClass(const std::wstring& className, CustomControlFactory factory) {
    customClasses()[detail::fold(className)] = std::move(factory);
}

void unregisterCustomControlClass(const std::wstring& className) {
    customClasses().erase(detail::fold(className));
}

// ---------------------------------------------------------------------------
// Life cycle

Dialog::Dialog(DialogTemplate tpl, Dialog* parent)
    : m_template(std::move(tpl)),
      m_parent(parent),
      m_caption(m_template.caption),
      m_cx(m_template.cx),
      m_cy(m_template.cy) {}

Dialog::~Dialog() {
    if (m_created) {
        // A window still open when its object dies: unregister it without
        // calling handlers of a derived class that no longer exists.
        auto& list = openList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (!m_modal && hasCurrentBackend()) {
            try {
                currentBackend().modelessDestroyed(*this);
            } catch (...) {}
        }
        m_created = false;
    }
}

bool Dialog::buildControls() {
    m_controls.clear();
    m_controls.reserve(m_template.controls.size());
    m_caption = m_template.caption;
    m_cx = m_template.cx;
    m_cy = m_template.cy;
    m_focus = 0;
    m_result = 0;
    m_ended = false;
    m_windowEnabled = true;
    for (const auto& t : m_template.controls) {
        Control c;
        c.tpl = t;
        c.rect = t.rect;
        c.text = t.text;
        c.enabled = (t.style & WS_DISABLED) == 0;
        c.visible = !t.hidden;
        c.imageId = t.imageId;
        switch (t.kind) {
            case ControlKind::ListBox:
            case ControlKind::ComboBox:
                for (const auto& item : t.items) {
                    int pos = isSorted(c) ? sortedPosition(c.entries, item) : static_cast<int>(c.entries.size());
                    c.entries.insert(c.entries.begin() + pos, ListEntry{item, 0, false});
                }
                break;
            case ControlKind::Tab:
                for (const auto& item : t.items)
                    c.entries.push_back(ListEntry{item, 0, false});
                c.curSel = c.entries.empty() ? -1 : 0;
                break;
            case ControlKind::ListView:
            case ControlKind::TreeView:
            case ControlKind::Edit:
                break;
            case ControlKind::DatePicker:
                c.date = localToday();
                break;
            case ControlKind::Spin:
                if ((t.style & UDS_AUTOBUDDY) && !m_controls.empty()) c.buddyId = m_controls.back().id();
                break;
            case ControlKind::Custom: {
                auto it = customClasses().find(detail::fold(t.className));
                if (it == customClasses().end()) {
                    m_controls.clear();
                    return false;
                }
                m_controls.push_back(std::move(c));
                // The factory may look at the dialog; it sees the controls built so far.
                auto made = it->second(*this, t.id);
                if (!made) {
                    m_controls.clear();
                    return false;
                }
                m_controls.back().custom = std::move(made);
                continue;
            }
            default:
                break;
        }
        m_controls.push_back(std::move(c));
    }
    return true;
}

void Dialog::tearDown() {
    if (!m_created) return;
    try {
        onDestroy();
    } catch (...) {
        // A failing clean-up handler must not keep the window alive.
    }
    m_created = false;
    m_windowVisible = false;
    auto& list = openList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!m_modal && hasCurrentBackend()) currentBackend().modelessDestroyed(*this);
    changed(0, Change::Destroyed);
}

int Dialog::doModal() {
    if (m_created) throw UiError(L"dialog " + num(m_template.id) + L" is already open");
    UiBackend& backend = currentBackend();
    if (!buildControls()) return -1;
    m_modal = true;
    m_created = true;
    openList().push_back(this);
    try {
        bool defaultFocus = onInitDialog();
        if (!m_ended && defaultFocus && m_focus == 0) {
            for (const auto& c : m_controls)
                if ((c.style() & WS_TABSTOP) && c.visible && c.enabled) {
                    moveFocus(c.id());
                    break;
                }
        }
        if (!m_ended) {
            m_windowVisible = true;
            changed(0, Change::Created);
            backend.runModal(*this);
        }
    } catch (...) {
        tearDown();
        throw;
    }
    int result = m_result;
    tearDown();
    return result;
}

bool Dialog::create(bool show) {
    if (m_created) return false;
    UiBackend& backend = currentBackend();
    if (!buildControls()) return false;
    m_modal = false;
    m_created = true;
    openList().push_back(this);
    bool defaultFocus = false;
    try {
        defaultFocus = onInitDialog();
    } catch (...) {
        tearDown();
        throw;
    }
    if (!m_created) return false;  // destroyed during its own initialisation
    if (defaultFocus && m_focus == 0) {
        for (const auto& c : m_controls)
            if ((c.style() & WS_TABSTOP) && c.visible && c.enabled) {
                moveFocus(c.id());
                break;
            }
    }
    m_windowVisible = show;
    backend.modelessCreated(*this);
    changed(0, Change::Created);
    return m_created;
}

void Dialog::showWindow(bool show) {
    if (!m_created || m_windowVisible == show) return;
    m_windowVisible = show;
    if (!m_modal && hasCurrentBackend()) currentBackend().windowVisibilityChanged(*this, show);
    changed(0, Change::Visibility);
}

bool Dialog::isWindowVisible() const {
    return m_created && m_windowVisible;
}

void Dialog::destroyWindow() {
    if (!m_created) return;
    if (m_modal) {
        // Destroying a modal dialog ends its loop.
        m_ended = true;
        changed(0, Change::Ended);
        return;
    }
    tearDown();
}

void Dialog::endDialog(int result) {
    if (!m_created) return;
    if (m_modal) {
        m_result = result;
        m_ended = true;
        changed(0, Change::Ended);
    } else {
        m_result = result;
        tearDown();
    }
}

void Dialog::setCaption(const std::wstring& caption) {
    m_caption = caption;
    changed(0, Change::Caption);
}

void Dialog::setSize(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
    changed(0, Change::Layout);
}

void Dialog::enableWindow(bool enable) {
    m_windowEnabled = enable;
    changed(0, Change::State);
}

// ---------------------------------------------------------------------------
// Handlers

bool Dialog::onInitDialog() {
    updateData(false);
    return true;
}

bool Dialog::onCommand(int, int) {
    return false;
}

std::intptr_t Dialog::onNotify(int, int, NotifyInfo&) {
    return 0;
}

void Dialog::onOK() {
    if (updateData(true)) endDialog(IDOK);
}

void Dialog::onCancel() {
    endDialog(IDCANCEL);
}

void Dialog::onClose() {
    dispatchCommand(IDCANCEL, BN_CLICKED);
}

void Dialog::onLButtonUp(int, int) {}

void Dialog::onDestroy() {}

void Dialog::doDataExchange(DataExchange&) {}

namespace {
struct DdxFailure {};
}  // namespace

void DataExchange::fail() {
    if (m_lastControl != 0 && m_dialog.hasControl(m_lastControl)) m_dialog.setFocus(m_lastControl);
    throw DdxFailure{};
}

bool Dialog::updateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    try {
        doDataExchange(dx);
    } catch (const DdxFailure&) {
        return false;
    }
    return true;
}

void Dialog::dispatchCommand(int id, int notifyCode) {
    if (onCommand(id, notifyCode)) return;
    if (notifyCode != BN_CLICKED) return;
    if (id == IDOK)
        onOK();
    else if (id == IDCANCEL)
        onCancel();
}

std::intptr_t Dialog::dispatchNotify(int id, NotifyInfo& info) {
    info.idFrom = id;
    return onNotify(id, info.code, info);
}

void Dialog::changed(int id, Change what) {
    if (m_observer) m_observer->dialogChanged(*this, id, what);
}

// ---------------------------------------------------------------------------
// Control access

std::size_t Dialog::indexOf(int id) const {
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].id() == id) return i;
    return m_controls.size();
}

bool Dialog::hasControl(int id) const {
    return m_created && indexOf(id) < m_controls.size();
}

Control& Dialog::ctl(int id) {
    return const_cast<Control&>(static_cast<const Dialog*>(this)->ctl(id));
}

const Control& Dialog::ctl(int id) const {
    std::size_t i = indexOf(id);
    if (i >= m_controls.size()) {
        if (m_controls.empty() && !m_created)
            throw UiError(L"dialog " + num(m_template.id) + L" has not been created (control " + num(id) + L")");
        throw UiError(L"dialog " + num(m_template.id) + L" has no control " + num(id));
    }
    return m_controls[i];
}

Control& Dialog::ctlOf(int id, std::initializer_list<ControlKind> kinds, const char* operation) {
    return const_cast<Control&>(static_cast<const Dialog*>(this)->ctlOf(id, kinds, operation));
}

const Control& Dialog::ctlOf(int id, std::initializer_list<ControlKind> kinds, const char* operation) const {
    const Control& c = ctl(id);
    for (auto k : kinds)
        if (c.kind() == k) return c;
    throw UiError(L"control " + num(id) + L" of dialog " + num(m_template.id) + L" is a " + controlKindName(c.kind()) +
                  L": " + plat::fromUtf8(operation) + L" does not apply");
}

const Control& Dialog::control(int id) const {
    return ctl(id);
}

std::vector<int> Dialog::controlIds() const {
    std::vector<int> ids;
    for (const auto& c : m_controls)
        ids.push_back(c.id());
    return ids;
}

void Dialog::setTextNoNotify(Control& c, const std::wstring& text) {
    c.text = text;
    changed(c.id(), Change::Text);
}

void Dialog::fireEditChange(const Control& c) {
    if (m_created) dispatchCommand(c.id(), EN_CHANGE);
}

std::wstring Dialog::getText(int id) const {
    const Control& c = ctl(id);
    switch (c.kind()) {
        case ControlKind::ComboBox:
            if (!isEditableCombo(c))
                return c.curSel >= 0 ? c.entries[static_cast<std::size_t>(c.curSel)].text : std::wstring{};
            return c.text;
        case ControlKind::ListBox:
            return {};
        default:
            return c.text;
    }
}

void Dialog::setText(int id, const std::wstring& text) {
    Control& c = ctl(id);
    switch (c.kind()) {
        case ControlKind::Edit:
            setTextNoNotify(c, text);
            fireEditChange(c);
            break;
        case ControlKind::ComboBox: {
            int exact = findStringExact(id, -1, text);
            if (exact >= 0)
                c.curSel = exact;
            else if (isEditableCombo(c))
                c.curSel = -1;
            if (isEditableCombo(c)) c.text = text;
            changed(id, Change::Text);
            break;
        }
        case ControlKind::ListBox:
            break;
        default:
            setTextNoNotify(c, text);
            break;
    }
}

long Dialog::getInt(int id, bool* ok, bool isSigned) const {
    std::wstring t = getText(id);
    std::size_t i = 0;
    while (i < t.size() && (t[i] == L' ' || t[i] == L'\t'))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == L'-' || t[i] == L'+')) {
        neg = t[i] == L'-';
        if (neg && !isSigned) {
            if (ok) *ok = false;
            return 0;
        }
        ++i;
    }
    long long v = 0;
    std::size_t start = i;
    while (i < t.size() && t[i] >= L'0' && t[i] <= L'9') {
        v = v * 10 + (t[i] - L'0');
        if (v > 0xFFFFFFFFLL) {
            if (ok) *ok = false;
            return 0;
        }
        ++i;
    }
    bool good = i > start;
    if (ok) *ok = good;
    if (!good) return 0;
    return static_cast<long>(neg ? -v : v);
}

void Dialog::setInt(int id, long value) {
    setText(id, std::to_wstring(value));
}

void Dialog::enable(int id, bool en) {
    Control& c = ctl(id);
    if (c.enabled == en) return;
    c.enabled = en;
    if (!en && m_focus == id) m_focus = 0;
    changed(id, Change::State);
}

bool Dialog::isEnabled(int id) const {
    return ctl(id).enabled;
}

void Dialog::show(int id, bool s) {
    Control& c = ctl(id);
    if (c.visible == s) return;
    c.visible = s;
    changed(id, Change::Visibility);
}

bool Dialog::isVisible(int id) const {
    return ctl(id).visible;
}

DlgRect Dialog::getControlRect(int id) const {
    return ctl(id).rect;
}

void Dialog::moveControl(int id, const DlgRect& rect) {
    ctl(id).rect = rect;
    changed(id, Change::Layout);
}

void Dialog::moveFocus(int id) {
    if (id == m_focus) return;
    if (id != 0) ctl(id);  // must exist
    int old = m_focus;
    m_focus = id;
    changed(id, Change::Focus);
    if (!m_created) return;
    if (old != 0 && hasControl(old)) {
        const Control& o = ctl(old);
        int code = focusNotifyCode(o, false);
        if (code != -1)
            dispatchCommand(old, code);
        else if (isCommonControl(o.kind())) {
            NotifyInfo info;
            info.code = NM_KILLFOCUS;
            dispatchNotify(old, info);
        }
    }
    if (id != 0 && m_focus == id) {
        const Control& n = ctl(id);
        int code = focusNotifyCode(n, true);
        if (code != -1)
            dispatchCommand(id, code);
        else if (isCommonControl(n.kind())) {
            NotifyInfo info;
            info.code = NM_SETFOCUS;
            dispatchNotify(id, info);
        }
    }
}

void Dialog::setFocus(int id) {
    moveFocus(id);
}

// ---------------------------------------------------------------------------
// Buttons

void Dialog::checkDlgButton(int id, int state) {
    Control& c = ctlOf(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "checkDlgButton");
    c.check = state;
    changed(id, Change::State);
}

int Dialog::isDlgButtonChecked(int id) const {
    return ctlOf(id, {ControlKind::CheckBox, ControlKind::RadioButton}, "isDlgButtonChecked").check;
}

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

// ---------------------------------------------------------------------------
// List box and combo box

int Dialog::addString(int id, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "addString");
    int pos = isSorted(c) ? sortedPosition(c.entries, text) : static_cast<int>(c.entries.size());
    return insertString(id, isSorted(c) ? pos : -1, text);
}

int Dialog::insertString(int id, int index, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "insertString");
    int count = static_cast<int>(c.entries.size());
    if (index < -1 || index > count) return LB_ERR;
    if (index == -1) index = count;
    c.entries.insert(c.entries.begin() + index, ListEntry{text, 0, false});
    if (c.curSel >= index) ++c.curSel;
    changed(id, Change::Items);
    return index;
}

int Dialog::deleteString(int id, int index) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "deleteString");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return LB_ERR;
    c.entries.erase(c.entries.begin() + index);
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
    if (isEditableCombo(c)) c.text.clear();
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
    const Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox, ControlKind::Tab}, "getCurSel");
    return c.curSel;
}

int Dialog::setCurSel(int id, int index) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "setCurSel");
    int n = static_cast<int>(c.entries.size());
    if (index < -1 || index >= n) {
        c.curSel = -1;
        changed(id, Change::Selection);
        return LB_ERR;
    }
    c.curSel = index;
    if (isMultiSel(c)) {
        for (auto& e : c.entries)
            e.selected = false;
        if (index >= 0) c.entries[static_cast<std::size_t>(index)].selected = true;
    }
    if (isEditableCombo(c)) c.text = index >= 0 ? c.entries[static_cast<std::size_t>(index)].text : std::wstring{};
    changed(id, Change::Selection);
    return index;
}

int Dialog::selectString(int id, int startAfter, const std::wstring& prefix) {
    int i = findString(id, startAfter, prefix);
    if (i == LB_ERR) return LB_ERR;
    return setCurSel(id, i);
}

void Dialog::setItemData(int id, int index, std::intptr_t data) {
    Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "setItemData");
    if (index >= 0 && index < static_cast<int>(c.entries.size()))
        c.entries[static_cast<std::size_t>(index)].data = data;
}

std::intptr_t Dialog::getItemData(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox, ControlKind::ComboBox}, "getItemData");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return LB_ERR;
    return c.entries[static_cast<std::size_t>(index)].data;
}

bool Dialog::getSel(int id, int index) const {
    const Control& c = ctlOf(id, {ControlKind::ListBox}, "getSel");
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return false;
    return isMultiSel(c) ? c.entries[static_cast<std::size_t>(index)].selected : c.curSel == index;
}

void Dialog::setSel(int id, int index, bool selected) {
    Control& c = ctlOf(id, {ControlKind::ListBox}, "setSel");
    if (!isMultiSel(c)) {
        if (selected)
            setCurSel(id, index);
        else if (c.curSel == index)
            setCurSel(id, -1);
        return;
    }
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

// ---------------------------------------------------------------------------
// List view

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

bool Dialog::lvSetItemText(int id, int item, int subItem, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvSetItemText");
    if (item < 0 || item >= static_cast<int>(c.rows.size()) || subItem < 0) return false;
    auto& texts = c.rows[static_cast<std::size_t>(item)].texts;
    if (static_cast<int>(texts.size()) <= subItem) texts.resize(static_cast<std::size_t>(subItem) + 1);
    texts[static_cast<std::size_t>(subItem)] = text;
    changed(id, Change::Items);
    return true;
}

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
    if (item >= 0 && item < static_cast<int>(c.rows.size())) c.rows[static_cast<std::size_t>(item)].data = data;
}

std::intptr_t Dialog::lvGetItemData(int id, int item) const {
    const Control& c = ctlOf(id, {ControlKind::ListView}, "lvGetItemData");
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return 0;
    return c.rows[static_cast<std::size_t>(item)].data;
}

int Dialog::lvGetNextSelected(int id, int after) const {
    const Control& c = ctlOf(id, {ControlKind::ListView}, "lvGetNextSelected");
    for (int i = std::max(0, after + 1); i < static_cast<int>(c.rows.size()); ++i)
        if (c.rows[static_cast<std::size_t>(i)].selected) return i;
    return -1;
}

void Dialog::lvSetSelected(int id, int item, bool selected) {
    Control& c = ctlOf(id, {ControlKind::ListView}, "lvSetSelected");
    if (item < 0 || item >= static_cast<int>(c.rows.size())) return;
    std::vector<int> changedRows;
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
    if (changedRows.empty()) return;
    changed(id, Change::Selection);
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
    NotifyInfo info;
    info.code = LVN_BEGINLABELEDIT;
    info.item = item;
    info.text = lvGetItemText(id, item, 0);
    if (dispatchNotify(id, info) != 0) return false;
    Control& again = ctl(id);  // the handler may have changed the rows
    if (item >= static_cast<int>(again.rows.size())) return false;
    again.editingRow = item;
    if (m_focus != id) moveFocus(id);
    changed(id, Change::State);
    return true;
}

int Dialog::lvEditingItem(int id) const {
    return ctlOf(id, {ControlKind::ListView}, "lvEditingItem").editingRow;
}

// ---------------------------------------------------------------------------
// Tree view

TreeItem Dialog::tvInsertItem(int id, const TreeInsert& ins) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvInsertItem");
    TreeItem parent = (ins.parent == TVI_ROOT) ? 0 : ins.parent;
    if (parent != 0 && !c.nodes.count(parent)) return 0;
    std::vector<TreeItem>& siblings = parent == 0 ? c.roots : c.nodes[parent].children;
    TreeItem handle = c.nextTreeItem++;
    TreeNode node;
    node.text = ins.text;
    node.image = ins.image;
    node.selectedImage = ins.selectedImage;
    node.childrenMark = ins.childrenMark;
    node.data = ins.data;
    node.parent = parent;
    std::size_t pos = siblings.size();
    if (ins.insertAfter == TVI_FIRST) {
        pos = 0;
    } else if (ins.insertAfter == TVI_SORT) {
        auto key = detail::fold(ins.text);
        pos = 0;
        while (pos < siblings.size() && !(key < detail::fold(c.nodes[siblings[pos]].text)))
            ++pos;
    } else if (ins.insertAfter != TVI_LAST) {
        auto it = std::find(siblings.begin(), siblings.end(), ins.insertAfter);
        if (it != siblings.end()) pos = static_cast<std::size_t>(it - siblings.begin()) + 1;
    }
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(pos), handle);
    c.nodes.emplace(handle, std::move(node));
    changed(id, Change::Items);
    return handle;
}

void Dialog::treeRemove(Control& c, TreeItem item) {
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return;
    std::vector<TreeItem> children = it->second.children;
    for (TreeItem child : children)
        treeRemove(c, child);
    if (c.treeSelection == item) c.treeSelection = 0;
    c.nodes.erase(item);
}

bool Dialog::tvDeleteItem(int id, TreeItem item) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvDeleteItem");
    if (item == TVI_ROOT) {
        tvDeleteAllItems(id);
        return true;
    }
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return false;
    TreeItem parent = it->second.parent;
    std::vector<TreeItem>& siblings = parent == 0 ? c.roots : c.nodes[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    treeRemove(c, item);
    changed(id, Change::Items);
    return true;
}

void Dialog::tvDeleteAllItems(int id) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvDeleteAllItems");
    c.nodes.clear();
    c.roots.clear();
    c.treeSelection = 0;
    changed(id, Change::Items);
}

TreeItem Dialog::tvGetRoot(int id) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvGetRoot");
    return c.roots.empty() ? 0 : c.roots.front();
}

TreeItem Dialog::tvGetChild(int id, TreeItem item) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvGetChild");
    if (item == TVI_ROOT || item == 0) return c.roots.empty() ? 0 : c.roots.front();
    auto it = c.nodes.find(item);
    if (it == c.nodes.end() || it->second.children.empty()) return 0;
    return it->second.children.front();
}

TreeItem Dialog::tvGetNextSibling(int id, TreeItem item) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvGetNextSibling");
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return 0;
    const auto& siblings = it->second.parent == 0 ? c.roots : c.nodes.at(it->second.parent).children;
    auto pos = std::find(siblings.begin(), siblings.end(), item);
    if (pos == siblings.end() || pos + 1 == siblings.end()) return 0;
    return *(pos + 1);
}

TreeItem Dialog::tvGetParent(int id, TreeItem item) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvGetParent");
    auto it = c.nodes.find(item);
    return it == c.nodes.end() ? 0 : it->second.parent;
}

const TreeNode* Dialog::tvNode(int id, TreeItem item) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvNode");
    auto it = c.nodes.find(item);
    return it == c.nodes.end() ? nullptr : &it->second;
}

bool Dialog::tvItemHasChildren(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    return n && (n->childrenMark || !n->children.empty());
}

void Dialog::tvSetChildrenMark(int id, TreeItem item, bool mark) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvSetChildrenMark");
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return;
    it->second.childrenMark = mark;
    changed(id, Change::Items);
}

std::wstring Dialog::tvGetItemText(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    return n ? n->text : std::wstring{};
}

void Dialog::tvSetItemText(int id, TreeItem item, const std::wstring& text) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvSetItemText");
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return;
    it->second.text = text;
    changed(id, Change::Items);
}

std::intptr_t Dialog::tvGetItemData(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    return n ? n->data : 0;
}

void Dialog::tvSetItemData(int id, TreeItem item, std::intptr_t data) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvSetItemData");
    auto it = c.nodes.find(item);
    if (it != c.nodes.end()) it->second.data = data;
}

void Dialog::tvSetItemImage(int id, TreeItem item, int image, int selectedImage) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvSetItemImage");
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return;
    it->second.image = image;
    it->second.selectedImage = selectedImage;
    changed(id, Change::Items);
}

bool Dialog::treeExpand(Control& c, TreeItem item, int action, bool byUser) {
    const int id = c.id();
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return false;
    int op = action & TVE_TOGGLE;
    if (op == TVE_TOGGLE) op = it->second.expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (op == TVE_COLLAPSE) {
        if (!it->second.expanded) return true;
        it->second.expanded = false;
        changed(id, Change::Items);
        return true;
    }
    if (it->second.expanded) return true;
    if (!it->second.childrenMark && it->second.children.empty()) return false;
    bool notify = m_created && (byUser || !it->second.expandedOnce);
    if (notify) {
        NotifyInfo info;
        info.code = TVN_ITEMEXPANDING;
        info.treeItem = item;
        info.action = TVE_EXPAND;
        if (dispatchNotify(id, info) != 0) return false;
    }
    // The handler may have changed the tree.
    Control& again = ctl(id);
    auto node = again.nodes.find(item);
    if (node == again.nodes.end()) return false;
    node->second.expanded = true;
    node->second.expandedOnce = true;
    changed(id, Change::Items);
    if (notify) {
        NotifyInfo info;
        info.code = TVN_ITEMEXPANDED;
        info.treeItem = item;
        info.action = TVE_EXPAND;
        dispatchNotify(id, info);
    }
    return true;
}

bool Dialog::tvExpand(int id, TreeItem item, int action) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvExpand");
    return treeExpand(c, item, action, false);
}

bool Dialog::tvIsExpanded(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    return n && n->expanded;
}

bool Dialog::treeSelect(Control& c, TreeItem item, int action) {
    const int id = c.id();
    if (item != 0 && !c.nodes.count(item)) return false;
    if (c.treeSelection == item) return true;
    TreeItem old = c.treeSelection;
    if (m_created) {
        NotifyInfo info;
        info.code = TVN_SELCHANGING;
        info.treeItem = item;
        info.treeItemOld = old;
        info.action = action;
        if (dispatchNotify(id, info) != 0) return false;
    }
    Control& again = ctl(id);
    if (item != 0 && !again.nodes.count(item)) return false;
    again.treeSelection = item;
    changed(id, Change::Selection);
    if (m_created) {
        NotifyInfo info;
        info.code = TVN_SELCHANGED;
        info.treeItem = item;
        info.treeItemOld = old;
        info.action = action;
        dispatchNotify(id, info);
    }
    return true;
}

bool Dialog::tvSelectItem(int id, TreeItem item) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvSelectItem");
    return treeSelect(c, item, TVC_UNKNOWN);
}

TreeItem Dialog::tvGetSelection(int id) const {
    return ctlOf(id, {ControlKind::TreeView}, "tvGetSelection").treeSelection;
}

void Dialog::tvSetImageList(int id, const ImageListRef& images) {
    ctlOf(id, {ControlKind::TreeView, ControlKind::ListView}, "tvSetImageList").imageList = images;
    changed(id, Change::Items);
}

std::size_t Dialog::tvItemCount(int id) const {
    return ctlOf(id, {ControlKind::TreeView}, "tvItemCount").nodes.size();
}

// ---------------------------------------------------------------------------
// Tab control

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
    if (index < 0 || index >= static_cast<int>(c.entries.size())) return -1;
    int previous = c.curSel;
    c.curSel = index;
    changed(id, Change::Selection);
    return previous;
}

// ---------------------------------------------------------------------------
// Date picker, spin, picture

bool DateTime::isValid() const {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 30827 || month < 1 || month > 12) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int maxDay = days[month - 1] + (month == 2 && leap ? 1 : 0);
    return day >= 1 && day <= maxDay && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
           second < 60;
}

DateTime Dialog::dateGet(int id) const {
    return ctlOf(id, {ControlKind::DatePicker}, "dateGet").date;
}

bool Dialog::dateSet(int id, const DateTime& value) {
    Control& c = ctlOf(id, {ControlKind::DatePicker}, "dateSet");
    if (!value.isValid()) return false;
    c.date = value;
    changed(id, Change::State);
    return true;
}

void Dialog::spinSetRange(int id, int lo, int hi) {
    Control& c = ctlOf(id, {ControlKind::Spin}, "spinSetRange");
    c.spinMin = lo;
    c.spinMax = hi;
    changed(id, Change::State);
}

std::pair<int, int> Dialog::spinGetRange(int id) const {
    const Control& c = ctlOf(id, {ControlKind::Spin}, "spinGetRange");
    return {c.spinMin, c.spinMax};
}

int Dialog::spinSetPos(int id, int pos) {
    Control& c = ctlOf(id, {ControlKind::Spin}, "spinSetPos");
    int lo = std::min(c.spinMin, c.spinMax), hi = std::max(c.spinMin, c.spinMax);
    int previous = c.spinPos;
    c.spinPos = std::clamp(pos, lo, hi);
    changed(id, Change::State);
    if ((c.style() & UDS_SETBUDDYINT) && c.buddyId != 0 && hasControl(c.buddyId)) setInt(c.buddyId, c.spinPos);
    return previous;
}

int Dialog::spinGetPos(int id) const {
    const Control& c = ctlOf(id, {ControlKind::Spin}, "spinGetPos");
    if ((c.style() & UDS_SETBUDDYINT) && c.buddyId != 0 && hasControl(c.buddyId)) {
        bool ok = false;
        long v = getInt(c.buddyId, &ok);
        if (ok) {
            int lo = std::min(c.spinMin, c.spinMax), hi = std::max(c.spinMin, c.spinMax);
            return static_cast<int>(std::clamp<long>(v, lo, hi));
        }
    }
    return c.spinPos;
}

void Dialog::spinSetBuddy(int id, int buddyId) {
    ctlOf(id, {ControlKind::Spin}, "spinSetBuddy").buddyId = buddyId;
}

int Dialog::spinGetBuddy(int id) const {
    return ctlOf(id, {ControlKind::Spin}, "spinGetBuddy").buddyId;
}

void Dialog::setBitmap(int id, int bitmapId) {
    Control& c =
        ctlOf(id, {ControlKind::Picture, ControlKind::Static, ControlKind::PushButton, ControlKind::DefPushButton},
              "setBitmap");
    c.imageId = bitmapId;
    changed(id, Change::State);
}

int Dialog::getBitmap(int id) const {
    return ctl(id).imageId;
}

// ---------------------------------------------------------------------------
// Custom controls

std::intptr_t Dialog::sendMessage(int id, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Control& c = ctlOf(id, {ControlKind::Custom}, "sendMessage");
    auto custom = c.custom;  // keeps the control alive through re-entrant calls
    if (!custom) return 0;
    return custom->sendMessage(message, wParam, lParam);
}

CustomControl* Dialog::customControl(int id) const {
    return ctlOf(id, {ControlKind::Custom}, "customControl").custom.get();
}

void Dialog::notifyParentCommand(int id, int notifyCode) {
    if (m_created) dispatchCommand(id, notifyCode);
}

std::intptr_t Dialog::notifyParent(int id, NotifyInfo& info) {
    return m_created ? dispatchNotify(id, info) : 0;
}

}  // namespace plat::ui
