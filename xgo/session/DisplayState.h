#pragma once
// Display state of one map: what is shown and how. The renderer, the
// document writer and the desktop host read it through this class; the
// add-on changes it through xgo.h.
//
//  - Subtype visibility (kept in the engine's schema; shown by default).
//  - Draw layers per subtype (kept in the schema too; 0 by default): the
//    renderer draws layer after layer, so an add-on's frames stand above the
//    base map without the renderer knowing the add-on.
//  - Views, numbered from 1 (view 1 always exists); one is current.
//  - Styles per view and subtype: a base style, and one per level 1-12 once a
//    style is applied to that level. Objects may carry their own style.
//  - Label layers: a field of a subtype written at each of its objects.
//  - Display tabs: named, stored subtype visibility sets.
//
// Style values are the host's: colours are Windows COLORREF values
// (0x00BBGGRR, as RGB(r, g, b) builds them), pattern 0 = hollow, 1 = solid,
// 2-7 = hatches (horizontal, vertical, forward diagonal, backward diagonal,
// cross, diagonal cross), widths in tenths of a millimetre. For lines:
// colour 1 and width 1 draw the line, colour 2 and width 2 a casing below it
// (width 2 = 0: none). For surfaces: colour 1 / width 1 the outline, colour 2
// the fill, colour 3 the hatch colour. Points and texts use colour 1.

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "xgo.h"

namespace xgo {

struct Style {
    int32_t colour1 = 0x000000;
    int32_t colour2 = 0xFFFFFF;
    int32_t colour3 = 0x000000;
    int32_t pattern = 0;
    uint16_t width1 = 1;
    uint16_t width2 = 0;
    bool operator==(const Style&) const = default;
};

struct SubtypeRef {
    short type = 0;
    short subtype = 0;
    auto operator<=>(const SubtypeRef&) const = default;
};

constexpr long kStyleLevels = 12;
constexpr long kMaxViews = 64;
constexpr long kLabelLayerFlags = 16;  // the only kind of virtual layer: labels
constexpr long kLayerPropertyField = 100;
constexpr long kLayerPropertyHeight = 101;
// Tab numbers run from 1 up to this (they are never reused).
constexpr long kMaxTabNumber = 0x7FFFFFFF;

// A style the host owns for (view, subtype): XgoGetSubtypeStyle hands out its
// address; setters change it in place (it is the subtype's base style in that view).
struct StyleSlot {
    XGOMAP map = nullptr;
    long view = 1;
    SubtypeRef subtype;
    Style style;
};

// A label layer writes a field of a subtype at each of its objects. It has
// its own (virtual) subtype in the layer type: XgoGetLayerTypeSubtype answers
// it, and its visibility is the layer's. The schema never lists virtual
// subtypes, so types keep their subtype counts. Labels are drawn for the
// visible objects of the subtype while both the subtype and the layer are shown.
struct LabelLayer {
    XGOMAP map = nullptr;
    SubtypeRef subtype;  // subtype whose objects are labelled
    SubtypeRef own;      // the layer's virtual subtype
    long flags = kLabelLayerFlags;
    long field = 0;    // property 100: field shown (0 = none yet)
    long height = 0;   // property 101: text height, tenths of mm (0 = the renderer's)
    std::string name;  // ANSI; empty until named
};

struct DisplayTab {
    long number = 0;
    std::string name;  // ANSI
    long flags = 0;
    // Stored by XgoStoreTab: every subtype and label layer of the map.
    std::map<SubtypeRef, bool> visibility;
};

class Map;
struct StyleRules;

class MapDisplay {
public:
    explicit MapDisplay(Map& map);
    MapDisplay(const MapDisplay&) = delete;
    MapDisplay& operator=(const MapDisplay&) = delete;

    XGOMAP handle() const { return handle_; }
    Map& map() const { return map_; }

    // ---- Visibility (real and virtual subtypes; false when absent)
    bool subtypeExists(SubtypeRef ref) const;
    bool subtypeVisible(SubtypeRef ref) const;
    bool setSubtypeVisible(SubtypeRef ref, bool visible);
    // Draw layer (kept in the schema beside visibility; 0 when absent).
    int subtypeDrawLayer(SubtypeRef ref) const;
    bool setSubtypeDrawLayer(SubtypeRef ref, int layer);
    // Every live subtype of the map, in schema order, then the label layers'.
    std::vector<SubtypeRef> allSubtypes() const;

    // ---- Views
    long currentView() const { return currentView_; }
    long viewCount() const { return viewCount_; }
    // Views 1..kMaxViews; making a view current creates the views up to it.
    bool setCurrentView(long view);

