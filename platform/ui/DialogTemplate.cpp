/*
 * Turns control kinds into readable names, looks up control templates by id, and provides the ctl
 * builders that fill ControlTemplate records for resource tables. Every builder goes through one
 * local helper that sets id, kind, text, rectangle and style. Builders then add the field their
 * kind needs, such as tab labels, a bitmap id or a class name. Some builders force style bits of
 * their own, so a caller's style argument is ORed with those bits rather than replacing them.
 */
#include "platform/ui/DialogTemplate.h"

namespace plat::ui {

// The return after the switch catches values outside the named enumerators.
const wchar_t* controlKindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Static:
            return L"static";
        case ControlKind::GroupBox:
            return L"group box";
        case ControlKind::PushButton:
            return L"push button";
        case ControlKind::DefPushButton:
            return L"default push button";
        case ControlKind::RadioButton:
            return L"radio button";
        case ControlKind::CheckBox:
            return L"check box";
        case ControlKind::Edit:
            return L"edit";
        case ControlKind::ListBox:
            return L"list box";
        case ControlKind::ComboBox:
            return L"combo box";
        case ControlKind::ListView:
            return L"list view";
        case ControlKind::TreeView:
            return L"tree view";
        case ControlKind::Tab:
            return L"tab control";
        case ControlKind::DatePicker:
            return L"date picker";
        case ControlKind::Spin:
            return L"spin";
        case ControlKind::Picture:
            return L"picture";
        case ControlKind::Custom:
            return L"custom control";
    }
    return L"control";
}

// Scans the controls in declaration order, so when ids repeat the first matching template wins.
// The returned pointer points into controls and is only good while that vector keeps its size.
const ControlTemplate* DialogTemplate::find(int controlId) const {
    for (const auto& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

namespace ctl {

namespace {
// Shared by every builder below. Fields it does not set (hidden, imageId, className, items) keep
// their defaults until a builder sets them.
ControlTemplate make(int id, ControlKind kind, std::wstring text, DlgRect r, unsigned style) {
    ControlTemplate t;
    t.id = id;
    t.kind = kind;
    t.text = std::move(text);
    t.rect = r;
    t.style = style;
    return t;
}
}  // namespace

ControlTemplate label(int id, std::wstring text, DlgRect r, unsigned style) {
    return make(id, ControlKind::Static, std::move(text), r, style);
}
// A group box always gets style 0; this builder takes no style argument.
ControlTemplate group(int id, std::wstring text, DlgRect r) {
    return make(id, ControlKind::GroupBox, std::move(text), r, 0);
}
ControlTemplate button(int id, std::wstring text, DlgRect r, unsigned style) {
    return make(id, ControlKind::PushButton, std::move(text), r, style);
}
// BS_DEFPUSHBUTTON is ORed into whatever style the caller passes, so a default button can never
// lose that flag.
ControlTemplate defButton(int id, std::wstring text, DlgRect r, unsigned style) {
    return make(id, ControlKind::DefPushButton, std::move(text), r, style | BS_DEFPUSHBUTTON);
}
// groupStart adds both WS_GROUP and WS_TABSTOP, so the button that opens a group is also its tab
// stop. Buttons created with groupStart false get neither bit from here.
ControlTemplate radio(int id, std::wstring text, DlgRect r, bool groupStart, unsigned style) {
    return make(id, ControlKind::RadioButton, std::move(text), r, style | (groupStart ? WS_GROUP | WS_TABSTOP : 0u));
}
ControlTemplate check(int id, std::wstring text, DlgRect r, unsigned style) {
    return make(id, ControlKind::CheckBox, std::move(text), r, style);
}
ControlTemplate edit(int id, DlgRect r, unsigned style, std::wstring text) {
    return make(id, ControlKind::Edit, std::move(text), r, style);
}
ControlTemplate listBox(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::ListBox, {}, r, style);
}
ControlTemplate combo(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::ComboBox, {}, r, style);
}
ControlTemplate listView(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::ListView, {}, r, style);
}
ControlTemplate treeView(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::TreeView, {}, r, style);
}
// The labels are stored in items, and the style is fixed to WS_TABSTOP with no way to pass other
// bits.
ControlTemplate tab(int id, DlgRect r, std::vector<std::wstring> labels) {
    auto t = make(id, ControlKind::Tab, {}, r, WS_TABSTOP);
    t.items = std::move(labels);
    return t;
}
ControlTemplate datePicker(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::DatePicker, {}, r, style);
}
ControlTemplate spin(int id, DlgRect r, unsigned style) {
    return make(id, ControlKind::Spin, {}, r, style);
}
// The style is always SS_BITMAP, plus SS_NOTIFY when clickable is true. bitmapId is stored in
// imageId.
ControlTemplate picture(int id, int bitmapId, DlgRect r, bool clickable) {
    auto t = make(id, ControlKind::Picture, {}, r, SS_BITMAP | (clickable ? SS_NOTIFY : 0u));
    t.imageId = bitmapId;
    return t;
}
// The class name goes to className and the caption text stays empty.
ControlTemplate custom(int id, std::wstring className, DlgRect r, unsigned style) {
    auto t = make(id, ControlKind::Custom, {}, r, style);
    t.className = std::move(className);
    return t;
}

}  // namespace ctl
}  // namespace plat::ui
