// Dialog: tree views (items, expansion, selection).
#include "platform/ui/Dialog.h"

#include <algorithm>

#include "platform/ui/TextFold.h"

namespace plat::ui {

TreeItem Dialog::tvInsertItem(int id, const TreeInsert& ins) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvInsertItem");
    // TVI_ROOT or 0 means the top level. An unknown parent returns 0 and inserts nothing.
    TreeItem parent = (ins.parent == TVI_ROOT) ? 0 : ins.parent;
    if (parent != 0 && !c.nodes.count(parent)) return 0;
    std::vector<TreeItem>& siblings = parent == 0 ? c.roots : c.nodes[parent].children;
    // Each insert takes the next value of the control's nextTreeItem counter as its handle.
    TreeItem handle = c.nextTreeItem++;
    TreeNode node;
    node.text = ins.text;
    node.image = ins.image;
    node.selectedImage = ins.selectedImage;
    node.childrenMark = ins.childrenMark;
    node.data = ins.data;
    node.parent = parent;
    // TVI_LAST, and any insertAfter that is not one of the siblings, append at the end. TVI_FIRST
    // puts the item first. A known sibling puts it right after that sibling.
    std::size_t pos = siblings.size();
    if (ins.insertAfter == TVI_FIRST) {
        pos = 0;
    } else if (ins.insertAfter == TVI_SORT) {
        // Compares detail::fold text and walks past every sibling whose folded text is not
        // greater. Equal texts therefore keep insertion order: with siblings folding to a, b, c, a
        // new b lands at position 2, after the old b. The result is only ordered if the siblings
        // already are.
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

// Recursively drops the item and all its descendants from nodes, and clears the tree selection if
// it lies in the removed subtree. It does not unlink the item from its parent's child list;
// tvDeleteItem does that first. Clearing the selection here sends no selection notification.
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
    // TVI_ROOT empties the whole tree and always reports success.
    if (item == TVI_ROOT) {
        tvDeleteAllItems(id);
        return true;
    }
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return false;
    TreeItem parent = it->second.parent;
    // The item is removed from its parent's children (or from roots) before its subtree is erased.
    std::vector<TreeItem>& siblings = parent == 0 ? c.roots : c.nodes[parent].children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    treeRemove(c, item);
    changed(id, Change::Items);
    return true;
}

void Dialog::tvDeleteAllItems(int id) {
    Control& c = ctlOf(id, {ControlKind::TreeView}, "tvDeleteAllItems");
    // The selection is cleared without notification. nextTreeItem is not reset, so handles given
    // out after this continue from the old counter.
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
    // TVI_ROOT or 0 yields the first top-level item, the same result as tvGetRoot.
    if (item == TVI_ROOT || item == 0) return c.roots.empty() ? 0 : c.roots.front();
    auto it = c.nodes.find(item);
    if (it == c.nodes.end() || it->second.children.empty()) return 0;
    return it->second.children.front();
}

TreeItem Dialog::tvGetNextSibling(int id, TreeItem item) const {
    const Control& c = ctlOf(id, {ControlKind::TreeView}, "tvGetNextSibling");
    auto it = c.nodes.find(item);
    if (it == c.nodes.end()) return 0;
    // Looks up the item's position in its parent's list, or in roots, and returns the entry after
    // it. The last sibling and an unknown item both give 0.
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
    // The pointer refers to the control's own node storage, so read it before any call that may
    // delete items.
    return it == c.nodes.end() ? nullptr : &it->second;
}

bool Dialog::tvItemHasChildren(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    // childrenMark lets an item report children, and be expanded, before any child has been
    // inserted.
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
    // Unlike the other setters, changing item data signals no change.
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
    // The action is masked with TVE_TOGGLE, and a toggle resolves to collapse or expand from the
    // current state. Collapsing never notifies, and it also succeeds on an item that is already
    // collapsed.
    int op = action & TVE_TOGGLE;
    if (op == TVE_TOGGLE) op = it->second.expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (op == TVE_COLLAPSE) {
        if (!it->second.expanded) return true;
        it->second.expanded = false;
        changed(id, Change::Items);
        return true;
    }
    if (it->second.expanded) return true;
    // Expanding an item with neither children nor childrenMark fails.
    if (!it->second.childrenMark && it->second.children.empty()) return false;
    // Notifications are sent only after creation, and only for expansions driven by the user or
    // the item's first expansion. A program re-expanding an item after a collapse is therefore
    // silent. A nonzero answer to TVN_ITEMEXPANDING refuses the expansion.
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
    // The handler may have deleted the item, in which case the expansion fails.
    if (node == again.nodes.end()) return false;
    node->second.expanded = true;
    // expandedOnce is set even when no notification went out. An item expanded by the program
    // before creation therefore gets no notification on its next program-driven expansion after
    // creation.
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
    // Program calls pass byUser false, so only an item's first expansion notifies.
    return treeExpand(c, item, action, false);
}

bool Dialog::tvIsExpanded(int id, TreeItem item) const {
    const TreeNode* n = tvNode(id, item);
    return n && n->expanded;
}

bool Dialog::treeSelect(Control& c, TreeItem item, int action) {
    const int id = c.id();
    // Item 0 clears the selection, and an unknown item fails. Selecting the current item returns
    // true and sends nothing.
    if (item != 0 && !c.nodes.count(item)) return false;
    if (c.treeSelection == item) return true;
    TreeItem old = c.treeSelection;
    if (m_created) {
        NotifyInfo info;
        info.code = TVN_SELCHANGING;
        info.treeItem = item;
        info.treeItemOld = old;
        info.action = action;
        // A nonzero answer to TVN_SELCHANGING refuses the change.
        if (dispatchNotify(id, info) != 0) return false;
    }
    Control& again = ctl(id);
    // The target is looked up again because the handler may have deleted it.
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
    // Accepts list views as well as tree views.
    ctlOf(id, {ControlKind::TreeView, ControlKind::ListView}, "tvSetImageList").imageList = images;
    changed(id, Change::Items);
}

std::size_t Dialog::tvItemCount(int id) const {
    // Counts nodes at every depth, not only the top-level items.
    return ctlOf(id, {ControlKind::TreeView}, "tvItemCount").nodes.size();
}

}  // namespace plat::ui
