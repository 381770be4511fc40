/*
 * Implements the dialog toolkit's Dialog: it builds runtime Control records from a DialogTemplate,
 * runs the dialog modal or modeless through the current UiBackend, and routes user events to the
 * overridable handlers. A call to doModal or create first runs buildControls, then registers the
 * dialog in the open list and calls onInitDialog, which by default loads data through
 * updateData(false). endDialog or destroyWindow end it, and tearDown unregisters it. Every state
 * change is reported through changed to the observer, which backends use to redraw. Custom
 * controls come from factories registered by class name.
 */
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/codepage/CodePage.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogListRules.h"
#include "platform/ui/TextFold.h"
#include "platform/ui/UiBackend.h"

namespace plat::ui {

namespace {

// The dialogs between creation and tearDown, in creation order; openDialogs hands out a copy, so
// callers can close dialogs while they iterate.
std::vector<Dialog*>& openList() {
    static std::vector<Dialog*> list;
    return list;
}

// Keys are folded with detail::fold on register, unregister and lookup alike, so the three agree
// on how class names compare.
std::map<std::wstring, CustomControlFactory>& customClasses() {
    static std::map<std::wstring, CustomControlFactory> classes;
    return classes;
}

std::wstring num(long long v) {
    return std::to_wstring(v);
}

// Returns -1 when the control sends no WM_COMMAND focus code. Buttons send one only with
// BS_NOTIFY, and the common controls send NM_SETFOCUS or NM_KILLFOCUS through WM_NOTIFY instead.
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

// The wide message is kept as it is, and the UTF-8 form is what what() returns.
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
        // Backend errors are swallowed because an exception escaping a destructor would end the
        // program.
        if (!m_modal && hasCurrentBackend()) {
            try {
                currentBackend().modelessDestroyed(*this);
            } catch (...) {}
        }
        m_created = false;
    }
}

// Resets the caption, size, focus, result and end flag from the template, so the same object can
// be opened again after closing. It returns false and leaves no controls when a custom class is
// not registered or its factory returns null.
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
                    // Sorted lists and combos insert each template item at its sorted place, so
                    // the template order does not need to be sorted.
                    int pos = detail::isSorted(c) ? detail::sortedPosition(c.entries, item)
                                                  : static_cast<int>(c.entries.size());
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
                // An auto-buddy spin is paired with the control just before it in template order;
                // a spin that comes first gets no buddy.
                if ((t.style & UDS_AUTOBUDDY) && !m_controls.empty()) c.buddyId = m_controls.back().id();
                break;
            case ControlKind::Custom: {
                auto it = customClasses().find(detail::fold(t.className));
                if (it == customClasses().end()) {
                    m_controls.clear();
                    return false;
                }
                // The control is pushed before the factory runs, so the factory can find its own
                // id in the dialog. The continue below skips the second push, because c has been
                // moved from.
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

// onDestroy runs while the dialog still counts as created, so the handler can still use hasControl
// and the notifications. The controls themselves are not cleared, so their values stay readable
// after doModal returns.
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
    // A dialog object cannot be nested in itself; a second doModal on an open dialog throws rather
    // than returning a result.
    if (m_created) throw UiError(L"dialog " + num(m_template.id) + L" is already open");
    UiBackend& backend = currentBackend();
    // -1 signals a build failure, which keeps it apart from the results set by endDialog.
    if (!buildControls()) return -1;
    m_modal = true;
    m_created = true;
    openList().push_back(this);
    try {
        bool defaultFocus = onInitDialog();
        // onInitDialog may already have ended the dialog, or set the focus itself; in either case
        // no default focus is given. Otherwise the first tab stop that is visible and enabled gets
        // it.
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
            // runModal returns once the dialog is ended. An exception from a handler or the
            // backend still closes the window before it is rethrown.
            backend.runModal(*this);
        }
    } catch (...) {
        tearDown();
        throw;
    }
    // The result is read before tearDown, because onDestroy could call endDialog again and change
    // it.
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
    // onInitDialog may destroy the dialog; then the backend is never told of it.
    if (!m_created) return false;  // destroyed during its own initialisation
    if (defaultFocus && m_focus == 0) {
        for (const auto& c : m_controls)
            if ((c.style() & WS_TABSTOP) && c.visible && c.enabled) {
                moveFocus(c.id());
                break;
            }
    }
    m_windowVisible = show;
    // The backend is told of the window even when it is created hidden.
    backend.modelessCreated(*this);
    changed(0, Change::Created);
    return m_created;
}

void Dialog::showWindow(bool show) {
    if (!m_created || m_windowVisible == show) return;
    m_windowVisible = show;
    // Only modeless windows report visibility to the backend; a modal window's visibility is
    // handled inside runModal.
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
        // For a modeless dialog the window closes at once; the stored result stays readable
        // afterwards.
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
    // Returning true asks the caller to give the default focus.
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
    // A refused value keeps the dialog open, with the focus already moved to the control at fault.
    if (updateData(true)) endDialog(IDOK);
}

void Dialog::onCancel() {
    endDialog(IDCANCEL);
}

