#pragma once
// Runtime state of the controls of a dialog. The dialog owns it and changes it
// through its own methods; backends read it to draw the dialog.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Constants.h"
#include "platform/ui/DialogTemplate.h"

namespace plat::ui {

class Dialog;

// Calendar date and time of a date picker (local time, like SYSTEMTIME).
struct PLAT_API DateTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const DateTime&) const = default;
    bool isValid() const;
};

struct PLAT_API ListEntry {
    std::wstring text;
    std::intptr_t data = 0;
    bool selected = false;  // multi-selection list boxes
};

struct PLAT_API ListViewColumn {
    std::wstring text;
    int format = LVCFMT_LEFT;
    int width = 0;
};

struct PLAT_API ListViewItem {
    std::vector<std::wstring> texts;  // [0] is the label, then one per sub-item
    std::intptr_t data = 0;
    bool selected = false;
};

struct PLAT_API TreeNode {
    std::wstring text;
    int image = 0;
    int selectedImage = 0;
    bool childrenMark = false;  // shows an expand button even without children
    bool expanded = false;
    bool expandedOnce = false;
    std::intptr_t data = 0;
    TreeItem parent = 0;
    std::vector<TreeItem> children;
};

// Image list attached to a tree or list view: a bitmap resource cut into
// images `imageWidth` pixels wide, `maskColour` transparent (0xRRGGBB).
struct PLAT_API ImageListRef {
    int bitmapId = 0;
    int imageWidth = 0;
    std::uint32_t maskColour = 0xFFFFFF;
};

// What a drawing backend shows of a custom control made of items, a tree or
// a drop-down list (the host's type/subtype/field pickers).
struct PLAT_API CustomItem {
    std::wstring text;
    std::wstring path;  // how the control's text actions name it; empty: cannot be chosen
    int level = 0;      // depth in the tree, 0 at the root
    bool expanded = false;
    bool selected = false;
};

struct PLAT_API CustomView {
    bool combo = false;             // a drop-down list: one item chosen ("select <path>")
    bool multiple = false;          // a tree where several items may be selected
    std::vector<CustomItem> items;  // display order, a parent before its children
    int chosen = -1;                // combo: index of the chosen item, -1 none
};

// Interface of a control implemented outside the toolkit, created by class
// name (see registerCustomControlClass). It receives window messages from its
// dialog and reports user actions with Dialog::notifyParentCommand.
class PLAT_API CustomControl {
public:
    virtual ~CustomControl() = default;
    virtual std::intptr_t sendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // A scripted user acts on the control; `action` is the control's own
    // textual form (documented by the control). Throws UiError when impossible.
    virtual void userAction(const std::wstring& action) = 0;
    // One line describing the visible content, for transcripts and diagnostics.
    virtual std::wstring describe() const { return {}; }
    // Its items for a drawing backend; none for a control it cannot draw.
    // The backend reports the user's choices through userAction's text forms
    // ("select <path>", "unselect <path>"), as a scripted user does.
    virtual std::optional<CustomView> view() const { return std::nullopt; }
};

struct PLAT_API Control {
    ControlTemplate tpl;  // id, kind, style, className as created
    DlgRect rect;         // current position (moveControl)
    std::wstring text;    // caption, edit text, combo edit text
    bool enabled = true;
    bool visible = true;
    int check = BST_UNCHECKED;  // radio / check box
    int imageId = 0;            // picture bitmap / button icon

    // list box, combo box
    std::vector<ListEntry> entries;
    int curSel = -1;

    // list view
    std::vector<ListViewColumn> columns;
    std::vector<ListViewItem> rows;
    int editingRow = -1;  // row whose label is being edited in place

    // tree view
    std::map<TreeItem, TreeNode> nodes;
    std::vector<TreeItem> roots;
    TreeItem treeSelection = 0;
    TreeItem nextTreeItem = 1;
    ImageListRef imageList;

    // tab control: labels in `entries`, current tab in `curSel`

    // date picker
    DateTime date;

    // spin
    int spinMin = 0;
    int spinMax = 100;
    int spinPos = 0;
    int buddyId = 0;

    // custom control
    std::shared_ptr<CustomControl> custom;

    ControlKind kind() const { return tpl.kind; }
    int id() const { return tpl.id; }
    unsigned style() const { return tpl.style; }
};

}  // namespace plat::ui
