#include "xgo/render/MapRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/render/GuiContext.h"
#include "xgo/session/Services.h"

namespace xgo::render {

namespace {

QColor colourOf(int32_t colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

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

double metresPerStored(const Map& map) {
    const Unit* u = unitByCode(map.unitCode());
    return (u ? u->factor : 1.0) / map.scale();
}

// Labels already placed, in a coarse grid of their boxes.
class LabelGrid {
public:
    explicit LabelGrid(const QRectF& area) : area_(area) {}
    bool collides(const QRectF& r) const {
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
    bool tryPlace(const QRectF& r) {
        if (collides(r)) return false;
        int cx1 = cell(r.left() - area_.left()), cx2 = cell(r.right() - area_.left());
        int cy1 = cell(r.top() - area_.top()), cy2 = cell(r.bottom() - area_.top());
        for (int cy = cy1; cy <= cy2; ++cy)
            for (int cx = cx1; cx <= cx2; ++cx)
                cells_[key(cx, cy)].push_back(r);
        return true;
    }

private:
    static int cell(double v) { return int(std::floor(v / 64.0)); }
    static long long key(int x, int y) { return (static_cast<long long>(x) << 32) ^ static_cast<unsigned>(y); }
    QRectF area_;
    std::unordered_map<long long, std::vector<QRectF>> cells_;
};

class Painter {
public:
    Painter(Map& map, QPainter& p, const QRectF& target, const RenderOptions& o, double denominator)
        : map_(map), p_(p), target_(target), o_(o) {
        display_ = Services::current().display(map.handle());
        view_ = o.view > 0 ? o.view : (display_ ? display_->currentView() : 1);
        level_ = o.level > 0 ? std::clamp<long>(o.level, 1, 12) : levelForScale(denominator);
        const spatial::Box& r = o.region;
        sx_ = target.width() / std::max(1.0, double(r.x2) - r.x1);
        sy_ = target.height() / std::max(1.0, double(r.y2) - r.y1);
        // Pixels per millimetre of the output.
        pxPerMm_ = o.dpi / 25.4;
    }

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
                if (st && st->visible && st->liveCount > 0) layers[st->drawLayer][std::size_t(st->kind)].push_back(st);
            }
        bool faded = false;
        const auto fadeBase = [&] {
            if (!faded && o_.baseFade > 0)
                p_.fillRect(target_, QColor(255, 255, 255, int(std::lround(std::clamp(o_.baseFade, 0.0, 1.0) * 255))));
            faded = true;
        };
        for (auto& [layer, byKind] : layers) {
            if (o_.topLayer >= 0 && layer > o_.topLayer) break;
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
            if (ensureGuiApplication()) {
                for (Subtype* s : byKind[XGO_KIND_TEXT])
                    drawSubtype(*s, Pass::Text);
                if (o_.labels && display_) drawLabels(layer);
            }
        }
        fadeBase();
        p_.restore();
        return stats_;
    }

private:
    enum class Pass { Surface, Casing, Line, Point, Text };

    QPointF toPixel(const Point& pt) const {
        return {target_.left() + (double(pt.x) - o_.region.x1) * sx_,
                target_.top() + (double(o_.region.y2) - pt.y) * sy_};
    }
    double widthPx(uint16_t tenthsMm) const { return std::max(1.0, tenthsMm / 10.0 * pxPerMm_); }

    Style styleFor(const SubtypeRef& ref) const {
        return display_ ? display_->effectiveStyle(view_, ref, level_) : Style{};
    }

    // Shown objects of a subtype in the region, in creation order.
    const std::vector<std::uint32_t>& objectsOf(Subtype& s) {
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
        const SubtypeRef ref{short(s.typeNo), short(s.number)};
        const Style base = styleFor(ref);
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
            if ((pass == Pass::Point) != isPoint && pass != Pass::Text) continue;
            if (pass == Pass::Text && isPoint) continue;
            if (perObject) {
                auto own = display_->objectStyle(map_.handleOf(index));
                if (own && pass == Pass::Casing && own->width2 == 0) continue;
                if (!own && pass == Pass::Casing && base.width2 == 0) continue;
                apply(own ? *own : base, pass);
            }
            std::span<const Point> pts = map_.points(o);
            if (pts.empty()) continue;
            if (pass == Pass::Point) {
                QPointF c = toPixel(pts[0]);
                double r = std::max(2.0, widthPx(perObject ? styleOrBase(index, base).width1 : base.width1));
                p_.drawEllipse(c, r, r);
            } else if (pass == Pass::Text) {
                std::optional<std::string> text = firstText(s, index);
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
            if (pass != Pass::Casing) ++stats_.objectsDrawn;
            if (perObject) apply(base, pass);
        }
    }

    Style styleOrBase(std::uint32_t index, const Style& base) const {
        auto own = display_->objectStyle(map_.handleOf(index));
        return own ? *own : base;
    }

    std::optional<std::string> firstText(const Subtype& s, std::uint32_t index) const {
        for (const Field& f : s.fields)
            if (f.type == XGO_FIELD_CHARACTER || f.type == XGO_FIELD_MEMO) return map_.text(index, f.number);
        return std::nullopt;
    }

    // Labels of the subtypes of one draw layer; each layer places its own.
    void drawLabels(int drawLayer) {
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
                    if (bestLen < w * 0.5) {
                        ++stats_.labelsHidden;  // far too long for its street at this scale
                        continue;
                    }
                } else if (o.kind == XGO_KIND_SURFACE) {
                    QPointF a = toPixel({o.box.x1, o.box.y1}), b = toPixel({o.box.x2, o.box.y2});
                    anchor = (a + b) / 2.0;
                } else {
                    anchor = toPixel(pts[0]) + QPointF(w / 2.0 + 4.0, 0.0);
                }
                QTransform tr;
                tr.translate(anchor.x(), anchor.y());
                tr.rotate(angle);
                QRectF box = tr.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
                if (!target_.intersects(box) || grid.collides(box)) {
                    ++stats_.labelsHidden;
                    continue;
                }
                const QString text = QString::fromUtf8(value.data(), qsizetype(value.size()));
                w = metrics.horizontalAdvance(text);
                if (o.kind != XGO_KIND_LINE && o.kind != XGO_KIND_SURFACE) {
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
                for (QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                    p_.drawText(base + d, text);
                p_.setPen(ink);
                p_.drawText(base, text);
                p_.restore();
                ++stats_.labelsDrawn;
            }
        }
    }

