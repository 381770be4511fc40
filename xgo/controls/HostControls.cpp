/*
 * Builds the schema tree and schema combo controls that dialogs host. SchemaControl keeps a flat
 * list of items (map root, types, subtypes, fields), each with a nesting level, and rebuilds it
 * from the map's enumeration calls when XGOCTL_FILL arrives. The map, depth, content flags, style
 * and filter are set by earlier messages and are only read at fill time. Selection (tree) or the
 * current type and subtype (combo) change through messages or through scripted user actions that
 * name items by backslash-separated paths, and every change is reported to the dialog. view()
 * turns the list into what the dialog draws, and registerHostControls registers both classes.
 */
#include "xgo/controls/HostControls.h"

#include <memory>

#include "xgo_host.h"

#include "platform/codepage/CodePage.h"
#include "platform/ui/Constants.h"
#include "platform/ui/Dialog.h"

namespace xgo::controls {

namespace {

using plat::ui::UiError;

// A narrow name through the two-call pattern of xgo.h (length, then text).
template <typename Get>
std::string narrowName(Get get) {
    // A call with a null buffer asks for the length only; a negative answer is taken as failure
    // and gives an empty name.
    const long length = get(nullptr, 0);
    if (length < 0) return {};
    // One extra byte holds the terminator written by the second call, which resize then drops: for
    // length 5, six bytes are filled and five are kept.
    std::string buffer(std::size_t(length) + 1, '\0');
    get(buffer.data(), length + 1);
    buffer.resize(std::size_t(length));
    return buffer;
}

std::wstring typeName(XGOMAP map, short type) {
    // Type, subtype and field names are decoded as ANSI, while the map name below is decoded as
    // UTF-8.
    return plat::fromAnsi(narrowName([&](char* b, long n) { return XgoGetTypeName(map, type, b, n); }));
}

std::wstring subtypeName(XGOMAP map, short type, short subtype) {
    return plat::fromAnsi(narrowName([&](char* b, long n) { return XgoGetSubtypeName(map, type, subtype, b, n); }));
}

std::wstring fieldName(XGOMAP map, short type, short subtype, long field) {
    return plat::fromAnsi(
        narrowName([&](char* b, long n) { return XgoGetFieldName(map, type, subtype, field, b, n); }));
}

std::wstring mapName(XGOMAP map) {
    return plat::fromUtf8(narrowName([&](char* b, long n) { return XgoHostGetMapName(map, b, n); }));
}

// Empty parts are dropped, so leading, trailing or doubled backslashes do not count: "\\T\\\\S\\"
// gives {"T", "S"}.
std::vector<std::wstring> splitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::wstring current;
    for (wchar_t c : path) {
        if (c == L'\\') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

SchemaControl::SchemaControl(plat::ui::Dialog& dialog, int controlId, bool combo)
    : m_dialog(dialog), m_id(controlId), m_combo(combo) {}

// Without a filter every item is shown; with one, a nonzero answer keeps the item.
bool SchemaControl::shown(short type, short subtype) const {
    return !m_filter || m_filter(type, subtype) != 0;
}

// The list is rebuilt from scratch, and it stays empty without a map or with no content flags.
// Levels are 0 for the root, 1 for types, 2 for subtypes and 3 for fields. With depth 2, levels 0
// and 1 start expanded, and subtypes and fields start collapsed.
void SchemaControl::fill() {
    m_items.clear();
    if (!m_map || m_content == 0) return;
    auto add = [&](short type, short subtype, long field, std::wstring text, int level) {
        HostItem item;
        item.id = XGOCTLITEM{type, subtype, int32_t(field)};
        item.text = std::move(text);
        item.level = level;
        item.expanded = level < m_depth;
        m_items.push_back(std::move(item));
    };
    if ((m_content & XGOCTL_SHOW_ROOT) && shown(0, 0)) add(0, 0, 0, mapName(m_map), 0);
    // Without the types flag only the root can appear. A type rejected by the filter also hides
    // all its subtypes and fields.
    if (!(m_content & XGOCTL_SHOW_TYPES)) return;
    for (short t = XgoGetFirstType(m_map); t != 0; t = XgoGetNextType(m_map, t)) {
        if (!shown(t, 0)) continue;
        add(t, 0, 0, typeName(m_map, t), 1);
        if (!(m_content & XGOCTL_SHOW_SUBTYPES)) continue;
        for (short s = XgoGetFirstSubtype(m_map, t); s != 0; s = XgoGetNextSubtype(m_map, t, s)) {
            if (!shown(t, s)) continue;
            add(t, s, 0, subtypeName(m_map, t, s), 2);
            // The X and Y system fields come before the numbered fields, all at level 3.
            if (m_content & XGOCTL_SHOW_SYSTEM_FIELDS)
                for (long f : {long(XGO_FIELD_X), long(XGO_FIELD_Y)})
                    add(t, s, f, fieldName(m_map, t, s, f), 3);
            // Fields are numbered from 1 in creation order and never removed.
            if (m_content & XGOCTL_SHOW_FIELDS)
                for (long f = 1; XgoGetFieldType(m_map, t, s, f) != 0; ++f)
                    add(t, s, f, fieldName(m_map, t, s, f), 3);
        }
    }
}

// Setters answer 1, while unknown messages and null output or input pointers answer 0. Changing
// the map, depth, content or filter has no effect until the next XGOCTL_FILL.
std::intptr_t SchemaControl::sendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
        case XGOCTL_FILL:
            fill();
            m_dialog.customControlChanged(m_id, plat::ui::Change::Items);
            return 1;
        case XGOCTL_SET_MAP:
            m_map = reinterpret_cast<XGOMAP>(lParam);
            return 1;
        case XGOCTL_SET_DEPTH:
            m_depth = int(wParam);
            return 1;
        case XGOCTL_SET_CONTENT:
            m_content = unsigned(wParam);
            return 1;
        case XGOCTL_SELECTED_COUNT: {
            std::intptr_t n = 0;
            for (const HostItem& item : m_items)
                n += item.selected;
            return n;
        }
        case XGOCTL_GET_SELECTED: {
            auto* out = reinterpret_cast<XGOCTLITEM*>(lParam);
            if (!out) return 0;
            std::intptr_t n = 0;
            for (const HostItem& item : m_items)
                if (item.selected && std::uintptr_t(n) < wParam) out[n++] = item.id;
            return n;
        }
        case XGOCTL_CLEAR_SELECTION:
            clearSelection();
            return 1;
        case XGOCTL_SET_CURRENT: {
            // The input holds a type and a subtype; when the type is 0 the subtype is forced to 0.
            // The pair is not checked against the list.
            const auto* in = reinterpret_cast<const int16_t*>(lParam);
            if (!in) return 0;
            m_currentType = in[0];
            m_currentSubtype = in[0] != 0 ? in[1] : 0;
            m_dialog.customControlChanged(m_id, plat::ui::Change::Selection);
            return 1;
        }
        case XGOCTL_GET_CURRENT: {
            auto* out = reinterpret_cast<int16_t*>(lParam);
            if (!out) return 0;
            out[0] = m_currentType;
            out[1] = m_currentSubtype;
            // Answers nonzero only when a type is current; the pair is written either way.
            return m_currentType != 0;
        }
        case XGOCTL_SET_STYLE:
            m_style = unsigned(wParam);
            return 1;
        case XGOCTL_SET_FILTER:
            m_filter = reinterpret_cast<XGOCTLFILTER>(lParam);
            return 1;
        default:
            return 0;
    }
}

// The root has an empty path. A field item's last part is its displayed text, which fill took from
// the field name.
std::wstring SchemaControl::pathOf(std::size_t index) const {
    const HostItem& item = m_items.at(index);
    if (item.level == 0) return {};
    std::wstring path = typeName(m_map, item.id.type);
    if (item.level >= 2) path += L"\\" + subtypeName(m_map, item.id.type, item.id.subtype);
    if (item.level >= 3) path += L"\\" + item.text;
    return path;
}

std::optional<std::size_t> SchemaControl::findPath(const std::wstring& path) const {
    const std::vector<std::wstring> parts = splitPath(path);
    // A path of one to three parts matches the first item at that level whose path splits the same
    // way, so the root can never be found.
    if (parts.empty() || parts.size() > 3) return std::nullopt;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].level == int(parts.size()) && splitPath(pathOf(i)) == parts) return i;
    return std::nullopt;
}