    // ---- Styles
    // The base style slot of a subtype in a view (created on first use, starting
    // from view 1's base style, else the default). Null for a bad view.
    StyleSlot* styleSlot(long view, SubtypeRef ref);
    const StyleSlot* findStyleSlot(long view, SubtypeRef ref) const;
    bool setLevelStyle(long view, SubtypeRef ref, long level, const Style& style);
    std::optional<Style> levelStyle(long view, SubtypeRef ref, long level) const;
    // What to draw a subtype with at a level: that level's style, else the
    // view's base style, else view 1's, else the default.
    Style effectiveStyle(long view, SubtypeRef ref, long level) const;
    void setObjectStyle(XGOOBJECT* object, const Style& style) { objectStyles_[object] = style; }
    std::optional<Style> objectStyle(XGOOBJECT* object) const;
    const std::unordered_map<XGOOBJECT*, Style>& objectStyles() const { return objectStyles_; }
    bool ownsStyle(const StyleSlot* slot) const;
    // Every style slot and level style, for saving (level 0 = base style).
    struct StyleEntry {
        long view;
        SubtypeRef ref;
        long level;  // 0 = base style
        Style style;
    };
    std::vector<StyleEntry> styleEntries() const;
    void forgetObject(XGOOBJECT* object) { objectStyles_.erase(object); }

    // ---- Style rules by attribute value (StyleRules.h); null: none. A
    // subtype they name is drawn with them instead of its subtype styles.
    const std::shared_ptr<const StyleRules>& styleRules() const { return rules_; }
    void setStyleRules(std::shared_ptr<const StyleRules> rules) { rules_ = std::move(rules); }

    // ---- For the renderer
    // A live object that is shown: its own flag and its subtype's.
    bool objectShown(XGOOBJECT* object) const;
    // What to draw an object with: its own style, else its subtype's at that level.
    Style drawStyle(long view, XGOOBJECT* object, long level) const;

    // ---- Label layers
    // Creates a layer on `subtype` with its virtual subtype in `layerType`.
    // Null when either is absent or the layer cannot be numbered.
    LabelLayer* createLayer(SubtypeRef subtype, short layerType, long flags);
    // Layers whose labelled subtype is gone are dropped first.
    const std::vector<std::unique_ptr<LabelLayer>>& layers();
    bool ownsLayer(const LabelLayer* layer) const;
    // The layer whose virtual subtype this is; null when none.
    LabelLayer* layerOf(SubtypeRef own);
    // Named layer; null when none.
    LabelLayer* findLayer(const std::string& name);
    // Names a layer. A name is unique in the map: another layer of that name on
    // the same subtype is replaced (dropped); one on another subtype makes it fail.
    bool nameLayer(LabelLayer* layer, const std::string& name);
    // Labels of the layer are drawn (subtype and layer both shown, a field chosen).
    bool layerShown(const LabelLayer& layer) const;

    // ---- Display tabs
    // Pointers stay valid until the next tab is created or deleted.
    // Null when the name is taken or empty, or the numbers are exhausted.
    DisplayTab* createTab(const std::string& name, long flags);
    DisplayTab* findTab(const std::string& name);
    DisplayTab* tab(long number);
    bool deleteTab(long number);
    const std::vector<DisplayTab>& tabs() const { return tabs_; }
    long currentTab() const { return currentTab_; }
    void setCurrentTab(long number) { currentTab_ = number; }

    // ---- Restoring a saved map (documents): states put back as saved.
    // A layer whose virtual subtype exists already (restored with the schema)
    // adopts it; otherwise a new one is made. Null when the subtype is absent.
    LabelLayer* restoreLayer(const LabelLayer& saved);
    // False when the number is outside 1..kMaxTabNumber or the number or
    // the name is taken.
    bool restoreTab(const DisplayTab& saved);

private:
    struct SubtypeStyles {
        std::unique_ptr<StyleSlot> base;
        std::array<std::optional<Style>, kStyleLevels> levels;
    };
    const SubtypeStyles* findStyles(long view, SubtypeRef ref) const;

    void purgeLayers();
    void dropLayer(const LabelLayer* layer);

    Map& map_;
    XGOMAP handle_;
    long currentView_ = 1;
    long viewCount_ = 1;
    std::map<std::pair<long, SubtypeRef>, SubtypeStyles> styles_;
    std::unordered_map<XGOOBJECT*, Style> objectStyles_;
    std::unordered_set<const StyleSlot*> slots_;
    std::vector<std::unique_ptr<LabelLayer>> layers_;
    std::vector<DisplayTab> tabs_;
    std::shared_ptr<const StyleRules> rules_;
    long nextTab_ = 1;
    long currentTab_ = 0;
};

}  // namespace xgo
