#pragma once
// Windows-style dialogs.
//
// A dialog class derives from `Dialog`, is built from a `DialogTemplate` and
// overrides the handlers it needs:
//
//   class AtlDlgAtlasList : public plat::ui::Dialog {
//   public:
//       AtlDlgAtlasList() : Dialog(res::dialogTemplate(168)) {}
//       bool onInitDialog() override { Dialog::onInitDialog(); addString(1047, L"A"); return true; }
//       bool onCommand(int id, int code) override {
//           if (id == 1047 && code == LBN_SELCHANGE) { enable(IDOK, getCurSel(1047) >= 0); return true; }
//           return false; // not handled: IDOK -> onOK(), IDCANCEL -> onCancel()
//       }
//       void doDataExchange(DataExchange& dx) override { ddxLBString(dx, 1047, m_name); }
//       std::wstring m_name;
//   };
//   AtlDlgAtlasList dlg; if (dlg.doModal() == IDOK) use(dlg.m_name);
//
// Program changes fire the notifications Windows fires for them: setting an
// edit's text sends EN_CHANGE, selecting a tree item sends TVN_SELCHANGED, the
// first programmatic expansion of a tree item sends TVN_ITEMEXPANDING; setting
// a list/combo selection or a tab does not notify. User actions (through
// `UserInput`, used by the backends) notify as the real controls do.
//
// Control access by an id the dialog does not have throws UiError: that is a
// program fault, not a user situation.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Constants.h"
#include "platform/ui/Control.h"
#include "platform/ui/DialogTemplate.h"

