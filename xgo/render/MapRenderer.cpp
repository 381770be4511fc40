/*
 * Draws a map region into a QPainter target. Visible subtypes are grouped by draw layer, and each
 * layer is painted in passes: surfaces, line casings, lines, points, text, then that layer's
 * labels. A subtype covered by the display's style rules is drawn by those rules instead of its
 * subtype style. The `Painter` class holds the state shared by these passes: pixel scales, the
 * chosen view and level, caches of each subtype's objects in the region and of its rule sets, and
 * a label grid that keeps rule labels apart. Free functions size the output from a scale or an
 * aspect ratio, render into an image, and save it as PNG.
 */
#include "xgo/render/MapRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <memory>
#include <optional>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/render/GuiContext.h"
#include "xgo/render/LineLabels.h"
#include "xgo/session/Services.h"
#include "xgo/session/StyleRules.h"

namespace xgo::render {

namespace {

// The value keeps red in its lowest byte, green in the next and blue in the third; `colourOfRgb`
// below reads the opposite order.
QColor colourOf(int32_t colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// Pattern codes 2 to 7 map to Qt hatch styles. Any other code gives no brush; pattern 1, a solid
// fill, is handled by the caller.
Qt::BrushStyle hatchOf(int32_t pattern) {
    switch (pattern) {
        case 2:
            return Qt::HorPattern;
        case 3:
            return Qt::VerPattern;
        case 4:
            return Qt::FDiagPattern;
        case 5:
            return Qt::BDiagPattern;
        case 6:
            return Qt::CrossPattern;
        case 7:
            return Qt::DiagCrossPattern;
        default:
            return Qt::NoBrush;
    }
}

// The unit's factor divided by the map's scale; an unknown unit code counts as a factor of 1.
double metresPerStored(const Map& map) {
    const Unit* u = unitByCode(map.unitCode());
    return (u ? u->factor : 1.0) / map.scale();
}

// Labels already placed, in a coarse grid of their boxes.
class LabelGrid {
public:
    // Rectangles are filed by 64-pixel cells measured from the area's top-left corner; a rectangle
    // is stored in every cell it touches.
    explicit LabelGrid(const QRectF& area) : area_(area) {}
    bool collides(const QRectF& r) const {
        // A rectangle from x = 100 to 150 in an area starting at 0 spans cell 1 only, since 100 /
        // 64 and 150 / 64 both floor to 1.
        int cx1 = cell(r.left() - area_.left()), cx2 = cell(r.right() - area_.left());
        int cy1 = cell(r.top() - area_.top()), cy2 = cell(r.bottom() - area_.top());
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx) {
                auto it = cells_.find(key(cx, cy));
                if (it == cells_.end()) continue;
                for (const QRectF& other : it->second)
                    if (other.intersects(r)) return true;
            }
        return false;
    }
    bool collides(const std::vector<QRectF>& boxes) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& r) { return collides(r); });
    }
    void place(const std::vector<QRectF>& boxes) {
        for (const QRectF& r : boxes)
            add(r);
    }
    // Checks and adds in one step, so a box is never stored unless it is clear of every box stored
    // before it.
    bool tryPlace(const QRectF& r) {
        if (collides(r)) return false;
        add(r);
        return true;
    }

private:
    void add(const QRectF& r) {
        int cx1 = cell(r.left() - area_.left()), cx2 = cell(r.right() - area_.left());
        int cy1 = cell(r.top() - area_.top()), cy2 = cell(r.bottom() - area_.top());
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx)
                cells_[key(cx, cy)].push_back(r);
    }
    static int cell(double v) { return int(std::floor(v / 64.0)); }
    // Packs the column into the high 32 bits and the row into the low ones, so each cell gets its
    // own key.
    static long long key(int x, int y) { return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y); }
    QRectF area_;
    std::unordered_map<long long, std::vector<QRectF>> cells_;
};

class Painter {
public:
    // Subtype styles, views and style rules come from the map's display when there is one; without
    // one, styles are default-constructed and rules are absent.
    Painter(Map& map, QPainter& p, const QRectF& target, const RenderOptions& o, double denominator)
        : map_(map), p_(p), target_(target), o_(o), denominator_(denominator), grid_(target) {
        display_ = Services::current().display(map.handle());
        if (display_) rules_ = display_->styleRules();
        view_ = o.view > 0 ? o.view : (display_ ? display_->currentView() : 1);
        // An explicit level is clamped to 1–12; otherwise the level follows the scale denominator
        // through `levelForScale`.
        level_ = o.level > 0 ? std::clamp<long>(o.level, 1, 12) : levelForScale(denominator);
        const spatial::Box& r = o.region;
        // Pixels per stored unit on each axis. A region less than one unit wide or tall is treated
        // as one unit, to avoid dividing by zero.
        sx_ = target.width() / std::max(1.0, double(r.x2) - r.x1);
        sy_ = target.height() / std::max(1.0, double(r.y2) - r.y1);
        // Pixels per millimetre of the output.
        pxPerMm_ = o.dpi / 25.4;
    }

