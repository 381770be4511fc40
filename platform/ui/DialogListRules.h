#pragma once
// Rules of list boxes and combo boxes shared by the dialog's control access
// and its list operations: sorting, and what makes a combo box editable.
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/TextFold.h"

namespace plat::ui::detail {

inline bool isSorted(const Control& c) {
    if (c.kind() == ControlKind::ListBox) return (c.style() & LBS_SORT) != 0;
    if (c.kind() == ControlKind::ComboBox) return (c.style() & CBS_SORT) != 0;
    return false;
}

inline bool isEditableCombo(const Control& c) {
    return c.kind() == ControlKind::ComboBox && (c.style() & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
}

// Insertion point of a sorted list, after entries that compare equal.
inline int sortedPosition(const std::vector<ListEntry>& entries, const std::wstring& text) {
    auto key = detail::fold(text);
    int i = 0;
    for (; i < static_cast<int>(entries.size()); ++i)
        if (key < detail::fold(entries[static_cast<std::size_t>(i)].text)) break;
    return i;
}

}  // namespace plat::ui::detail
