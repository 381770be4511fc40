/*
 * Lets the user pick a folder from a tree control. onInitDialog inserts one item for each drive
 * letter whose drive type lies in 2..6, adds a network root, and then ExpandAlong opens the tree
 * along the starting path. An item gets its children only when it is first expanded, through
 * onNotify and FillFolder: local items from the subfolders of their ItemPath, network items
 * through FillFromNetwork, which maps share and folder items to native mount-point paths in
 * m_networkFolders. Selecting a local item shows its path and enables OK, while selecting a
 * network item disables OK. onDestroy copies the selected item's path into m_path before it clears
 * the tree.
 */
#include "addon/tiles/KvDirDlg.h"

#include "addon/res/TileDialogTemplates.h"
#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"

#include <vector>

using namespace plat::ui;

namespace {

// Text of the network root item; ExpandAlong also matches a path that starts with two backslashes
// against this text.
constexpr wchar_t kNetworkRootText[] = L"Network Neighborhood";
constexpr int kNetworkImage = 7;
constexpr int kFolderImage = 1;
constexpr int kSelectedFolderImage = 0;
// Network resources other than shares are shown with image display type + 7.
constexpr int kServerDisplayType = 2;
// A server item's image index is its display type plus this base: 2 + 7 = 9.
constexpr int kNetworkImageBase = 7;

// Shifts ASCII a-z and 0xE0..0xFE (0xF7 excluded) down by 32, e.g. 'a' (0x61) to 'A' (0x41); every
// other character is returned as is.
wchar_t Upper(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
    return c;
}

// The mirror of Upper: ASCII A-Z and 0xC0..0xDE (0xD7 excluded) move up by 32.
wchar_t Lower(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
    return c;
}

// Compares lengths first, then folds both sides to lower case, so "DATA" matches the tree text
// "Data".
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Always returns at least one part, with empty parts for leading, doubled or final separators:
// "C:\Data\" gives {"C:", "Data", ""}, "\\srv\x" gives {"", "", "srv", "x"}, and an empty path
// gives {""}. The `<=` lets the loop push the empty part that follows a final separator.
std::vector<std::wstring> SplitAtBackslash(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = path.find(L'\\', start);
        parts.push_back(path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return parts;
}

}  // namespace

// "DATA" or "dATA" becomes "Data"; an empty name stays empty.
std::wstring DisplayedFolderName(const std::wstring& name) {
    std::wstring out = name;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = i == 0 ? Upper(out[i]) : Lower(out[i]);
    return out;
}

KvDirDlg::KvDirDlg(std::wstring path, std::wstring caption)
    : Dialog(*FindAddOnDialogTemplate(IDD_DIR_CHOOSER)), m_path(std::move(path)), m_caption(std::move(caption)) {}

bool KvDirDlg::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(m_caption);
    tvSetImageList(IDC_DIR_TREE, ImageListRef{IDB_DIR_IMAGES, 17, 0xFFFFFF});
    // Drives whose type falls outside 2..6 are left out; a listed drive's type is also its image
    // index.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const int type = static_cast<int>(plat::driveType(letter));
        if (type < 2 || type > 6) continue;
        TreeInsert drive;
        drive.text = std::wstring(1, letter) + L":";
        drive.image = drive.selectedImage = type;
        // Each item is inserted with a children mark so it shows an expand button before its
        // folders are read; FillFolder removes the mark when it finds nothing.
        drive.childrenMark = true;
        tvInsertItem(IDC_DIR_TREE, drive);
    }
    TreeInsert network;
    network.text = kNetworkRootText;
    network.image = network.selectedImage = kNetworkImage;
    network.childrenMark = true;
    // Kept so that IsUnderNetworkRoot and FillFromNetwork can recognise the network branch.
    m_networkRoot = tvInsertItem(IDC_DIR_TREE, network);
    // Runs only after every top-level item exists, because the search starts at the root.
    ExpandAlong(m_path);
    return true;
}