    // Painter state is saved and restored around the whole drawing, so clip, hints and pens do not
    // leak to the caller.
    RenderStats run() {
        p_.save();
        p_.setClipRect(target_);
        p_.fillRect(target_, o_.background);
        p_.setRenderHint(QPainter::Antialiasing, true);

        // Visible subtypes by draw layer, then by kind, in schema order: each
        // layer is drawn whole (features, then its labels) above the ones below.
        std::map<int, std::array<std::vector<Subtype*>, XGO_KIND_SURFACE + 1>> layers;
        Schema& schema = map_.schema();
        for (int t = schema.firstType(); t; t = schema.nextType(t))
            for (int s = schema.firstSubtype(t); s; s = schema.nextSubtype(t, s)) {
                Subtype* st = schema.subtype(t, s);
                // Only subtypes that are visible and have live objects take part; `std::map` then
                // walks draw layers in ascending order.
                if (st && st->visible && st->liveCount > 0) layers[st->drawLayer][std::size_t(st->kind)].push_back(st);
            }
        bool faded = false, ruleLabelsDrawn = false;
        // Covers everything drawn so far with translucent white, once. A fade of 0.4 gives alpha
        // lround(0.4 × 255) = 102. When the fade is zero, the flag is still set and nothing is
        // drawn.
        const auto fadeBase = [&] {
            if (!faded && o_.baseFade > 0)
                p_.fillRect(target_, QColor(255, 255, 255, int(std::lround(std::clamp(o_.baseFade, 0.0, 1.0) * 255))));
            faded = true;
        };
        for (auto& [layer, byKind] : layers) {
            // Layers above `topLayer` are skipped, together with their labels.
            if (o_.topLayer >= 0 && layer > o_.topLayer) break;
            // The fade comes just before the first layer above 0, so only layers at or below 0 are
            // faded. If no such layer is reached, the fade is applied at the end.
            if (layer > 0) fadeBase();
            for (Subtype* s : byKind[XGO_KIND_SURFACE])
                drawSubtype(*s, Pass::Surface);
            for (Subtype* s : byKind[XGO_KIND_LINE])
                drawSubtype(*s, Pass::Casing);
            for (Subtype* s : byKind[XGO_KIND_LINE])
                drawSubtype(*s, Pass::Line);
            for (int kind : {XGO_KIND_SURFACE, XGO_KIND_LINE, XGO_KIND_POINT}) {
                for (Subtype* s : byKind[std::size_t(kind)])
                    drawSubtype(*s, Pass::Point);  // points, and points made from outlines
            }
            // Text and labels need Qt fonts, which need a GUI application object, so they are
            // skipped when one cannot be ensured.
            if (ensureGuiApplication()) {
                for (Subtype* s : byKind[XGO_KIND_TEXT])
                    drawSubtype(*s, Pass::Text);
                if (o_.labels && display_) {
                    drawLabels(layer);
                    // Names of the style rules once, with the lowest layer.
                    if (!ruleLabelsDrawn) drawRuleLabels();
                    ruleLabelsDrawn = true;
                }
            }
        }
        fadeBase();
        p_.restore();
        return stats_;
    }

private:
    enum class Pass { Surface, Casing, Line, Point, Text };

    // The y axis is flipped: stored y grows upward and pixel y downward, so a point at `region.y2`
    // lands on the target's top edge.
    QPointF toPixel(const Point& pt) const {
        return {target_.left() + (double(pt.x) - o_.region.x1) * sx_,
                target_.top() + (double(o_.region.y2) - pt.y) * sy_};
    }
    // Tenths of a millimetre to pixels, at least one pixel. Width 5 at 96 dpi gives 0.5 × 3.78 ≈
    // 1.89 px.
    double widthPx(uint16_t tenthsMm) const { return std::max(1.0, tenthsMm / 10.0 * pxPerMm_); }

    Style styleFor(const SubtypeRef& ref) const {
        return display_ ? display_->effectiveStyle(view_, ref, level_) : Style{};
    }

    // Shown objects of a subtype in the region, in creation order.
    const std::vector<std::uint32_t>& objectsOf(Subtype& s) {
        // Computed once per subtype. The returned reference stays valid while other subtypes are
        // added, because `unordered_map` elements do not move on rehash.
        auto it = cache_.find(&s);
        if (it != cache_.end()) return it->second;
        std::vector<std::uint32_t>& out = cache_[&s];
        map_.visitBoxes(s, o_.region, [&](std::uint32_t index) {
            if (map_.isLive(index) && map_.objectVisible(index)) out.push_back(index);
            return true;
        });
        std::sort(out.begin(), out.end());
        return out;
    }

