#pragma once
// Tile renumbering (command 1315): a table of every page of the active atlas
// in which a page number is edited in place. Each accepted edit renumbers the
// page in the map at once, with its bands and cells, the association of the
// small tiles of a large tile, and every reference that named the old number.
#include "platform/ui/Dialog.h"

#include <xgo.h>

#include <string>
#include <unordered_map>
#include <vector>

// One page of the table.
struct RenumRow {
    XGOOBJECT* object = nullptr;
    std::wstring number, nord, sud, ouest, est;
    std::wstring type;  // "Grande" or "Petite"
};

class AtlDlgRenumTuile : public plat::ui::Dialog {
public:
    // `shown`: large tiles, then visible small tiles; `hidden`: small tiles
    // reading "Invisible"; `unlisted`: small tiles with any other visibility
    // text, not shown but renumbered references and numbers all the same.
    AtlDlgRenumTuile(std::vector<RenumRow> shown, std::vector<RenumRow> hidden, std::vector<RenumRow> unlisted);

    bool onInitDialog() override;
    std::intptr_t onNotify(int id, int code, plat::ui::NotifyInfo& info) override;
    void onOK() override;

    // End of the edit of row `row` (shown rows only) with `text`; answers
    // whether the number was accepted and applied.
    bool EndEdit(int row, const std::wstring& text);
    // Replaces the whole element `from` by `to` in every row's references and
    // writes the changed ones to their page.
    void ReplaceRenvoiNumber(const std::wstring& from, const std::wstring& to);

    bool confirmed = false;
    const std::vector<RenumRow>& ShownRows() const { return m_shown; }
    const std::vector<std::wstring>& ModifiedNumbers() const { return m_modified; }

private:
    void FillRow(int row);
    bool IsModified(const std::wstring& number) const;

    std::vector<RenumRow> m_shown, m_hidden, m_unlisted;
    std::vector<std::wstring> m_modified;
    // How many rows carry each number, for the duplicate checks.
    std::unordered_map<std::wstring, int> m_shownNumbers, m_otherNumbers;
};

// Renumbers one page in the map: its number, its bands and cells, and for a
// large tile the association of its small tiles. `object` is the page (null:
// looked up by `from`).
void RenumberAtlasObject(const std::wstring& from, const std::wstring& to, const std::wstring& type,
                         XGOOBJECT* object = nullptr);

// The rows of the table for the atlas: large tiles then visible small tiles
// (`shown`), hidden small tiles, small tiles of any other visibility text.
// False when the atlas's D subtype is missing.
bool LoadRenumRows(XGOMAP map, const std::wstring& atlasName, std::vector<RenumRow>& shown,
                   std::vector<RenumRow>& hidden, std::vector<RenumRow>& unlisted);

// Command 1315.
void RenumTuile();