void SchemaControl::selectItem(std::size_t index, bool add) {
    HostItem& item = m_items.at(index);
    // Unless an item is added in the multiple-selection style, all other items are unselected
    // first.
    if (!add || !(m_style & XGOCTL_STYLE_MULTIPLE))
        for (HostItem& other : m_items)
            other.selected = false;
    item.selected = true;
    m_dialog.customControlChanged(m_id, plat::ui::Change::Selection);
}

void SchemaControl::unselectItem(std::size_t index) {
    m_items.at(index).selected = false;
    m_dialog.customControlChanged(m_id, plat::ui::Change::Selection);
}

void SchemaControl::clearSelection() {
    for (HostItem& item : m_items)
        item.selected = false;
    m_dialog.customControlChanged(m_id, plat::ui::Change::Selection);
}

void SchemaControl::chooseItem(std::size_t index) {
    const HostItem& item = m_items.at(index);
    // Only types and subtypes can be chosen. The parent gets CBN_SELCHANGE, as from a combo box
    // whose selection changed.
    if (item.level != 1 && item.level != 2) throw UiError(L"only a type or a subtype can be chosen: " + pathOf(index));
    m_currentType = item.id.type;
    m_currentSubtype = item.id.subtype;
    m_dialog.customControlChanged(m_id, plat::ui::Change::Selection);
    m_dialog.notifyParentCommand(m_id, plat::ui::CBN_SELCHANGE);
}