    Map& map_;
    QPainter& p_;
    QRectF target_;
    const RenderOptions& o_;
    MapDisplay* display_ = nullptr;
    long view_ = 1;
    long level_ = 1;
    double sx_ = 1, sy_ = 1, pxPerMm_ = 96 / 25.4;
    QPolygonF poly_;
    std::unordered_map<const Subtype*, std::vector<std::uint32_t>> cache_;
    RenderStats stats_;
};

// Scale denominator of drawing `region` into `widthPx` at `dpi`.
double denominatorOf(const Map& map, const RenderOptions& o, double widthPx) {
    double metres = (double(o.region.x2) - o.region.x1) * metresPerStored(map);
    double paperMetres = widthPx / o.dpi * 0.0254;
    return paperMetres > 0 ? metres / paperMetres : 0.0;
}

}  // namespace

long levelForScale(double denominator) {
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
    if (!(w > 0 && h > 0)) throw std::invalid_argument("région vide");
    double pw = o.width, ph = o.height;
    if (pw <= 0 && ph <= 0) {
        if (!(o.scaleDenominator > 0 && o.dpi > 0)) throw std::invalid_argument("taille ou échelle à donner");
        double metresPerPixel = o.scaleDenominator * 0.0254 / o.dpi;
        pw = w * metresPerStored(map) / metresPerPixel;
        ph = h * metresPerStored(map) / metresPerPixel;
    } else if (pw <= 0) {
        pw = ph * w / h;
    } else if (ph <= 0) {
        ph = pw * h / w;
    }
    if (!(pw <= kMaxImageSide && ph <= kMaxImageSide)) throw std::invalid_argument("image trop grande");
    return QSize(std::max(1, int(std::lround(pw))), std::max(1, int(std::lround(ph))));
}

RenderStats renderMap(Map& map, QPainter& painter, const QRectF& target, const RenderOptions& options) {
    double denominator =
        options.scaleDenominator > 0 ? options.scaleDenominator : denominatorOf(map, options, target.width());
    return Painter(map, painter, target, options, denominator).run();
}

QImage renderImage(Map& map, const RenderOptions& options, RenderStats* stats) {
    QSize size = outputSize(map, options);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(options.dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(options.dpi / 0.0254)));
    QPainter painter(&image);
    RenderStats s = renderMap(map, painter, QRectF(QPointF(0, 0), QSizeF(size)), options);
    painter.end();
    if (stats) *stats = s;
    return image;
}

RenderStats writeSnapshot(Map& map, const RenderOptions& options, const std::string& pngPath) {
    RenderStats stats;
    QImage image = renderImage(map, options, &stats);
    if (!image.save(QString::fromStdString(pngPath), "PNG"))
        throw std::runtime_error(pngPath + " : écriture de l'image impossible");
    return stats;
}

}  // namespace xgo::render