void Dialog::onClose() {
    // The close box goes through dispatchCommand as a click on IDCANCEL, so an onCommand override
    // sees it like a real Cancel button.
    dispatchCommand(IDCANCEL, BN_CLICKED);
}

void Dialog::onLButtonUp(int, int) {}

void Dialog::onDestroy() {}

void Dialog::doDataExchange(DataExchange&) {}

namespace {
struct DdxFailure {};
}  // namespace

void DataExchange::fail() {
    // hasControl is false once the dialog is torn down, so a failure during a late exchange moves
    // no focus.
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
    // An onCommand that returns true consumes the event. Otherwise only clicks on IDOK and
    // IDCANCEL get default handling; other codes and ids are dropped.
    if (onCommand(id, notifyCode)) return;
    if (notifyCode != BN_CLICKED) return;
    if (id == IDOK)
        onOK();
    else if (id == IDCANCEL)
        onCancel();
}

std::intptr_t Dialog::dispatchNotify(int id, NotifyInfo& info) {
    // idFrom is overwritten here, so the sender need not fill it in.
    info.idFrom = id;
    return onNotify(id, info.code, info);
}

void Dialog::changed(int id, Change what) {
    if (m_observer) m_observer->dialogChanged(*this, id, what);
}

// ---------------------------------------------------------------------------
// Control access

std::size_t Dialog::indexOf(int id) const {
    // Linear search in template order: with duplicate ids the first control wins, and an unknown
    // id yields size().
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].id() == id) return i;
    return m_controls.size();
}

bool Dialog::hasControl(int id) const {
    // The controls outlive tearDown, but hasControl reports false once the dialog is closed.
    return m_created && indexOf(id) < m_controls.size();
}

Control& Dialog::ctl(int id) {
    return const_cast<Control&>(static_cast<const Dialog*>(this)->ctl(id));
}

const Control& Dialog::ctl(int id) const {
    std::size_t i = indexOf(id);
    if (i >= m_controls.size()) {
        // Before the first creation there are no controls, so the error says that the dialog is
        // not created rather than that the id is unknown.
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
    // A wrong kind is a UiError naming the control's kind and the operation, such as
    // "sendMessage".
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
    // EN_CHANGE is sent only while the dialog is open, so loading values before creation notifies
    // nothing.
    if (m_created) dispatchCommand(c.id(), EN_CHANGE);
}

std::wstring Dialog::getText(int id) const {
    const Control& c = ctl(id);
    switch (c.kind()) {
        case ControlKind::ComboBox:
            // A drop-down list has no edit text: its text is the selected entry's, or empty with
            // no selection.
            if (!detail::isEditableCombo(c))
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
            // An exact match selects the entry. With no match an editable combo clears its
            // selection and keeps the typed text, while a drop-down list keeps its old selection.
            // No combo notification is sent.
            int exact = findStringExact(id, -1, text);
            if (exact >= 0)
                c.curSel = exact;
            else if (detail::isEditableCombo(c))
                c.curSel = -1;
            if (detail::isEditableCombo(c)) c.text = text;
            changed(id, Change::Text);
            break;
        }
        case ControlKind::ListBox:
            // Setting a list box's text is ignored, as getText returns nothing for it.
            break;
        default:
            setTextNoNotify(c, text);
            break;
    }
}

// Parsing stops at the first non-digit without failing: "12abc" gives 12 with ok true, and "-5"
// with isSigned false gives 0 with ok false. Values above 0xFFFFFFFF fail.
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
    // Disabling the focused control drops the focus without sending kill-focus notifications.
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
    // ctl throws for an unknown id, so the focus never points to a missing control; 0 means no
    // focus.
    if (id != 0) ctl(id);  // must exist
    int old = m_focus;
    m_focus = id;
    // The change is reported even before creation, but handlers are notified only once the dialog
    // is created.
    changed(id, Change::Focus);
    if (!m_created) return;
    // The old control is told first. Its handler may move the focus again, and that is why the
    // gain below is sent only while the focus is still id.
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
// Custom controls

std::intptr_t Dialog::sendMessage(int id, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Control& c = ctlOf(id, {ControlKind::Custom}, "sendMessage");
    // The copy keeps the control alive if a handler it triggers rebuilds or closes the dialog.
    auto custom = c.custom;  // keeps the control alive through re-entrant calls
    if (!custom) return 0;
    return custom->sendMessage(message, wParam, lParam);
}

CustomControl* Dialog::customControl(int id) const {
    return ctlOf(id, {ControlKind::Custom}, "customControl").custom.get();
}

void Dialog::customControlChanged(int id, Change what) {
    // Only checks that id names a custom control, and throws otherwise, before reporting the
    // change.
    ctlOf(id, {ControlKind::Custom}, "customControlChanged");
    changed(id, what);
}

void Dialog::notifyParentCommand(int id, int notifyCode) {
    // Events from custom controls are dropped while the dialog is not open.
    if (m_created) dispatchCommand(id, notifyCode);
}

std::intptr_t Dialog::notifyParent(int id, NotifyInfo& info) {
    return m_created ? dispatchNotify(id, info) : 0;
}

}  // namespace plat::ui
