/*
 * Keeps one map's display state on top of the engine Map. Visibility and draw layers are written
 * straight into the schema's Subtype records, while views, styles, object styles, label layers and
 * tabs live in this object. Styles are keyed by (view, subtype) in an ordered map; each entry
 * holds a lazily created base StyleSlot, whose address serves as a handle and is recorded in
 * slots_, plus optional per-level styles that effectiveStyle and drawStyle resolve in order of
 * precedence. Each label layer owns a virtual subtype in the schema; createLayer, layers, layerOf
 * and findLayer first drop layers whose subtypes have vanished. Tab numbers come from a counter
 * that only grows.
 */
#include "xgo/session/DisplayState.h"

#include <algorithm>

#include "xgo/engine/Map.h"

namespace xgo {

// The handle is cached so new style slots and label layers can be stamped with it.
MapDisplay::MapDisplay(Map& map) : map_(map), handle_(map.handle()) {}

bool MapDisplay::subtypeExists(SubtypeRef ref) const {
    return map_.schema().subtype(ref.type, ref.subtype) != nullptr;
}

bool MapDisplay::subtypeVisible(SubtypeRef ref) const {
    const Subtype* s = map_.schema().subtype(ref.type, ref.subtype);
    return s && s->visible;
}

bool MapDisplay::setSubtypeVisible(SubtypeRef ref, bool visible) {
    Subtype* s = map_.schema().subtype(ref.type, ref.subtype);
    if (!s) return false;
    s->visible = visible;
    return true;
}

int MapDisplay::subtypeDrawLayer(SubtypeRef ref) const {
    const Subtype* s = map_.schema().subtype(ref.type, ref.subtype);
    return s ? s->drawLayer : 0;
}

// Virtual subtypes belong to label layers; their draw layer cannot be changed here.
bool MapDisplay::setSubtypeDrawLayer(SubtypeRef ref, int layer) {
    Subtype* s = map_.schema().subtype(ref.type, ref.subtype);
    if (!s || s->isVirtual) return false;
    s->drawLayer = layer;
    return true;
}

// The schema walk does not list virtual subtypes, so label layers' own subtypes are appended
// afterwards. Only those still present are kept, since this const method cannot purge.
std::vector<SubtypeRef> MapDisplay::allSubtypes() const {
    std::vector<SubtypeRef> out;
    const Schema& schema = map_.schema();
    for (int t = schema.firstType(); t; t = schema.nextType(t))
        for (int st = schema.firstSubtype(t); st; st = schema.nextSubtype(t, st))
            out.push_back({static_cast<short>(t), static_cast<short>(st)});
    for (const auto& l : layers_)
        if (subtypeExists(l->own)) out.push_back(l->own);
    return out;
}

// The view count only grows: with one view, setCurrentView(5) makes views 2-4 valid for styles as
// well, and a later setCurrentView(2) keeps the count at 5.
bool MapDisplay::setCurrentView(long view) {
    if (view < 1 || view > kMaxViews) return false;
    currentView_ = view;
    viewCount_ = std::max(viewCount_, view);
    return true;
}

// Uses find rather than operator[], so reading never creates an entry.
const MapDisplay::SubtypeStyles* MapDisplay::findStyles(long view, SubtypeRef ref) const {
    auto it = styles_.find({view, ref});
    return it == styles_.end() ? nullptr : &it->second;
}

// operator[] creates the entry. The base slot sits behind a unique_ptr so its address, the
// handed-out handle, stays put, and it is recorded in slots_ for ownsStyle. A new slot in view 3
// copies view 1's base style once; later view 1 changes do not reach it.
StyleSlot* MapDisplay::styleSlot(long view, SubtypeRef ref) {
    if (view < 1 || view > viewCount_) return nullptr;
    SubtypeStyles& entry = styles_[{view, ref}];
    if (!entry.base) {
        entry.base = std::make_unique<StyleSlot>();
        entry.base->map = handle_;
        entry.base->view = view;
        entry.base->subtype = ref;
        slots_.insert(entry.base.get());
        if (view != 1)
            if (const SubtypeStyles* first = findStyles(1, ref); first && first->base)
                entry.base->style = first->base->style;
    }
    return entry.base.get();
}

const StyleSlot* MapDisplay::findStyleSlot(long view, SubtypeRef ref) const {
    const SubtypeStyles* s = findStyles(view, ref);
    return s ? s->base.get() : nullptr;
}

// Level 1 is stored at index 0. The base slot is created first so every styled entry has a base
// for styleEntries and lookups.
bool MapDisplay::setLevelStyle(long view, SubtypeRef ref, long level, const Style& style) {
    if (view < 1 || view > viewCount_ || level < 1 || level > kStyleLevels) return false;
    styleSlot(view, ref);  // a styled subtype always has a base style
    styles_[{view, ref}].levels[static_cast<size_t>(level - 1)] = style;
    return true;
}

// No view range check: a missing entry simply answers nullopt.
std::optional<Style> MapDisplay::levelStyle(long view, SubtypeRef ref, long level) const {
    if (level < 1 || level > kStyleLevels) return std::nullopt;
    const SubtypeStyles* s = findStyles(view, ref);
    return s ? s->levels[static_cast<size_t>(level - 1)] : std::nullopt;
}

// Example: view 3, level 5 unset and no base in view 3, but a base in view 1, gives view 1's base
// style.
Style MapDisplay::effectiveStyle(long view, SubtypeRef ref, long level) const {
    if (auto s = levelStyle(view, ref, level)) return *s;
    if (const StyleSlot* slot = findStyleSlot(view, ref)) return slot->style;
    if (const StyleSlot* slot = findStyleSlot(1, ref)) return slot->style;
    return Style{};
}

bool MapDisplay::ownsStyle(const StyleSlot* slot) const {
    return slot && slots_.count(slot) > 0;
}

std::optional<Style> MapDisplay::objectStyle(XGOOBJECT* object) const {
    auto it = objectStyles_.find(object);
    if (it == objectStyles_.end()) return std::nullopt;
    return it->second;
}

// A live object is shown only when its own flag and its subtype's visibility are both set.
bool MapDisplay::objectShown(XGOOBJECT* object) const {
    const auto index = map_.liveIndex(object);
    if (!index || !map_.objectVisible(*index)) return false;
    const Object& o = map_.object(*index);
    return subtypeVisible({o.typeNo, o.subtypeNo});
}

// An object's own style overrides every view and level; an object that is no longer live gets the
// default Style.
Style MapDisplay::drawStyle(long view, XGOOBJECT* object, long level) const {
    if (auto own = objectStyle(object)) return *own;
    const auto index = map_.liveIndex(object);
    if (!index) return Style{};
    const Object& o = map_.object(*index);
    return effectiveStyle(view, {o.typeNo, o.subtypeNo}, level);
}

// Entries come out ordered by view and then subtype, since styles_ is an ordered map: each base
// first as level 0, then the set levels in ascending order.
std::vector<MapDisplay::StyleEntry> MapDisplay::styleEntries() const {
    std::vector<StyleEntry> out;
    for (const auto& [key, s] : styles_) {
        if (s.base) out.push_back({key.first, key.second, 0, s.base->style});
        for (long level = 1; level <= kStyleLevels; ++level)
            if (const auto& l = s.levels[static_cast<size_t>(level - 1)])
                out.push_back({key.first, key.second, level, *l});
    }
    return out;
}

// Doomed layers are collected first, because dropLayer erases from layers_ and would break the
// loop over it.
void MapDisplay::purgeLayers() {
    std::vector<const LabelLayer*> gone;
    for (const auto& l : layers_)
        if (!subtypeExists(l->subtype) || !subtypeExists(l->own)) gone.push_back(l.get());
    for (const LabelLayer* l : gone)
        dropLayer(l);
}

// The virtual subtype is marked deleted in the schema; erasing destroys the LabelLayer, so
// pointers to it dangle afterwards.
void MapDisplay::dropLayer(const LabelLayer* layer) {
    if (Subtype* own = map_.schema().subtype(layer->own.type, layer->own.subtype); own && own->isVirtual)
        map_.schema().markSubtypeDeleted(*own);
    std::erase_if(layers_, [&](const std::unique_ptr<LabelLayer>& l) { return l.get() == layer; });
}

// The source must be a real subtype. Example: source "Roads" with "Roads#label1" already in
// layerType gives "Roads#label2".
LabelLayer* MapDisplay::createLayer(SubtypeRef subtype, short layerType, long flags) {
    purgeLayers();
    Schema& schema = map_.schema();
    const Subtype* source = schema.subtype(subtype.type, subtype.subtype);
    Type* target = schema.type(layerType);
    if (!source || source->isVirtual || !target) return nullptr;
    // The virtual subtype's name only has to be unique within its type.
    std::string name;
    for (int n = 1;; ++n) {
        name = source->name + "#label" + std::to_string(n);
        if (!schema.subtypeByName(layerType, name)) break;
    }
    Subtype* own = schema.createVirtualSubtype(*target, name, XGO_KIND_TEXT);
    if (!own) return nullptr;
    auto layer = std::make_unique<LabelLayer>();
    layer->map = handle_;
    layer->subtype = subtype;
    layer->own = {static_cast<short>(own->typeNo), static_cast<short>(own->number)};
    layer->flags = flags;
    layers_.push_back(std::move(layer));
    return layers_.back().get();
}

const std::vector<std::unique_ptr<LabelLayer>>& MapDisplay::layers() {
    purgeLayers();
    return layers_;
}

// Compares pointers only and does not purge.
bool MapDisplay::ownsLayer(const LabelLayer* layer) const {
    return std::any_of(layers_.begin(), layers_.end(), [&](const auto& l) { return l.get() == layer; });
}

LabelLayer* MapDisplay::layerOf(SubtypeRef own) {
    purgeLayers();
    for (const auto& l : layers_)
        if (l->own == own) return l.get();
    return nullptr;
}

// Unnamed layers hold an empty name, so an empty query is refused rather than matching them.
LabelLayer* MapDisplay::findLayer(const std::string& name) {
    purgeLayers();
    if (name.empty()) return nullptr;
    for (const auto& l : layers_)
        if (l->name == name) return l.get();
    return nullptr;
}

// Example: layer A on subtype (2,3) holds "x". Naming layer B on (2,3) "x" drops A and B takes the
// name; if B labels (2,4), the call fails and A keeps it.
bool MapDisplay::nameLayer(LabelLayer* layer, const std::string& name) {
    if (!layer || name.empty() || !ownsLayer(layer)) return false;
    if (LabelLayer* other = findLayer(name); other && other != layer) {
        // Re-creating an atlas structure makes the same layer again: the new one
        // replaces the old. A name held on another subtype is a real clash.
        if (other->subtype != layer->subtype) return false;
        dropLayer(other);
    }
    layer->name = name;
    return true;
}

// Only the layer-level conditions; each object's own visibility is checked separately.
bool MapDisplay::layerShown(const LabelLayer& layer) const {
    return layer.field != 0 && subtypeVisible(layer.subtype) && subtypeVisible(layer.own);
}

// If the saved virtual subtype came back with the schema and no layer claims it, a copy of the
// saved layer adopts it with this map's handle. Otherwise a new layer is made in the saved own
// type, or in the labelled subtype's type when that is 0, and the saved field is set. A name clash
// leaves the layer unnamed rather than failing.
LabelLayer* MapDisplay::restoreLayer(const LabelLayer& saved) {
    Schema& schema = map_.schema();
    if (!schema.subtype(saved.subtype.type, saved.subtype.subtype)) return nullptr;
    LabelLayer* layer = nullptr;
    if (const Subtype* own = schema.subtype(saved.own.type, saved.own.subtype);
        own && own->isVirtual && !layerOf(saved.own)) {
        auto l = std::make_unique<LabelLayer>(saved);
        l->map = handle_;
        layers_.push_back(std::move(l));
        layer = layers_.back().get();
    } else {
        layer = createLayer(saved.subtype, saved.own.type ? saved.own.type : saved.subtype.type, saved.flags);
        if (!layer) return nullptr;
        layer->field = saved.field;
    }
    if (!saved.name.empty() && !nameLayer(layer, saved.name)) layer->name.clear();
    return layer;
}

// nextTab_ is raised past the restored number so later tabs never collide: restoring tab 7 while
// nextTab_ is 3 makes it 8.
bool MapDisplay::restoreTab(const DisplayTab& saved) {
    if (saved.number < 1 || saved.number > kMaxTabNumber || saved.name.empty() || tab(saved.number) ||
        findTab(saved.name))
        return false;
    tabs_.push_back(saved);
    nextTab_ = std::max(nextTab_, saved.number + 1);
    return true;
}

// Numbers are never reused after a delete. The returned pointer is into tabs_ and is invalidated
// by the next push_back.
DisplayTab* MapDisplay::createTab(const std::string& name, long flags) {
    if (name.empty() || findTab(name) || nextTab_ > kMaxTabNumber) return nullptr;
    DisplayTab t;
    t.number = nextTab_++;
    t.name = name;
    t.flags = flags;
    tabs_.push_back(std::move(t));
    return &tabs_.back();
}

// The comparison is exact and case-sensitive.
DisplayTab* MapDisplay::findTab(const std::string& name) {
    for (DisplayTab& t : tabs_)
        if (t.name == name) return &t;
    return nullptr;
}

DisplayTab* MapDisplay::tab(long number) {
    for (DisplayTab& t : tabs_)
        if (t.number == number) return &t;
    return nullptr;
}

// True only when a tab with that number was removed; the current tab is reset even when it named
// no tab.
bool MapDisplay::deleteTab(long number) {
    const size_t before = tabs_.size();
    std::erase_if(tabs_, [&](const DisplayTab& t) { return t.number == number; });
    if (currentTab_ == number) currentTab_ = 0;
    return tabs_.size() != before;
}

}  // namespace xgo
