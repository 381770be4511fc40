#pragma once
// Command 1307: the whole atlas concatenated into large tiles of K x K small
// tiles, K asked in dialog 264.
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>

// Dialog 264: the ratio K (0 until a value of at least 2 was confirmed).
class CDlgConcatBatch : public plat::ui::Dialog {
public:
    CDlgConcatBatch();

    int32_t m_rapport = 0;

    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
};

// Handler of command 1307.
void ConcatenateTilesCommand();

// Every block of K x K small tiles of the active atlas becomes a large tile
// with its bands and cells; the small tiles it covers are hidden and the
// cross-references between the new large tiles computed. Nothing for K < 2.
// Refused (with a warning, before any change) when the atlas already has
// large tiles or a name to give is already a page of the atlas.
void ConcatenateAtlasTiles(int32_t ratio);

// Name of the large tile started by a small tile: the pattern with every
// "%field%" replaced by `fieldValue` when `field` is not empty and the value
// is not empty, else "GD_" followed by the small tile's number.
std::wstring LargeTileName(const std::wstring& pattern, const std::wstring& field, const std::wstring& fieldValue,
                           const std::wstring& smallNumber);
// The field named in a pattern: the text between its first "%" and the next
// one; empty when there are fewer than two.
std::wstring PatternField(const std::wstring& pattern);
