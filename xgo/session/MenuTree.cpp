/*
 * Keeps the menu bar as a flat vector of items in insertion order, plus a map from each parent
 * handle to its children's handles in display order. Both structures must change together. The
 * constructor seeds the host's menus. insert places add-on items next to or inside an anchor and
 * hands out handles counting up from 1000. removeOwnedBy drops an add-on's items and everything
 * under them from both structures. dump walks the child lists from the bar. Every lookup by handle
 * or command id is a linear scan of items_.
 */
#include "xgo/session/MenuTree.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace xgo {

// The host menus get handles 1 to 4 and 99 under the bar, and are marked popup so they can take
// kFirstChild or kLastChild children. Their host flag keeps them out of findCommand and
// removeOwnedBy.
MenuTree::MenuTree() {
    const std::pair<std::int32_t, const wchar_t*> hostMenus[] = {
        {1, L"&Fichier"}, {2, L"&Edition"}, {3, L"&Affichage"}, {4, L"Fe&nêtre"}, {kHostHelpMenu, L"&?"}};
    for (const auto& [handle, caption] : hostMenus) {
        Item item;
        item.handle = handle;
        item.parent = kMenuBar;
        item.caption = caption;
        item.popup = true;
        item.host = true;
        items_.push_back(item);
        children_[kMenuBar].push_back(handle);
    }
}

const MenuTree::Item* MenuTree::find(std::int32_t handle) const {
    for (const Item& item : items_)
        if (item.handle == handle) return &item;
    return nullptr;
}

// Id 0 never matches, since separators and host menus all carry 0.
const MenuTree::Item* MenuTree::findCommand(int id) const {
    if (id == 0) return nullptr;
    for (const Item& item : items_)
        if (!item.host && !item.separator && item.id == id) return &item;
    return nullptr;
}

std::int32_t MenuTree::insert(std::int32_t anchor, int id, const std::wstring& caption, unsigned flags,
                              const std::wstring& owner) {
    const Item* anchorItem = find(anchor);
    if (!anchorItem) return 0;

    std::int32_t parent = 0;
    size_t position = 0;
    // kLastChild is tested before kFirstChild, so both flags together mean last. A flags value
    // without kBefore, including 0, places the item after the anchor.
    if (flags & (kLastChild | kFirstChild)) {
        if (!anchorItem->popup) return 0;
        parent = anchor;
        auto& list = children_[parent];
        position = (flags & kLastChild) ? list.size() : 0;
    } else {
        parent = anchorItem->parent;
        auto& list = children_[parent];
        // For an anchor at slot 2, kBefore gives 2 and otherwise 3. An anchor missing from the
        // list gives the list's size, and the min below keeps the insertion in range.
        const size_t at = static_cast<size_t>(std::find(list.begin(), list.end(), anchor) - list.begin());
        position = (flags & kBefore) ? at : at + 1;
    }

    Item item;
    item.handle = nextHandle_++;
    item.parent = parent;
    item.flags = flags;
    item.separator = (flags & kSeparator) != 0;
    // A separator overrides kPopup and gets no id and no caption.
    item.popup = !item.separator && (flags & kPopup) != 0;
    item.id = item.separator ? 0 : id;
    item.caption = item.separator ? std::wstring() : caption;
    item.owner = owner;
    auto& list = children_[parent];
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), item.handle);
    items_.push_back(std::move(item));
    // The handle is read back from the stored element, because item has been moved from.
    return items_.back().handle;
}

std::vector<std::int32_t> MenuTree::children(std::int32_t parent) const {
    auto it = children_.find(parent);
    return it == children_.end() ? std::vector<std::int32_t>{} : it->second;
}

void MenuTree::removeOwnedBy(const std::wstring& owner) {
    std::unordered_set<std::int32_t> doomed;
    for (const Item& item : items_)
        if (!item.host && item.owner == owner) doomed.insert(item.handle);
    // Whatever sits inside a removed submenu goes with it.
    bool grew = true;
    // Passes repeat until one adds nothing, so nested submenus of any depth go whatever the item
    // order. The bar's handle 0 is never doomed, since no item has it, so host menus survive.
    while (grew) {
        grew = false;
        for (const Item& item : items_)
            if (!doomed.count(item.handle) && doomed.count(item.parent)) {
                doomed.insert(item.handle);
                grew = true;
            }
    }
    std::erase_if(items_, [&](const Item& item) { return doomed.count(item.handle) > 0; });
    // The child list of a removed submenu is dropped whole; every other list only loses the doomed
    // handles.
    for (auto it = children_.begin(); it != children_.end();) {
        if (doomed.count(it->first)) {
            it = children_.erase(it);
            continue;
        }
        std::erase_if(it->second, [&](std::int32_t h) { return doomed.count(h) > 0; });
        ++it;
    }
}

std::wstring MenuTree::dump() const {
    std::wstring out;
    // A std::function is used so the lambda can call itself; recursion follows popup items only.
    std::function<void(std::int32_t, int)> walk = [&](std::int32_t parent, int depth) {
        for (std::int32_t handle : children(parent)) {
            const Item* item = find(handle);
            if (!item) continue;
            out.append(static_cast<size_t>(depth) * 2, L' ');
            if (item->separator) {
                out += L"----";
            } else {
                out += item->caption;
                if (item->id) out += L" [" + std::to_wstring(item->id) + L"]";
            }
            // Flags are printed only for add-on items, since host menus were not inserted with
            // any.
            if (!item->host) out += L" {" + std::to_wstring(item->flags) + L"}";
            out += L"\n";
            if (item->popup) walk(handle, depth + 1);
        }
    };
    walk(kMenuBar, 0);
    return out;
}

}  // namespace xgo
