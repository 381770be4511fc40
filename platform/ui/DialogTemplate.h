#pragma once
// Dialog templates: plain data describing a dialog (the equivalent of a DIALOG
// resource). Programs keep them as resources, e.g. a function returning the
// template for a resource id, and build `Dialog` objects from them.
//
// Positions and sizes are in dialog units, as in resource scripts; a backend
// maps them to pixels.
#include <string>
#include <vector>

#include "platform/PlatformApi.h"
#include "platform/ui/Constants.h"

namespace plat::ui {

struct PLAT_API DlgRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    bool operator==(const DlgRect&) const = default;
};

enum class ControlKind {
    Static,    // text label (SS_NOTIFY makes it clickable: STN_CLICKED)
    GroupBox,  // frame with a title
    PushButton,
    DefPushButton,  // the default button (Enter)
    RadioButton,    // BS_AUTORADIOBUTTON unless style says BS_RADIOBUTTON; WS_GROUP starts a group
    CheckBox,       // BS_AUTOCHECKBOX unless style says BS_CHECKBOX / BS_3STATE
    Edit,           // ES_NUMBER, ES_PASSWORD, ES_MULTILINE, ES_READONLY, ...
    ListBox,        // LBS_NOTIFY, LBS_SORT, LBS_MULTIPLESEL / LBS_EXTENDEDSEL
    ComboBox,       // CBS_DROPDOWNLIST (choice only) or CBS_DROPDOWN (editable)
    ListView,       // LVS_REPORT with columns; LVS_EDITLABELS for in-place label editing
    TreeView,
    Tab,
    DatePicker,
    Spin,     // up-down control; UDS_AUTOBUDDY takes the previous control as buddy
    Picture,  // bitmap `imageId`; SS_NOTIFY makes it clickable (STN_CLICKED)
    Custom,   // control of a registered class (`className`), e.g. "XgoCtl TSTFList"
};

PLAT_API const wchar_t* controlKindName(ControlKind kind);

struct PLAT_API ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::wstring text;  // caption / initial text
    DlgRect rect;
    unsigned style = 0;               // kind-specific styles plus WS_GROUP, WS_TABSTOP, WS_DISABLED
    bool hidden = false;              // not WS_VISIBLE
    int imageId = 0;                  // Picture: bitmap resource; buttons with BS_ICON: icon resource
    std::wstring className;           // Custom: registered class name
    std::vector<std::wstring> items;  // initial entries of list/combo boxes, tab labels
};

// Dialog-level styles.
constexpr unsigned DS_MODALFRAME = 0x0080;
constexpr unsigned DS_CENTER = 0x0800;
constexpr unsigned DS_CONTROL = 0x0400;  // child panel inside another dialog

struct PLAT_API DialogTemplate {
    int id = 0;
    std::wstring caption;
    int cx = 0;  // size in dialog units
    int cy = 0;
    unsigned style = DS_MODALFRAME;
    bool modeless = false;    // created with Dialog::create rather than doModal
    bool childPanel = false;  // a panel embedded in another dialog
    std::vector<ControlTemplate> controls;

    const ControlTemplate* find(int controlId) const;
};

// Short builders for resource tables: ctl::edit(1100, {10, 10, 80, 12}, ES_NUMBER).
namespace ctl {
PLAT_API ControlTemplate label(int id, std::wstring text, DlgRect r, unsigned style = SS_LEFT);
PLAT_API ControlTemplate group(int id, std::wstring text, DlgRect r);
PLAT_API ControlTemplate button(int id, std::wstring text, DlgRect r, unsigned style = WS_TABSTOP);
PLAT_API ControlTemplate defButton(int id, std::wstring text, DlgRect r, unsigned style = WS_TABSTOP);
PLAT_API ControlTemplate radio(int id, std::wstring text, DlgRect r, bool groupStart,
                               unsigned style = BS_AUTORADIOBUTTON);
PLAT_API ControlTemplate check(int id, std::wstring text, DlgRect r, unsigned style = BS_AUTOCHECKBOX | WS_TABSTOP);
PLAT_API ControlTemplate edit(int id, DlgRect r, unsigned style = ES_AUTOHSCROLL | WS_TABSTOP, std::wstring text = {});
PLAT_API ControlTemplate listBox(int id, DlgRect r, unsigned style = LBS_NOTIFY | WS_TABSTOP);
PLAT_API ControlTemplate combo(int id, DlgRect r, unsigned style = CBS_DROPDOWNLIST | WS_TABSTOP);
PLAT_API ControlTemplate listView(int id, DlgRect r, unsigned style = LVS_REPORT | LVS_SINGLESEL | WS_TABSTOP);
PLAT_API ControlTemplate treeView(int id, DlgRect r,
                                  unsigned style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_TABSTOP);
PLAT_API ControlTemplate tab(int id, DlgRect r, std::vector<std::wstring> labels = {});
PLAT_API ControlTemplate datePicker(int id, DlgRect r, unsigned style = DTS_SHORTDATEFORMAT | WS_TABSTOP);
PLAT_API ControlTemplate spin(int id, DlgRect r,
                              unsigned style = UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
PLAT_API ControlTemplate picture(int id, int bitmapId, DlgRect r, bool clickable = false);
PLAT_API ControlTemplate custom(int id, std::wstring className, DlgRect r, unsigned style = WS_TABSTOP);
}  // namespace ctl

}  // namespace plat::ui