// Matches the path's components level by level against child texts, ignoring case, and expands and
// selects each match. "C:\Data\" opens C: and then Data and skips the final empty part;
// "\\srv\share" first turns its two leading empty parts into the network root.
void KvDirDlg::ExpandAlong(const std::wstring& path) {
    TreeItem parent = TVI_ROOT;
    std::vector<std::wstring> parts = SplitAtBackslash(path);
    for (size_t i = 0; i < parts.size(); ++i) {
        std::wstring part = parts[i];
        if (part.empty()) {
            // "\\server\...": the network root; other empty components are
            // doubled or final separators.
            if (i != 0 || parts.size() < 2 || !parts[1].empty()) continue;
            part = kNetworkRootText;
            ++i;
        }
        TreeItem found = 0;
        // Starting from TVI_ROOT, the search covers the drive items and the network root.
        for (TreeItem child = tvGetChild(IDC_DIR_TREE, parent); child; child = tvGetNextSibling(IDC_DIR_TREE, child))
            if (EqualNoCase(tvGetItemText(IDC_DIR_TREE, child), part)) {
                found = child;
                break;
            }
        if (!found) return;  // expanded as far as the folders exist
        // Expanding fills the item's children through onNotify's expanding branch, so the next
        // component is searched among them.
        tvExpand(IDC_DIR_TREE, found);
        // An item expanded before does not notify again: select it here.
        if (tvGetSelection(IDC_DIR_TREE) != found) tvSelectItem(IDC_DIR_TREE, found);
        parent = found;
    }
}

// Prepends each ancestor's text followed by "\": the Data item under C: gives "C:\Data\", and a
// network item gives a path that begins with the network root's text.
std::wstring KvDirDlg::ItemPath(TreeItem item) const {
    std::wstring path;
    for (TreeItem i = item; i && i != TVI_ROOT; i = tvGetParent(IDC_DIR_TREE, i))
        path = tvGetItemText(IDC_DIR_TREE, i) + L"\\" + path;
    return path;
}

bool KvDirDlg::IsUnderNetworkRoot(TreeItem item) const {
    for (TreeItem i = item; i && i != TVI_ROOT; i = tvGetParent(IDC_DIR_TREE, i))
        if (i == m_networkRoot) return true;
    return false;
}

// Reached only for an item that has no children yet; if nothing is inserted, the item loses its
// children mark and with it its expand button.
void KvDirDlg::FillFolder(TreeItem item) {
    bool inserted = false;
    if (IsUnderNetworkRoot(item)) {
        inserted = FillFromNetwork(item);
    } else {
        for (const std::wstring& name : plat::listSubfolders(ItemPath(item))) {
            TreeInsert folder;
            folder.parent = item;
            folder.text = DisplayedFolderName(name);
            folder.image = kFolderImage;
            folder.selectedImage = kSelectedFolderImage;
            folder.childrenMark = true;
            tvInsertItem(IDC_DIR_TREE, folder);
            inserted = true;
        }
    }
    if (!inserted) tvSetChildrenMark(IDC_DIR_TREE, item, false);
}

