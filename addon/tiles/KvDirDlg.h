#pragma once
// The add-on's folder chooser (dialog 170): a tree of the drives and their
// folders, filled when an item is first expanded, that leaves the chosen
// folder ("C:\Data\Atlas\", every component followed by "\") in `m_path`.
#include "platform/paths/Paths.h"
#include "platform/ui/Dialog.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What the chooser keeps of a network resource that is not a share (a
// server): the fields of the standard network resource record.
struct NetworkResourceRecord {
    int scope = 0, type = 0, displayType = 0, usage = 0;
    std::wstring localName, remoteName, comment, provider;
};

class KvDirDlg : public plat::ui::Dialog {
public:
    // `path`: the folder to open at (expanded as far as it exists);
    // `caption`: the window's caption.
    KvDirDlg(std::wstring path, std::wstring caption);

    // The starting folder, then the folder selected when the dialog closed.
    std::wstring m_path;
    std::wstring m_caption;

    bool onInitDialog() override;
    std::intptr_t onNotify(int id, int code, plat::ui::NotifyInfo& info) override;
    void onDestroy() override;

    // Folder path of a tree item: its ancestors' texts and its own, each
    // followed by "\".
    std::wstring ItemPath(plat::ui::TreeItem item) const;

private:
    void FillFolder(plat::ui::TreeItem item);
    // Items under the network root: servers, their shares, the folders of a
    // share (through its mount point).
    bool FillFromNetwork(plat::ui::TreeItem item);
    bool IsUnderNetworkRoot(plat::ui::TreeItem item) const;
    void ExpandAlong(const std::wstring& path);

    plat::ui::TreeItem m_networkRoot = 0;
    // The mounted shares, read when the network root is first expanded.
    std::vector<plat::NetworkShare> m_shares;
    // Records of the server items (item data = index + 1).
    std::vector<NetworkResourceRecord> m_records;
    // Native folder of each share item and of each folder below one.
    std::map<plat::ui::TreeItem, std::filesystem::path> m_networkFolders;
};

// A folder name as the chooser shows it: first character in upper case, the
// rest in lower case (ASCII and Latin-1 letters).
std::wstring DisplayedFolderName(const std::wstring& name);
