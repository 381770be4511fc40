#pragma once
// The host's custom controls "XgoCtl TSTFList" and "XgoCtl TSTFCombo" as
// controls of the dialog toolkit. The control keeps its own model (the items
// it shows, which are selected, the chosen one of a combo); it reads the map
// through xgo.h when it is (re)filled. A drawing backend shows `items()` and
// reports the user's choices through selectItems / chooseItem; the scripted
// user goes through userAction with the text forms:
//   select <path>    tree: selects the item (added to the selection when the
//                    style allows several), combo: chooses it
//   unselect <path>  tree: takes the item out of the selection
//   clear            tree: empties the selection
// A path names the type, then the subtype, then the field, separated by "\"
// ("Atlas\Pages\NumPage", "Rues"); the root item is never addressed.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "xgo_controls.h"

namespace plat::ui {
class Dialog;
}

namespace xgo::controls {

struct HostItem {
    XGOCTLITEM id{};
    std::wstring text;
    int level = 0;          // 0 root, 1 type, 2 subtype, 3 field
    bool expanded = false;  // opened when filled (the depth message)
    bool selected = false;
};

class SchemaControl : public plat::ui::CustomControl {
public:
    SchemaControl(plat::ui::Dialog& dialog, int controlId, bool combo);

    std::intptr_t sendMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void userAction(const std::wstring& action) override;
    // "items: <Map>, Type, Type\Subtype (*), ..." (* selected); a combo
    // starts with "chosen: Type\Subtype; " ("chosen: none; ").
    std::wstring describe() const override;
    // Items with their paths, the combo's choice and whether the tree takes
    // several items (what the Qt backend draws).
    std::optional<plat::ui::CustomView> view() const override;

    bool isCombo() const { return m_combo; }
    // Items in display order (a parent before its children).
    const std::vector<HostItem>& items() const { return m_items; }
    // "Type\Subtype\Field" of an item (empty for the root).
    std::wstring pathOf(std::size_t item) const;
    std::optional<std::size_t> findPath(const std::wstring& path) const;
    // The combo's choice, (0, 0) when none.
    short currentType() const { return m_currentType; }
    short currentSubtype() const { return m_currentSubtype; }

    // User actions (drawing backends and the scripted user).
    void selectItem(std::size_t item, bool add);
    void unselectItem(std::size_t item);
    void clearSelection();
    // Chooses a type or subtype item of a combo and tells the dialog
    // (CBN_SELCHANGE).
    void chooseItem(std::size_t item);

private:
    void fill();
    bool shown(short type, short subtype) const;

    plat::ui::Dialog& m_dialog;
    int m_id;
    bool m_combo;
    XGOMAP m_map = nullptr;
    int m_depth = 0;
    unsigned m_content = 0;
    unsigned m_style = 0;
    XGOCTLFILTER m_filter = nullptr;
    short m_currentType = 0;
    short m_currentSubtype = 0;
    std::vector<HostItem> m_items;
};

// Registers both classes with the dialog toolkit (again: no harm).
void registerHostControls();

}  // namespace xgo::controls