// The network here is what is mounted: the root lists the servers of the
// mounted network file systems, a server its shares (inserted as folders,
// named by the shared path), and a share or a folder below it the folders
// of its mount point.
bool KvDirDlg::FillFromNetwork(TreeItem item) {
    bool inserted = false;
    if (item == m_networkRoot) {
        // Re-read every time the root is filled; the server level below reads this cached list.
        m_shares = plat::listNetworkShares();
        std::vector<std::wstring> servers;
        for (const plat::NetworkShare& share : m_shares) {
            // Servers are deduplicated ignoring case, so several shares of one server give a
            // single item.
            bool known = false;
            for (const std::wstring& server : servers)
                known = known || EqualNoCase(server, share.server);
            if (known) continue;
            servers.push_back(share.server);
            NetworkResourceRecord record;
            record.displayType = kServerDisplayType;
            record.remoteName = L"\\\\" + share.server;
            record.provider = plat::fromUtf8(share.fsType);
            m_records.push_back(record);
            TreeInsert server;
            server.parent = item;
            // The remote name without its two leading "\".
            server.text = share.server;
            server.image = server.selectedImage = kServerDisplayType + kNetworkImageBase;
            server.childrenMark = true;
            // The data is the size after push_back, i.e. index + 1: the first server gets 1 and
            // its record is m_records[0].
            server.data = static_cast<std::intptr_t>(m_records.size());
            tvInsertItem(IDC_DIR_TREE, server);
            inserted = true;
        }
        return inserted;
    }
    // A direct child of the network root is a server: its shares are the cached entries whose
    // server matches the item's text.
    if (tvGetParent(IDC_DIR_TREE, item) == m_networkRoot) {
        const std::wstring server = tvGetItemText(IDC_DIR_TREE, item);
        for (const plat::NetworkShare& share : m_shares) {
            if (!EqualNoCase(share.server, server)) continue;
            // "server\share" cut after its first "\": the share, as a folder.
            TreeInsert folder;
            folder.parent = item;
            folder.text = share.share;
            folder.image = kFolderImage;
            folder.selectedImage = kSelectedFolderImage;
            folder.childrenMark = true;
            // The share item is mapped to its mount point, and the deeper levels are read from
            // there.
            m_networkFolders[tvInsertItem(IDC_DIR_TREE, folder)] = share.mountPoint;
            inserted = true;
        }
        return inserted;
    }
    // Deeper items resolve only through m_networkFolders; an unmapped item inserts nothing, and
    // FillFolder then clears its mark.
    const auto native = m_networkFolders.find(item);
    if (native == m_networkFolders.end()) return false;
    for (const std::wstring& name : plat::listSubfolders(plat::fromUtf8(native->second.string()))) {
        TreeInsert folder;
        folder.parent = item;
        folder.text = DisplayedFolderName(name);
        folder.image = kFolderImage;
        folder.selectedImage = kSelectedFolderImage;
        folder.childrenMark = true;
        // Each child's native path is its parent's path plus the name in UTF-8, so expanding the
        // child needs no new lookup of the shares.
        m_networkFolders[tvInsertItem(IDC_DIR_TREE, folder)] = native->second / plat::toUtf8(name);
        inserted = true;
    }
    return inserted;
}

std::intptr_t KvDirDlg::onNotify(int id, int code, NotifyInfo& info) {
    if (id != IDC_DIR_TREE) return 0;
    if (code == TVN_ITEMEXPANDING) {
        const TreeItem item = info.treeItem;
        // Filled only while it has no children, so expanding it again does not insert duplicates.
        if (!tvGetChild(IDC_DIR_TREE, item)) FillFolder(item);
        if (tvGetSelection(IDC_DIR_TREE) != item) tvSelectItem(IDC_DIR_TREE, item);
        return 0;
    }
    if (code == TVN_SELCHANGED) {
        const TreeItem item = info.treeItem;
        const bool network = IsUnderNetworkRoot(item);
        // A network item is not a local folder: OK is disabled and the path field keeps the last
        // local path.
        enable(IDOK, !network);
        if (!network) setText(IDC_DIR_PATH, ItemPath(item));
    }
    return 0;
}

void KvDirDlg::onDestroy() {
    // Read before the items are deleted; with no selection, m_path keeps the starting path.
    if (const TreeItem selected = tvGetSelection(IDC_DIR_TREE)) m_path = ItemPath(selected);
    tvDeleteAllItems(IDC_DIR_TREE);
    // Its keys are item handles that the deletion has just made stale.
    m_networkFolders.clear();
    m_records.clear();
    Dialog::onDestroy();
}