namespace plat::ui {

class DataExchange;

// A toolkit misuse (unknown control id, wrong kind) or an impossible user
// action (disabled or hidden control). The message is UTF-8.
class PLAT_API UiError : public std::runtime_error {
public:
    explicit UiError(const std::wstring& message);
    const std::wstring& wideMessage() const { return m_message; }

private:
    std::wstring m_message;
};

// Data of a WM_NOTIFY notification. Only the fields of its code are meaningful.
struct PLAT_API NotifyInfo {
    int code = 0;
    int idFrom = 0;
    // list view: row and column; LVN_ENDLABELEDIT: text, nullopt when cancelled
    int item = -1;
    int subItem = 0;
    std::optional<std::wstring> text;
    // tree view: new and old item, action (TVE_EXPAND / TVE_COLLAPSE, TVC_BYMOUSE ...)
    TreeItem treeItem = 0;
    TreeItem treeItemOld = 0;
    int action = 0;
    // date picker
    DateTime date;
    // spin (UDN_DELTAPOS): position before the change and the step
    int pos = 0;
    int delta = 0;
};

// What changed in a dialog, for a backend drawing it (0 id = the window itself).
// Ended: a modal dialog's loop must return (endDialog was called).
enum class Change { Text, State, Items, Selection, Layout, Visibility, Focus, Caption, Created, Ended, Destroyed };

class PLAT_API DialogObserver {
public:
    virtual ~DialogObserver() = default;
    virtual void dialogChanged(Dialog& dialog, int controlId, Change what) = 0;
};

class PLAT_API Dialog {
public:
    explicit Dialog(DialogTemplate tpl, Dialog* parent = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // ---- Life cycle -----------------------------------------------------------
    // Runs the dialog modally through the current backend; returns the code
    // given to endDialog (IDOK, IDCANCEL, ...). A ScriptFailure of the scripted
    // backend propagates out of it, the dialog torn down.
    int doModal();
    // Creates a modeless window (shown unless `show` is false) and returns at once.
    bool create(bool show = true);
    void showWindow(bool show);
    bool isWindowVisible() const;
    void destroyWindow();
    // Modal: ends the loop with `result`. Modeless: destroys the window.
    void endDialog(int result);

    bool isCreated() const { return m_created; }
    bool isModal() const { return m_modal; }
    bool isEnded() const { return m_ended; }
    int result() const { return m_result; }
    int templateId() const { return m_template.id; }
    const DialogTemplate& dialogTemplate() const { return m_template; }
    Dialog* parent() const { return m_parent; }

    // ---- Handlers (override) -------------------------------------------------
    // Default: updateData(false); returns true (focus to the first tab stop).
    virtual bool onInitDialog();
    // WM_COMMAND. Return true when handled; otherwise BN_CLICKED of IDOK
    // calls onOK() and of IDCANCEL calls onCancel().
    virtual bool onCommand(int id, int notifyCode);
    // WM_NOTIFY; the result is the notification's LRESULT (for instance TRUE
    // accepts an LVN_ENDLABELEDIT, TRUE refuses an LVN_BEGINLABELEDIT or a
    // TVN_ITEMEXPANDING). Default 0.
    virtual std::intptr_t onNotify(int id, int code, NotifyInfo& info);
    // Default: if updateData(true) then endDialog(IDOK).
    virtual void onOK();
    // Default: endDialog(IDCANCEL).
    virtual void onCancel();
    // Close box (WM_CLOSE). Default: the IDCANCEL command.
    virtual void onClose();
    // Left button released on the dialog's background.
    virtual void onLButtonUp(int x, int y);
    // The window is being destroyed (modal end or destroyWindow).
    virtual void onDestroy();
    virtual void doDataExchange(DataExchange& dx);

    // Runs doDataExchange; false when a check refused a value (its message
    // has been shown and the focus put back on the control).
    bool updateData(bool saveAndValidate = true);

    // ---- Window ----------------------------------------------------------------
    std::wstring getCaption() const { return m_caption; }
    void setCaption(const std::wstring& caption);
    int width() const { return m_cx; }  // dialog units
    int height() const { return m_cy; }
    void setSize(int cx, int cy);
    void enableWindow(bool enable);
    bool isWindowEnabled() const { return m_windowEnabled; }

    // ---- Any control -------------------------------------------------------
    bool hasControl(int id) const;
    const Control& control(int id) const;
    std::vector<int> controlIds() const;  // in template (tab) order
    std::wstring getText(int id) const;
    void setText(int id, const std::wstring& text);
    // GetDlgItemInt: leading blanks, optional sign, digits; ok=false when none.
    long getInt(int id, bool* ok = nullptr, bool isSigned = true) const;
    void setInt(int id, long value);
    void enable(int id, bool enable = true);
    bool isEnabled(int id) const;
    void show(int id, bool show = true);
    bool isVisible(int id) const;
    DlgRect getControlRect(int id) const;
    void moveControl(int id, const DlgRect& rect);
    void setFocus(int id);
    int getFocus() const { return m_focus; }

    // ---- Buttons -------------------------------------------------------------
    void checkDlgButton(int id, int state);
    int isDlgButtonChecked(int id) const;
    // Checks `id` and unchecks the other radios of first..last.
    void checkRadioButton(int firstId, int lastId, int id);
    // The checked radio of first..last, 0 when none.
    int getCheckedRadioButton(int firstId, int lastId) const;
    void setIcon(int id, int iconId);

    // ---- List box and combo box ---------------------------------------------
    int addString(int id, const std::wstring& text);                // sorted when LBS_SORT / CBS_SORT
    int insertString(int id, int index, const std::wstring& text);  // -1 appends
    int deleteString(int id, int index);
    void resetContent(int id);
    int getCount(int id) const;
    std::wstring getItemText(int id, int index) const;
    // Case-insensitive prefix search after `startAfter` (-1: from the top), wrapping.
    int findString(int id, int startAfter, const std::wstring& text) const;
    int findStringExact(int id, int startAfter, const std::wstring& text) const;
    int getCurSel(int id) const;
    int setCurSel(int id, int index);  // -1 clears; no notification
    int selectString(int id, int startAfter, const std::wstring& prefix);
    void setItemData(int id, int index, std::intptr_t data);
    std::intptr_t getItemData(int id, int index) const;
    // multi-selection list boxes
    bool getSel(int id, int index) const;
    void setSel(int id, int index, bool selected);  // index -1: all
    std::vector<int> getSelItems(int id) const;
    int getSelCount(int id) const;

    // ---- List view ---------------------------------------------------------
    int lvInsertColumn(int id, int column, const std::wstring& text, int format = LVCFMT_LEFT, int width = 60);
    int lvColumnCount(int id) const;
    int lvInsertItem(int id, int index, const std::wstring& label);  // index past the end appends
    bool lvSetItemText(int id, int item, int subItem, const std::wstring& text);
    std::wstring lvGetItemText(int id, int item, int subItem) const;
    bool lvDeleteItem(int id, int item);
    void lvDeleteAllItems(int id);
    int lvItemCount(int id) const;
    void lvSetItemData(int id, int item, std::intptr_t data);
    std::intptr_t lvGetItemData(int id, int item) const;
    // Next selected row after `after` (-1 from the top), -1 when none.
    int lvGetNextSelected(int id, int after = -1) const;
    void lvSetSelected(int id, int item, bool selected);  // fires LVN_ITEMCHANGED
    // Starts in-place editing of a label: LVN_BEGINLABELEDIT (which may
    // refuse); the user then ends it. False when refused or impossible.
    bool lvEditLabel(int id, int item);
    int lvEditingItem(int id) const;

    // ---- Tree view -----------------------------------------------------------
    struct TreeInsert {
        TreeItem parent = TVI_ROOT;
        TreeItem insertAfter = TVI_LAST;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
        std::wstring text;
        int image = 0;
        int selectedImage = 0;
        bool childrenMark = false;
        std::intptr_t data = 0;
    };
    TreeItem tvInsertItem(int id, const TreeInsert& insert);
    bool tvDeleteItem(int id, TreeItem item);  // with its children
    void tvDeleteAllItems(int id);
    TreeItem tvGetRoot(int id) const;
    TreeItem tvGetChild(int id, TreeItem item) const;  // TVI_ROOT: first root
    TreeItem tvGetNextSibling(int id, TreeItem item) const;
    TreeItem tvGetParent(int id, TreeItem item) const;
    bool tvItemHasChildren(int id, TreeItem item) const;  // children or children mark
    void tvSetChildrenMark(int id, TreeItem item, bool mark);
    std::wstring tvGetItemText(int id, TreeItem item) const;
    void tvSetItemText(int id, TreeItem item, const std::wstring& text);
    std::intptr_t tvGetItemData(int id, TreeItem item) const;
    void tvSetItemData(int id, TreeItem item, std::intptr_t data);
    void tvSetItemImage(int id, TreeItem item, int image, int selectedImage);
    const TreeNode* tvNode(int id, TreeItem item) const;
    // TVM_EXPAND: the first expansion of an item sends TVN_ITEMEXPANDING and
    // TVN_ITEMEXPANDED, later ones do not. False when the item cannot expand.
    bool tvExpand(int id, TreeItem item, int action = TVE_EXPAND);
    bool tvIsExpanded(int id, TreeItem item) const;
    // TVM_SELECTITEM: sends TVN_SELCHANGING (may refuse) and TVN_SELCHANGED.
    bool tvSelectItem(int id, TreeItem item);
    TreeItem tvGetSelection(int id) const;
    void tvSetImageList(int id, const ImageListRef& images);
    std::size_t tvItemCount(int id) const;

    // ---- Tab control -------------------------------------------------------
    int tabInsertItem(int id, int index, const std::wstring& text);
    int tabCount(int id) const;
    std::wstring tabGetItemText(int id, int index) const;
    int tabGetCurSel(int id) const;
    int tabSetCurSel(int id, int index);  // no notification, returns previous

    // ---- Date picker ---------------------------------------------------------
    DateTime dateGet(int id) const;
    bool dateSet(int id, const DateTime& value);  // no notification

    // ---- Spin ----------------------------------------------------------------
    void spinSetRange(int id, int lo, int hi);
    std::pair<int, int> spinGetRange(int id) const;
    // Sets the position; with UDS_SETBUDDYINT the buddy edit gets the number
    // (which fires its EN_CHANGE).
    int spinSetPos(int id, int pos);
    // With a buddy integer, the number read from the buddy's text.
    int spinGetPos(int id) const;
    void spinSetBuddy(int id, int buddyId);
    int spinGetBuddy(int id) const;

    // ---- Picture -------------------------------------------------------------
    void setBitmap(int id, int bitmapId);
    int getBitmap(int id) const;

    // ---- Custom controls -----------------------------------------------------
    std::intptr_t sendMessage(int id, unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    CustomControl* customControl(int id) const;
    // Used by a custom control to tell its dialog about a user action.
    void notifyParentCommand(int id, int notifyCode);
    // Used by a custom control whose content or selection changed, so that a
    // drawing backend shows it again.
    void customControlChanged(int id, Change what);
    std::intptr_t notifyParent(int id, NotifyInfo& info);

    // ---- Backends ------------------------------------------------------------
    void setObserver(DialogObserver* observer) { m_observer = observer; }
    DialogObserver* observer() const { return m_observer; }
    // Routes a command as the window procedure would (handler, then defaults).
    void dispatchCommand(int id, int notifyCode);
    std::intptr_t dispatchNotify(int id, NotifyInfo& info);
    // The focus moves as a user's click or tab would: kill/set focus notifications.
    void moveFocus(int id);

private:
    friend class UserInput;
    friend class DataExchange;

    Control& ctl(int id);
    const Control& ctl(int id) const;
    Control& ctlOf(int id, std::initializer_list<ControlKind> kinds, const char* operation);
    const Control& ctlOf(int id, std::initializer_list<ControlKind> kinds, const char* operation) const;
    bool buildControls();
    void tearDown();
    void changed(int id, Change what);
    void fireEditChange(const Control& c);
    void setTextNoNotify(Control& c, const std::wstring& text);
    bool treeSelect(Control& c, TreeItem item, int action);
    bool treeExpand(Control& c, TreeItem item, int action, bool byUser);
    void treeRemove(Control& c, TreeItem item);
    void radioGroupClicked(Control& c);
    std::vector<int> radioGroupOf(int id) const;
    std::size_t indexOf(int id) const;

    DialogTemplate m_template;
    Dialog* m_parent = nullptr;
    std::vector<Control> m_controls;
    std::wstring m_caption;
    int m_cx = 0;
    int m_cy = 0;
    bool m_created = false;
    bool m_modal = false;
    bool m_ended = false;
    bool m_windowVisible = false;
    bool m_windowEnabled = true;
    int m_result = 0;
    int m_focus = 0;
    DialogObserver* m_observer = nullptr;
};

// The windows of a process that are open now (modeless and modal), oldest first.
PLAT_API std::vector<Dialog*> openDialogs();

// Custom control classes ("XgoCtl TSTFList", ...). The factory is called when
// a dialog holding such a control is created.
using CustomControlFactory = std::function<std::shared_ptr<CustomControl>(Dialog& dialog, int controlId)>;
PLAT_API void registerCustomControlClass(const std::wstring& className, CustomControlFactory factory);
PLAT_API void unregisterCustomControlClass(const std::wstring& className);

}  // namespace plat::ui