    // Surface: the outline uses colour1 and width1, and the fill uses colour2 when pattern is 1 or
    // hatching in colour3 otherwise. Casing: colour2 and width2. Line: colour1 and width1. Point
    // and text: filled with colour1.
    void apply(const Style& st, Pass pass) {
        switch (pass) {
            case Pass::Surface: {
                p_.setPen(QPen(colourOf(st.colour1), widthPx(st.width1)));
                if (st.pattern == 1) {
                    p_.setBrush(colourOf(st.colour2));
                } else if (Qt::BrushStyle h = hatchOf(st.pattern); h != Qt::NoBrush) {
                    p_.setBrush(QBrush(colourOf(st.colour3), h));
                } else {
                    p_.setBrush(Qt::NoBrush);
                }
                break;
            }
            case Pass::Casing:
                p_.setPen(QPen(colourOf(st.colour2), widthPx(st.width2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p_.setBrush(Qt::NoBrush);
                break;
            case Pass::Line:
                p_.setPen(QPen(colourOf(st.colour1), widthPx(st.width1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p_.setBrush(Qt::NoBrush);
                break;
            case Pass::Point:
            case Pass::Text:
                p_.setPen(QPen(colourOf(st.colour1), 1.0));
                p_.setBrush(colourOf(st.colour1));
                break;
        }
    }

    void drawSubtype(Subtype& s, Pass pass) {
        if (const Ruled* ruled = ruledOf(s)) {
            drawRuled(s, *ruled, pass);
            return;
        }
        const SubtypeRef ref{short(s.typeNo), short(s.number)};
        const Style base = styleFor(ref);
        // A subtype without a casing width draws no casing pass, unless per-object styles exist
        // that may give one.
        if (pass == Pass::Casing && base.width2 == 0 && (!display_ || display_->objectStyles().empty())) return;
        apply(base, pass);
        const bool perObject = display_ && !display_->objectStyles().empty();
        QFont font;
        if (pass == Pass::Text) {
            font.setPixelSize(std::max(8, int(std::lround(2.5 * pxPerMm_))));
            p_.setFont(font);
        }
        for (std::uint32_t index : objectsOf(s)) {
            const Object& o = map_.object(index);
            const bool isPoint = o.kind == XGO_KIND_POINT;
            // Point pass: only point objects. Surface, casing and line passes: only non-point
            // objects. Text pass: passes this test for every object.
            if ((pass == Pass::Point) != isPoint && pass != Pass::Text) continue;
            if (pass == Pass::Text && isPoint) continue;
            if (perObject) {
                auto own = display_->objectStyle(map_.handleOf(index));
                // With per-object styles, an object's own casing width decides, and the subtype's
                // width applies only to objects without their own style.
                if (own && pass == Pass::Casing && own->width2 == 0) continue;
                if (!own && pass == Pass::Casing && base.width2 == 0) continue;
                apply(own ? *own : base, pass);
            }
            std::span<const Point> pts = map_.points(o);
            if (pts.empty()) continue;
            if (pass == Pass::Point) {
                QPointF c = toPixel(pts[0]);
                // Point radius in pixels is the style's width1, at least 2.
                double r = std::max(2.0, widthPx(perObject ? styleOrBase(index, base).width1 : base.width1));
                p_.drawEllipse(c, r, r);
            } else if (pass == Pass::Text) {
                std::optional<std::string> text = firstText(s, index);
                // Text objects are written at their first point with the subtype's first character
                // or memo field; objects without such a field or with empty text draw nothing.
                if (text && !text->empty()) p_.drawText(toPixel(pts[0]), QString::fromStdString(*text));
            } else {
                poly_.resize(qsizetype(pts.size()));
                for (std::size_t i = 0; i < pts.size(); ++i)
                    poly_[qsizetype(i)] = toPixel(pts[i]);
                if (pass == Pass::Surface) {
                    p_.drawPolygon(poly_);
                } else {
                    p_.drawPolyline(poly_);
                }
            }
            // Casings are not counted, so each line counts once.
            if (pass != Pass::Casing) ++stats_.objectsDrawn;
            // Restores the subtype style so the next object without its own style is not drawn
            // with this one's.
            if (perObject) apply(base, pass);
        }
    }

    Style styleOrBase(std::uint32_t index, const Style& base) const {
        auto own = display_->objectStyle(map_.handleOf(index));
        return own ? *own : base;
    }

    // Fields are tried in the subtype's order; only the first text-typed field is read, even if
    // its value is empty.
    std::optional<std::string> firstText(const Subtype& s, std::uint32_t index) const {
        for (const Field& f : s.fields)
            if (f.type == XGO_FIELD_CHARACTER || f.type == XGO_FIELD_MEMO) return map_.text(index, f.number);
        return std::nullopt;
    }

    // Labels of the subtypes of one draw layer; each layer places its own.
    void drawLabels(int drawLayer) {
        // Each call starts an empty grid, so these labels are checked only against one another
        // within this draw layer, not against rule labels in `grid_`.
        LabelGrid grid(target_);
        for (const auto& layer : display_->layers()) {
            if (!display_->layerShown(*layer)) continue;
            Subtype* s = map_.schema().subtype(layer->subtype.type, layer->subtype.subtype);
            if (!s || s->isVirtual || s->drawLayer != drawLayer) continue;
            const Style st = styleFor(layer->own);
            QFont font;
            font.setPixelSize(
                std::max(9, int(std::lround((layer->height > 0 ? layer->height / 10.0 : 2.8) * pxPerMm_))));
            p_.setFont(font);
            QFontMetricsF metrics(font);
            const QColor ink = colourOf(st.colour1);
            const double charWidth = metrics.averageCharWidth(), h = metrics.height();
            std::string scratch;
            for (std::uint32_t index : objectsOf(*s)) {
                const Object& o = map_.object(index);
                // Regular fields are read in place; system fields (X, Y, identifier) as text.
                std::string_view value;
                if (layer->field >= 1) {
                    value = map_.value(o, int(layer->field));
                } else {
                    scratch = map_.text(index, int(layer->field)).value_or(std::string());
                    value = scratch;
                }
                if (value.empty()) continue;
                std::span<const Point> pts = map_.points(o);
                if (pts.empty()) continue;
                // Cheap estimate first (most candidates of a dense map are refused),
                // the exact text width only for labels that may be placed.
                std::size_t chars = 0;
                for (unsigned char c : value)
                    chars += (c & 0xC0) != 0x80;
                double w = double(chars) * charWidth;
                QPointF anchor;
                double angle = 0.0;
                if (o.kind == XGO_KIND_LINE && pts.size() >= 2) {
                    // Along the longest segment, read from left to right.
                    std::size_t best = 0;
                    double bestLen = -1;
                    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                        QPointF a = toPixel(pts[i]), b = toPixel(pts[i + 1]);
                        double len = std::hypot(b.x() - a.x(), b.y() - a.y());
                        if (len > bestLen) bestLen = len, best = i;
                    }
                    QPointF a = toPixel(pts[best]), b = toPixel(pts[best + 1]);
                    if (b.x() < a.x()) std::swap(a, b);
                    anchor = (a + b) / 2.0;
                    angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
                    // The name is hidden when the longest segment is shorter than half its
                    // estimated width. For example, an estimate of 80 px with a 35 px segment is
                    // refused.
                    if (bestLen < w * 0.5) {
                        ++stats_.labelsHidden;  // far too long for its street at this scale
                        continue;
                    }
                } else if (o.kind == XGO_KIND_SURFACE) {
                    QPointF a = toPixel({o.box.x1, o.box.y1}), b = toPixel({o.box.x2, o.box.y2});
                    anchor = (a + b) / 2.0;
                } else {
                    // For points, the text's left edge sits 4 px right of the point.
                    anchor = toPixel(pts[0]) + QPointF(w / 2.0 + 4.0, 0.0);
                }
                QTransform tr;
                tr.translate(anchor.x(), anchor.y());
                tr.rotate(angle);
                QRectF box = tr.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
                // Partly outside the target is accepted here, unlike rule labels, which must lie
                // wholly inside.
                if (!target_.intersects(box) || grid.collides(box)) {
                    ++stats_.labelsHidden;
                    continue;
                }
                const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
                w = metrics.horizontalAdvance(text);
                if (o.kind != XGO_KIND_LINE && o.kind != XGO_KIND_SURFACE) {
                    // With the exact width, a point label's anchor is recomputed so its left edge
                    // stays 4 px from the point. Lines and surfaces keep their centre and
                    // transform, so their box is recentred with the new width.
                    anchor = toPixel(pts[0]) + QPointF(w / 2.0 + 4.0, 0.0);
                    tr = QTransform();
                    tr.translate(anchor.x(), anchor.y());
                }
                box = tr.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
                if (!grid.tryPlace(box)) {
                    ++stats_.labelsHidden;
                    continue;
                }
                p_.save();
                p_.setTransform(tr, true);
                const QPointF base(-w / 2.0, metrics.ascent() - h / 2.0);
                p_.setPen(QColor(255, 255, 255, 220));
                // Four copies offset by one pixel in translucent white form a halo behind the
                // text.
                for (QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                    p_.drawText(base + d, text);
                p_.setPen(ink);
                p_.drawText(base, text);
                p_.restore();
                ++stats_.labelsDrawn;
            }
        }
    }

    // ---- Style rules by attribute value (StyleRules.h)

    struct Ruled {
        // `field` and `labelField` are field numbers in the subtype; 0 means absent.
        struct Rule {
            const StyleRule* rule = nullptr;
            int field = 0;  // 0: the rule's field is not in the subtype
            int labelField = 0;
        };
        std::vector<Rule> rules;                          // file order (first match decides)
        std::vector<std::size_t> order;                   // by priority, lowest first
        std::vector<std::vector<std::uint32_t>> objects;  // per rule, shown here
    };

    // The rules of a subtype with its objects in the region sorted by rule;
    // null when the subtype has none.
    const Ruled* ruledOf(Subtype& s) {
        if (!rules_) return nullptr;
        auto it = ruled_.find(&s);
        if (it != ruled_.end()) return it->second ? &*it->second : nullptr;
        std::optional<Ruled>& slot = ruled_[&s];
        const Type* type = map_.schema().type(s.typeNo);
        const SubtypeRules* sr = type ? rules_->find(type->name, s.name) : nullptr;
        if (!sr) return nullptr;
        Ruled& r = slot.emplace();
        for (const StyleRule& rule : sr->rules) {
            Ruled::Rule rr;
            rr.rule = &rule;
            if (!rule.field.empty())
                if (const Field* f = s.fieldByName(rule.field)) rr.field = f->number;
            // label=a|b: the first of those fields the subtype has.
            for (std::size_t from = 0; !rule.labelField.empty() && !rr.labelField && from != std::string::npos;) {
                const std::size_t bar = rule.labelField.find('|', from);
                const std::string name = rule.labelField.substr(from, bar == std::string::npos ? bar : bar - from);
                if (const Field* f = s.fieldByName(name)) rr.labelField = f->number;
                from = bar == std::string::npos ? bar : bar + 1;
            }
            r.rules.push_back(rr);
        }
        r.order.resize(r.rules.size());
        for (std::size_t i = 0; i < r.order.size(); ++i)
            r.order[i] = i;
        // Stable, so rules of equal priority keep file order.
        std::stable_sort(r.order.begin(), r.order.end(), [&](std::size_t a, std::size_t b) {
            return r.rules[a].rule->priority < r.rules[b].rule->priority;
        });
        r.objects.resize(r.rules.size());
        for (std::uint32_t index : objectsOf(s)) {
            const Object& o = map_.object(index);
            for (std::size_t k = 0; k < r.rules.size(); ++k) {
                const Ruled::Rule& rr = r.rules[k];
                if (!matches(o, rr)) continue;
                // Each object goes to the first rule in file order that matches. The break also
                // follows a rule hidden at this scale, so such an object is not drawn by any later
                // rule.
                if (rr.rule->shownAt(denominator_)) r.objects[k].push_back(index);
                break;
            }
        }
        return &r;
    }

    // A rule without a field matches every object. A field the subtype lacks matches none. An
    // empty value never matches. A rule without a value list accepts any non-empty value.
    bool matches(const Object& o, const Ruled::Rule& rr) const {
        if (rr.rule->field.empty()) return true;
        if (rr.field == 0) return false;
        const std::string_view v = map_.value(o, rr.field);
        if (v.empty()) return false;
        if (rr.rule->values.empty()) return true;
        for (const std::string& want : rr.rule->values)
            if (v == want) return true;
        return false;
    }

    // Millimetres to pixels, scaled by the rules' width factor for the current scale.
    double mmPx(double mm) const { return mm * pxPerMm_ * rules_->widthFactor(denominator_); }

    QPen rulePen(const Colour& c, double widthMm, const std::vector<double>& dash) const {
        const double w = std::max(0.3, mmPx(widthMm));
        // Dashed pens use flat caps, since round caps would spread into the gaps.
        QPen pen(colourOfRgb(c.rgb), w, Qt::SolidLine, dash.empty() ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
        if (!dash.empty()) {
            QList<qreal> pattern;
            for (double d : dash)
                pattern.append(std::max(0.05, mmPx(d) / w));
            pen.setDashPattern(pattern);
        }
        return pen;
    }

    static QColor colourOfRgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

    void drawRuled(Subtype& s, const Ruled& r, Pass pass) {
        if (pass == Pass::Text) return;
        // Lowest priority first, so higher-priority rules paint over lower ones.
        for (std::size_t k : r.order) {
            const StyleRule& rule = *r.rules[k].rule;
            const std::vector<std::uint32_t>& objects = r.objects[k];
            if (objects.empty()) continue;
            switch (pass) {
                case Pass::Surface:
                    // A surface rule with no fill, hatch or outline is skipped; a line subtype's
                    // objects never draw here.
                    if (s.kind != XGO_KIND_SURFACE || (!rule.fill.set && !rule.hatch && !rule.line.set)) continue;
                    p_.setPen(rule.line.set ? rulePen(rule.line, rule.lineWidth, rule.dash) : QPen(Qt::NoPen));
                    if (rule.fill.set) {
                        p_.setBrush(colourOfRgb(rule.fill.rgb));
                    } else {
                        p_.setBrush(Qt::NoBrush);
                    }
                    drawShapes(objects, true);
                    if (rule.hatch) {
                        p_.setPen(Qt::NoPen);
                        p_.setBrush(QBrush(colourOfRgb(rule.hatchColour.rgb), hatchOf(rule.hatch)));
                        // The hatch is a second pass over the same shapes without outline, drawn
                        // over the fill.
                        drawShapes(objects, true);
                    }
                    break;
                case Pass::Casing:
                    if (s.kind != XGO_KIND_LINE || !rule.casing.set) continue;
                    p_.setPen(rulePen(rule.casing, rule.casingWidth, {}));
                    p_.setBrush(Qt::NoBrush);
                    drawShapes(objects, false);
                    break;
                case Pass::Line:
                    if (s.kind != XGO_KIND_LINE || !rule.line.set) continue;
                    p_.setPen(rulePen(rule.line, rule.lineWidth, rule.dash));
                    p_.setBrush(Qt::NoBrush);
                    drawShapes(objects, false);
                    break;
                case Pass::Point: {
                    if (!rule.point.set) continue;
                    p_.setPen(Qt::NoPen);
                    p_.setBrush(colourOfRgb(rule.point.rgb));
                    // `pointSize` is the symbol's diameter in millimetres; the radius is at least
                    // one pixel.
                    const double radius = std::max(1.0, mmPx(rule.pointSize) / 2.0);
                    for (std::uint32_t index : objects) {
                        const Object& o = map_.object(index);
                        if (o.kind != XGO_KIND_POINT) continue;
                        std::span<const Point> pts = map_.points(o);
                        if (pts.empty()) continue;
                        p_.drawEllipse(toPixel(pts[0]), radius, radius);
                        ++stats_.objectsDrawn;
                    }
                    break;
                }
                case Pass::Text:
                    break;
            }
        }
    }

    void drawShapes(const std::vector<std::uint32_t>& objects, bool surfaces) {
        for (std::uint32_t index : objects) {
            const Object& o = map_.object(index);
            if (o.kind == XGO_KIND_POINT) continue;
            std::span<const Point> pts = map_.points(o);
            // Points and shapes with fewer than two vertices are skipped.
            if (pts.size() < 2) continue;
            poly_.resize(qsizetype(pts.size()));
            for (std::size_t i = 0; i < pts.size(); ++i)
                poly_[qsizetype(i)] = toPixel(pts[i]);
            if (surfaces) {
                p_.drawPolygon(poly_);
            } else {
                p_.drawPolyline(poly_);
            }
            ++stats_.objectsDrawn;
        }
    }

    // Names of the rules' label fields: along lines (the pieces of a street
    // joined, repeated on long streets), inside areas, beside points; the
    // rules of highest priority first, never over an earlier label.
    void drawRuleLabels() {
        if (!rules_) return;
        struct Job {
            const StyleRule* rule;
            int field;
            Subtype* subtype;
            const std::vector<std::uint32_t>* objects;
        };
        std::vector<Job> jobs;
        Schema& schema = map_.schema();
        // Jobs are collected from every visible subtype with live objects: one job per rule that
        // has a label field and objects in the region.
        for (int t = schema.firstType(); t; t = schema.nextType(t))
            for (int n = schema.firstSubtype(t); n; n = schema.nextSubtype(t, n)) {
                Subtype* st = schema.subtype(t, n);
                if (!st || !st->visible || st->liveCount == 0) continue;
                const Ruled* r = ruledOf(*st);
                if (!r) continue;
                // `ruledOf` may add entries to `ruled_` in this loop. The stored object pointers
                // stay valid because `unordered_map` elements do not move.
                for (std::size_t k = 0; k < r->rules.size(); ++k)
                    if (r->rules[k].labelField && !r->objects[k].empty())
                        jobs.push_back({r->rules[k].rule, r->rules[k].labelField, st, &r->objects[k]});
            }
        // Stable and descending, so the highest priority places its names first and equal
        // priorities keep schema and file order.
        std::stable_sort(jobs.begin(), jobs.end(),
                         [](const Job& a, const Job& b) { return a.rule->priority > b.rule->priority; });
        for (const Job& job : jobs)
            labelObjects(*job.rule, job.field, *job.subtype, *job.objects);
    }

    QFont labelFont(const StyleRule& rule) const {
        QFont font(QStringLiteral("DejaVu Sans"));
        // Pixel size from the rule's label size in millimetres, at least 4 px.
        font.setPixelSize(std::max(4, int(std::lround(rule.labelSize * pxPerMm_))));
        font.setBold(rule.labelBold);
        font.setItalic(rule.labelItalic);
        // A letter spacing keeps Qt from joining letters into ligatures
        // ("ff"), so the PDF's text is searched as it is written.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
        return font;
    }

    void labelObjects(const StyleRule& rule, int field, Subtype& s, const std::vector<std::uint32_t>& objects) {
        const QFont font = labelFont(rule);
        const QFontMetricsF metrics(font);
        // Labels without a colour are black.
        const QColor ink = rule.labelColour.set ? colourOfRgb(rule.labelColour.rgb) : QColor(Qt::black);
        // Texts and their shapes: lines of the same name are joined.
        std::unordered_map<std::string_view, std::vector<QPolygonF>> lines;
        // First-seen order of line names, so lines are labelled in object order rather than hash
        // order.
        std::vector<std::string_view> lineOrder;
        for (std::uint32_t index : objects) {
            const Object& o = map_.object(index);
            const std::string_view text = map_.value(o, field);
            if (text.empty()) continue;
            std::span<const Point> pts = map_.points(o);
            if (pts.empty()) continue;
            // Only line objects in line subtypes are gathered by name for joining; everything else
            // is placed at once.
            if (s.kind == XGO_KIND_LINE && o.kind == XGO_KIND_LINE && pts.size() >= 2) {
                auto [it, added] = lines.try_emplace(text);
                if (added) lineOrder.push_back(text);
                QPolygonF& poly = it->second.emplace_back(qsizetype(pts.size()));
                for (std::size_t i = 0; i < pts.size(); ++i)
                    poly[qsizetype(i)] = toPixel(pts[i]);
                continue;
            }
            QPointF anchor;
            if (o.kind == XGO_KIND_SURFACE) {
                // Areas smaller than their name on paper keep it to themselves.
                const QPointF a = toPixel({o.box.x1, o.box.y1}), b = toPixel({o.box.x2, o.box.y2});
                anchor = (a + b) / 2.0;
                const QString label = QString::fromUtf8(text.data(), qsizetype(text.size()));
                // An area whose box is narrower than 60% of its name is left unlabelled. For
                // example, a name of 100 px over an area 55 px wide is hidden.
                if (std::fabs(b.x() - a.x()) < metrics.horizontalAdvance(label) * 0.6) {
                    ++stats_.labelsHidden;
                    continue;
                }
            } else {
                anchor = toPixel(pts[0]);
            }
            const QString label = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const double w = metrics.horizontalAdvance(label);
            // Beside a point's symbol, over the place a name alone stands for.
            if (o.kind == XGO_KIND_POINT && rule.point.set)
                anchor += QPointF(w / 2 + mmPx(rule.pointSize) + pxPerMm_, 0);
            const QLineF chord(anchor - QPointF(w / 2, 0), anchor + QPointF(w / 2, 0));
            if (!placeAlong(label, chord, metrics, font, ink)) ++stats_.labelsHidden;
        }
        // A name that finds no place at its size is tried smaller (not below
        // 1.6 mm), and a street shorter than its name carries it centred when
        // it runs straight enough.
        QFont small = font;
        // The smaller size is 80% of the rule's size, but not below 1.6 mm. A size of 3 mm gives
        // 2.4 mm; 1.8 mm gives 1.44, raised to 1.6 mm.
        small.setPixelSize(std::max(4, int(std::lround(std::max(1.6, rule.labelSize * 0.8) * pxPerMm_))));
        const QFontMetricsF smallMetrics(small);
        for (std::string_view text : lineOrder) {
            const QString label = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const std::vector<QPolygonF> chains = joinLines(lines[text]);
            std::vector<QPointF> placed;
            bool any = placeLineName(label, chains, metrics, font, ink, placed, false);
            // The smaller font is tried only when it really is smaller in pixels; the last attempt
            // centres the name on chains shorter than the name.
            if (!any && small.pixelSize() < font.pixelSize())
                any = placeLineName(label, chains, smallMetrics, small, ink, placed, false);
            if (!any) any = placeLineName(label, chains, smallMetrics, small, ink, placed, true);
            if (!any) ++stats_.labelsHidden;
        }
    }

    // Places a street's name on its chains; `overhang`: on chains shorter
    // than the name, centred on them. True when one was placed.
    bool placeLineName(const QString& label, const std::vector<QPolygonF>& chains, const QFontMetricsF& metrics,
                       const QFont& font, const QColor& ink, std::vector<QPointF>& placed, bool overhang) {
        // One average character is added as margin around the name.
        const double w = metrics.horizontalAdvance(label) + metrics.averageCharWidth(), h = metrics.height();
        // Repeated every so often on long streets; a second carriageway of the
        // same name next to a placed label is left without.
        const double spacing = std::max(w * 2.5, 70.0 * pxPerMm_);
        // A candidate within half a spacing of a name already placed counts as labelled, and
        // nothing is drawn there.
        auto nearPlaced = [&](const QPointF& mid) {
            for (const QPointF& p : placed)
                if (QLineF(p, mid).length() < spacing * 0.5) return true;
            return false;
        };
        bool any = false;
        for (const QPolygonF& chain : chains) {
            const MeasuredLine line(chain);
            const double length = line.length();
            if (overhang) {
                // Overhang only takes chains shorter than the name but at least one text height
                // long, whose end-to-end chord is at least 90% of their length.
                if (length >= w || length < h) continue;
                QLineF chord(line.at(0), line.at(length));
                if (chord.length() < length * 0.9) continue;
                const QPointF mid = line.at(length / 2);
                // A chain near a placed name ends the whole call as successful; later chains are
                // not tried.
                if (nearPlaced(mid)) return true;
                chord.setLength(w);
                chord.translate(mid - chord.center());
                // The chord is stretched to the name's width around the chain's middle, then
                // ordered left to right.
                if (chord.p2().x() < chord.p1().x()) chord = QLineF(chord.p2(), chord.p1());
                if (placeAlong(label, chord, metrics, font, ink)) {
                    placed.push_back(mid);
                    any = true;
                }
                continue;
            }
            if (length < w) continue;
            // One slot per spacing, at least one. For example, a 600 px chain with spacing 250
            // gives 2 slots of 300 px, centred at 150 and 450.
            const int count = std::max(1, int(length / spacing));
            const double slot = length / count;
            for (int k = 0; k < count; ++k) {
                const double centre = slot * (k + 0.5);
                bool done = false;
                // Nearest fitting stretch to the slot's centre, either side.
                for (double step = 0; !done && step <= slot / 2; step += h / 2) {
                    for (double sign : {1.0, -1.0}) {
                        if (step == 0 && sign < 0) continue;
                        const double from = centre + sign * step - w / 2;
                        auto chord = line.straightStretch(from, w, h * 0.45);
                        if (!chord) continue;
                        const QPointF mid = chord->center();
                        if (nearPlaced(mid)) {
                            done = any = true;
                            break;
                        }
                        if (placeAlong(label, *chord, metrics, font, ink)) {
                            placed.push_back(mid);
                            done = any = true;
                            break;
                        }
                    }
                }
            }
        }
        return any;
    }

    // Writes `text` centred on `chord` (left to right) when it stays inside
    // the output and clear of earlier labels. A white halo (outlines, not
    // text) keeps it readable over the map; the text itself stays text.
    bool placeAlong(const QString& text, const QLineF& chord, const QFontMetricsF& metrics, const QFont& font,
                    const QColor& ink) {
        const double h = metrics.height();
        std::vector<QRectF> boxes = boxesAlong(chord, h);
        for (const QRectF& b : boxes)
            if (!target_.contains(b)) return false;
        if (grid_.collides(boxes)) return false;
        // Boxes are recorded before drawing, so later names avoid this one.
        grid_.place(boxes);
        const double w = metrics.horizontalAdvance(text);
        QTransform tr;
        tr.translate(chord.center().x(), chord.center().y());
        tr.rotate(std::atan2(chord.dy(), chord.dx()) * 180.0 / M_PI);
        p_.save();
        p_.setTransform(tr, true);
        const QPointF base(-w / 2.0, metrics.ascent() - h / 2.0);
        QPainterPath outline;
        outline.addText(base, font, text);
        // The halo is the text's outline stroked in translucent white, 18% of the text height wide
        // and at least 1 px.
        p_.strokePath(outline, QPen(QColor(255, 255, 255, 230), std::max(1.0, h * 0.18), Qt::SolidLine, Qt::RoundCap,
                                    Qt::RoundJoin));
        p_.setFont(font);
        p_.setPen(ink);
        p_.drawText(base, text);
        p_.restore();
        ++stats_.labelsDrawn;
        return true;
    }

    Map& map_;
    QPainter& p_;
    QRectF target_;
    const RenderOptions& o_;
    double denominator_ = 0.0;
    // Shared by every rule label in this render; `drawLabels` keeps its own grid.
    LabelGrid grid_;
    std::shared_ptr<const StyleRules> rules_;
    std::unordered_map<const Subtype*, std::optional<Ruled>> ruled_;
    MapDisplay* display_ = nullptr;
    long view_ = 1;
    long level_ = 1;
    // `sx_` and `sy_` are pixels per stored unit; `pxPerMm_` is pixels per output millimetre.
    double sx_ = 1, sy_ = 1, pxPerMm_ = 96 / 25.4;
    // Reused by each shape so its storage is not rebuilt for every object.
    QPolygonF poly_;
    std::unordered_map<const Subtype*, std::vector<std::uint32_t>> cache_;
    RenderStats stats_;
};

// Scale denominator of drawing `region` into `widthPx` at `dpi`.
double denominatorOf(const Map& map, const RenderOptions& o, double widthPx) {
    // For example, 1000 stored units at one metre each drawn 1000 px wide at 96 dpi: paper 0.2646
    // m, denominator ≈ 3780. A width of zero or less gives 0.
    double metres = (double(o.region.x2) - o.region.x1) * metresPerStored(map);
    double paperMetres = widthPx / o.dpi * 0.0254;
    return paperMetres > 0 ? metres / paperMetres : 0.0;
}

}  // namespace

long levelForScale(double denominator) {
    // Each limit closes a level. For 7000, the limits 1000, 2500 and 5000 are passed and 10000 is
    // not, so the level is 4. Anything above 2.5 million is level 12.
    static const double kLimits[] = {1000, 2500, 5000, 10000, 25000, 50000, 100000, 250000, 500000, 1e6, 2.5e6};
    long level = 1;
    for (double limit : kLimits) {
        if (denominator <= limit) return level;
        ++level;
    }
    return 12;
}

QSize outputSize(const Map& map, const RenderOptions& o) {
    const double w = double(o.region.x2) - o.region.x1, h = double(o.region.y2) - o.region.y1;
    // Written as a negated test, so NaN sizes are refused too.
    if (!(w > 0 && h > 0)) throw std::invalid_argument("région vide");
    double pw = o.width, ph = o.height;
    if (pw <= 0 && ph <= 0) {
        if (!(o.scaleDenominator > 0 && o.dpi > 0)) throw std::invalid_argument("taille ou échelle à donner");
        // For example, scale 10000 at 254 dpi gives one metre per pixel, so a region 500 m wide
        // becomes 500 px.
        double metresPerPixel = o.scaleDenominator * 0.0254 / o.dpi;
        pw = w * metresPerStored(map) / metresPerPixel;
        ph = h * metresPerStored(map) / metresPerPixel;
    } else if (pw <= 0) {
        // With only one side given, the other follows the region's aspect ratio.
        pw = ph * w / h;
    } else if (ph <= 0) {
        ph = pw * h / w;
    }
    // The negated test also refuses NaN; each side is rounded and made at least 1 px.
    if (!(pw <= kMaxImageSide && ph <= kMaxImageSide)) throw std::invalid_argument("image trop grande");
    return QSize(std::max(1, int(std::lround(pw))), std::max(1, int(std::lround(ph))));
}

RenderStats renderMap(Map& map, QPainter& painter, const QRectF& target, const RenderOptions& options) {
    // A given scale wins; otherwise the scale is derived from the target's width.
    double denominator =
        options.scaleDenominator > 0 ? options.scaleDenominator : denominatorOf(map, options, target.width());
    return Painter(map, painter, target, options, denominator).run();
}

QImage renderImage(Map& map, const RenderOptions& options, RenderStats* stats) {
    QSize size = outputSize(map, options);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Stores the dpi in the image, as dots per metre, so saved files carry the print resolution.
    image.setDotsPerMeterX(int(std::lround(options.dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(options.dpi / 0.0254)));
    QPainter painter(&image);
    RenderStats s = renderMap(map, painter, QRectF(QPointF(0, 0), QSizeF(size)), options);
    // The painter must be ended before the image is returned or saved, so all drawing is finished.
    painter.end();
    if (stats) *stats = s;
    return image;
}

RenderStats writeSnapshot(Map& map, const RenderOptions& options, const std::string& pngPath) {
    RenderStats stats;
    QImage image = renderImage(map, options, &stats);
    // A failed save throws with the path; on success the render's counts are returned.
    if (!image.save(QString::fromStdString(pngPath), "PNG"))
        throw std::runtime_error(pngPath + " : écriture de l'image impossible");
    return stats;
}

}  // namespace xgo::render