void SchemaControl::userAction(const std::wstring& action) {
    // The verb is the text before the first space, and the rest is the path. The lookup runs only
    // when a verb needs it, so "clear" never searches.
    const std::size_t space = action.find(L' ');
    const std::wstring verb = action.substr(0, space);
    const std::wstring path = space == std::wstring::npos ? std::wstring() : action.substr(space + 1);
    auto item = [&]() {
        const std::optional<std::size_t> found = findPath(path);
        if (!found) throw UiError(L"no item \"" + path + L"\" in " + describe());
        return *found;
    };
    // A combo accepts only "select", which chooses. A tree accepts "select", which adds to the
    // selection, "unselect", and "clear" with no path. Anything else throws with the accepted
    // forms.
    if (verb == L"select" && m_combo) {
        chooseItem(item());
    } else if (verb == L"select") {
        selectItem(item(), true);
    } else if (verb == L"unselect" && !m_combo) {
        unselectItem(item());
    } else if (verb == L"clear" && !m_combo && path.empty()) {
        clearSelection();
    } else {
        throw UiError(L"unknown action \"" + action + L"\" (select <path>" +
                      (m_combo ? std::wstring(L")") : std::wstring(L", unselect <path>, clear)")));
    }
}

std::wstring SchemaControl::describe() const {
    std::wstring text;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (!text.empty()) text += L", ";
        // The root appears as <name>, and selected items are marked with (*).
        text += m_items[i].level == 0 ? L"<" + m_items[i].text + L">" : pathOf(i);
        if (m_items[i].selected) text += L" (*)";
    }
    if (m_combo) {
        std::wstring chosen = L"none";
        if (m_currentType != 0) {
            chosen = typeName(m_map, m_currentType);
            if (m_currentSubtype != 0) chosen += L"\\" + subtypeName(m_map, m_currentType, m_currentSubtype);
        }
        return L"chosen: " + chosen + L"; items: " + text;
    }
    return L"items: " + text;
}

std::optional<plat::ui::CustomView> SchemaControl::view() const {
    plat::ui::CustomView v;
    v.combo = m_combo;
    v.multiple = (m_style & XGOCTL_STYLE_MULTIPLE) != 0;
    v.items.reserve(m_items.size());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const HostItem& item = m_items[i];
        plat::ui::CustomItem shown;
        shown.text = item.text;
        // A combo chooses types and subtypes; a tree selects any item but the root.
        if (item.level > 0 && (!m_combo || item.level <= 2)) shown.path = pathOf(i);
        shown.level = item.level;
        shown.expanded = item.expanded;
        shown.selected = item.selected;
        // A type item is chosen only when no subtype is current, because the level must be 2 when
        // a subtype is set and 1 otherwise.
        if (m_combo && m_currentType != 0 && item.id.type == m_currentType && item.id.subtype == m_currentSubtype &&
            item.level == (m_currentSubtype != 0 ? 2 : 1))
            v.chosen = int(i);
        v.items.push_back(std::move(shown));
    }
    return v;
}

void registerHostControls() {
    // The tree class creates non-combo controls, and the combo class creates combo ones.
    plat::ui::registerCustomControlClass(XGOCTL_TREE_CLASS, [](plat::ui::Dialog& dialog, int id) {
        return std::make_shared<SchemaControl>(dialog, id, false);
    });
    plat::ui::registerCustomControlClass(XGOCTL_COMBO_CLASS, [](plat::ui::Dialog& dialog, int id) {
        return std::make_shared<SchemaControl>(dialog, id, true);
    });
}

}  // namespace xgo::controls
