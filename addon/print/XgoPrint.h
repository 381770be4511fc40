#pragma once
// A print layout of the map seen through the host's layout operations: the
// only way the add-on touches a layout. Opening gives the host's working
// copy, so whatever is set here is lost unless saved, and every page starts
// again from the layout as stored (a text left empty never keeps the text
// of the page printed before).
//
// Block properties are read and written only at their own size; a host that
// reports another size is refused, nothing is read or written.
#include <xgo.h>

#include <cstdint>
#include <string>

// Property numbers of layout blocks.
inline constexpr long kBlockPropertyText = 10;     // narrow text, length + 1
inline constexpr long kBlockPropertyScale = 18;    // double, 1 / denominator
inline constexpr long kBlockPropertyCentreX = 25;  // int32, stored coordinates
inline constexpr long kBlockPropertyCentreY = 26;  // int32, stored coordinates
inline constexpr long kBlockPropertyExtent = 29;   // 4 x int32, read only
inline constexpr long kBlockPropertyShown = 40;    // int32, 0: left off the sheet
inline constexpr long kBlockKindText = 101;
inline constexpr long kBlockKindLegend = 108;
inline constexpr long kBlockPropertyLegendArea = 30;      // 4 x int32, stored coordinates
inline constexpr long kBlockPropertyLegendLeaveOut = 31;  // narrow text, length + 1

// Extent of a block as the host gives it (property 29).
struct BlockExtent {
    int32_t e0 = 0, e1 = 0, e2 = 0, e3 = 0;
};

class XgoPrint {
public:
    // Opens the named layout of the map (nothing when the map is null).
    XgoPrint(XGOMAP map, const std::wstring& layoutName);
    virtual ~XgoPrint() = default;
    XgoPrint(const XgoPrint&) = delete;
    XgoPrint& operator=(const XgoPrint&) = delete;

    // Both the map and the layout are there.
    bool IsValid() const { return m_map != nullptr && m_layout != nullptr; }

    // Leaves a block off the sheet (or draws it again); false when the block
    // is missing or the host refuses.
    bool ShowBlock(const std::wstring& blockName, bool shown);
    // Sets the text of a block (cut at its first NUL); false when the block
    // is missing or the host refuses.
    bool SetBlockText(const std::wstring& blockName, const std::wstring& text);
    // Leaves the block's text as the layout has it; always false.
    bool KeepBlockText(const std::wstring& blockName);
    // Scale of a map block (1 / denominator).
    bool SetMapBlockScale(const std::wstring& blockName, double value);
    // Centre of a map block; y is set only when x was.
    bool SetMapBlockCentre(const std::wstring& blockName, int32_t x, int32_t y);
    // Extent of a block after a refresh of the layout. A block whose extent
    // cannot be read shows "Problème lors du calcul de l'emprise du bloc
    // carte du TA"; a missing block fails without a message.
    bool GetMapBlockExtent(const std::wstring& blockName, BlockExtent& extent);
    // Every legend block lists the classes of the map drawn in `area` and
    // leaves out the subtypes of `leaveOutType` (the atlas's own). False
    // when the layout has no legend block or the host refuses.
    bool SetLegendArea(const XGORECT& area, const std::wstring& leaveOutType);
    // Saves the working copy under `name` in the map.
    bool SaveAs(const std::wstring& name);
    // Every text block named "%Field%" receives that field of the object
    // (empty when the object has no such field). A failure shows "Erreur
    // lors de la mise à jour dynamique des blocs textes !" and ends the walk.
    void FillFieldBlocks(XGOMAP map, XGOOBJECT* object);

    // Sends the working copy to the host's printer; false when refused.
    bool Print();
    // The block of that name; null when missing or no layout.
    XGOBLOCK FindBlock(const std::wstring& blockName) const;
    // A link from the block (or from `box`, stored coordinates inside a map
    // block) on the sheet this layout printed last, to the sheet bookmarked
    // `target`.
    bool AddLink(const std::wstring& blockName, const XGORECT* box, const std::wstring& target);

    XGOMAP m_map = nullptr;
    XGOLAYOUT m_layout = nullptr;

private:
    // Name of a block (two-call pattern); empty when it cannot be read.
    std::wstring BlockName(XGOBLOCK block) const;
    void WalkTextBlocks() const;
};
