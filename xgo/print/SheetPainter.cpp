/*
 * Paints one layout sheet onto a caller's QPainter in device pixels. paintSheet builds a
 * SheetPainter over the map, layout and painter; it whites the whole sheet, then visits each shown
 * block in layout order and draws it by kind. Each block is drawn between a save and a restore, so
 * pen, brush, font and clip changes never leak into the next block. Millimetre frames become
 * pixels through one factor, dpi / 25.4, shared by rect, pen and font. Map blocks go to the
 * renderer with a region in stored units derived from the block's scale, and scale bars read the
 * scale of the map block they name.
 */
#include "xgo/print/SheetPainter.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <limits>

#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/render/GuiContext.h"
#include "xgo/render/Legend.h"
#include "xgo/render/MapRenderer.h"

namespace xgo::print {

using namespace xgo::layout;

namespace {

// Splits a 0xRRGGBB value into its three bytes, so 0x336699 gives red 0x33, green 0x66, blue 0x99;
// bits above the lowest 24 are ignored and the colour is opaque.
QColor colourOf(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The value handed to regionOf: the factor of the map's unit, or 1 when unitByCode finds no unit
// for the code, divided by the map's scale.
double metresPerStored(const Map& map) {
    const Unit* u = unitByCode(map.unitCode());
    return (u ? u->factor : 1.0) / map.scale();
}

// Holds references to the map, layout and painter and owns none of them, so it must not outlive
// the paintSheet call that creates it.
class SheetPainter {
public:
    // k_ turns millimetres into device pixels: at 150 dpi it is 150 / 25.4, about 5.906 pixels per
    // mm.
    SheetPainter(Map& map, const Layout& layout, QPainter& p, double dpi)
        : map_(map), layout_(layout), p_(p), k_(dpi / 25.4), dpi_(dpi) {}

    // The outer save and restore hand the caller's painter back unchanged, and the white fill
    // means any area no block covers comes out white.
    void run() {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.fillRect(QRectF(QPointF(0, 0), sheetPixels(layout_, dpi_)), Qt::white);
        for (const Block& b : layout_.blocks) {
            if (!b.shown) continue;
            p_.save();
            draw(b);
            p_.restore();
        }
        p_.restore();
    }

private:
    // Frames are in millimetres from the sheet's top-left corner, so x, y, width and height all
    // scale by the same k_.
    QRectF rect(const Frame& f) const { return QRectF(f.x * k_, f.y * k_, f.width * k_, f.height * k_); }
    // The line width in mm is scaled to pixels but never drops below half a pixel, so a zero width
    // still prints a hairline.
    QPen pen(const Block& b) const { return QPen(colourOf(b.colour), std::max(0.5, b.lineWidth * k_)); }
    QFont font(const std::string& family, double points, bool bold) const {
        QFont f(QString::fromStdString(family));
        // Converts points to mm (25.4 / 72), then mm to pixels: 10 pt at 150 dpi is 10 × 0.3528 ×
        // 5.906 ≈ 20.8, which rounds to 21 pixels. The value is at least 1, so a zero size still
        // gives a valid font.
        f.setPixelSize(std::max(1, int(std::lround(points * 25.4 / 72.0 * k_))));
        f.setBold(bold);
        return f;
    }

    void draw(const Block& b) {
        const QRectF r = rect(b.frame);
        // Rectangles and lines return instead of breaking because their outline already uses the
        // block's pen, so the border step below skips them. Every other kind may get a border
        // drawn over its content.
        switch (b.kind) {
            case kTextBlock:
                drawText(b, r);
                break;
            case kMapBlock:
                drawMap(b, r);
                break;
            case kPictureBlock:
                drawPicture(b, r);
                break;
            case kRectangleBlock:
                p_.setPen(pen(b));
                p_.setBrush(b.fill ? QBrush(colourOf(*b.fill)) : QBrush(Qt::NoBrush));
                p_.drawRect(r);
                return;
            case kLineBlock:
                p_.setPen(pen(b));
                // Runs from the frame's top-left corner to its bottom-right corner, so a frame of
                // zero height gives a horizontal line.
                p_.drawLine(QLineF(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height())));
                return;
            case kScaleBarBlock:
                drawScaleBar(b, r);
                break;
            case kNorthArrowBlock:
                drawNorthArrow(b, r);
                break;
            case kLegendBlock:
                drawLegend(b, r);
                break;
        }
        if (b.border) {
            p_.setPen(pen(b));
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(r);
        }
    }

    void drawText(const Block& b, const QRectF& r) {
        // The background is filled even when there is no text or ensureGuiApplication fails; only
        // the text drawing depends on those checks.
        if (b.fill) p_.fillRect(r, colourOf(*b.fill));
        if (b.text.empty() || !render::ensureGuiApplication()) return;
        p_.setFont(font(b.font, b.size, b.bold));
        p_.setPen(colourOf(b.colour));
        // Any alignment other than Centre or Right is drawn left-aligned.
        const int h = b.align == Align::Centre  ? Qt::AlignHCenter
                      : b.align == Align::Right ? Qt::AlignRight
                                                : Qt::AlignLeft;
        p_.drawText(r, h | Qt::AlignVCenter | Qt::TextWordWrap, QString::fromStdString(b.text));
    }

    void drawMap(const Block& b, const QRectF& r) {
        // Written as a negated test so that a NaN width or height also returns without drawing.
        if (!(r.width() >= 1 && r.height() >= 1)) return;
        const StoredRegion g = regionOf(b, metresPerStored(map_));
        // Clamps to the int32 range before converting, because converting an out-of-range double
        // to int32 is undefined.
        auto clampStored = [](double v) {
            return std::int32_t(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                           double(std::numeric_limits<std::int32_t>::max())));
        };
        render::RenderOptions o;
        // Rounds outwards, with floor on the low edges and ceil on the high ones, so the
        // whole-unit region covers all of g.
        o.region = {clampStored(std::floor(g.x1)), clampStored(std::floor(g.y1)), clampStored(std::ceil(g.x2)),
                    clampStored(std::ceil(g.y2))};
        if (!(o.region.x2 > o.region.x1 && o.region.y2 > o.region.y1)) return;
        o.dpi = dpi_;
        // A block scale of 1/5000 (0.0002) gives a denominator of 5000.
        o.scaleDenominator = 1.0 / b.scale;
        o.baseFade = b.baseFade;
        o.topLayer = b.topLayer;
        // The region is rounded outwards to whole stored units: draw it on
        // the matching rectangle so that the block keeps the exact scale.
        const double px = r.width() / (g.x2 - g.x1), py = r.height() / (g.y2 - g.y1);
        // For example, g.x1 = 10.4, g.x2 = 20.4 and a width of 100 give px = 10; the region runs
        // from 10 to 21, so target starts 4 pixels left of r and is 110 pixels wide. The top uses
        // y2 because stored y grows upward while pixels grow downward.
        const QRectF target(r.left() - (g.x1 - o.region.x1) * px, r.top() - (o.region.y2 - g.y2) * py,
                            (double(o.region.x2) - o.region.x1) * px, (double(o.region.y2) - o.region.y1) * py);
        p_.save();
        // The clip stops the outward-rounded margin from spilling past the block, and
        // IntersectClip keeps any clip that is already set.
        p_.setClipRect(r, Qt::IntersectClip);
        render::renderMap(map_, p_, target, o);
        p_.restore();
    }

    void drawPicture(const Block& b, const QRectF& r) {
        QImage image;
        // Empty or undecodable picture data draws nothing, leaving only the border if the block
        // has one.
        if (!image.loadFromData(reinterpret_cast<const uchar*>(b.picture.data()), int(b.picture.size()))) return;
        QSizeF size = image.size();
        // Fits the image inside the frame with its aspect kept, scaling up or down, and centres
        // it.
        size.scale(r.size(), Qt::KeepAspectRatio);
        const QRectF place(r.center() - QPointF(size.width() / 2, size.height() / 2), size);
        p_.drawImage(place, image);
    }

    // A bar of four alternating segments, a round length of ground that fits.
    void drawScaleBar(const Block& b, const QRectF& r) {
        const Block* m = layout_.find(b.mapBlock);
        // The negated scale test also rejects NaN. With no usable map block the scale bar draws
        // nothing, though its border is still drawn.
        if (!m || m->kind != kMapBlock || !(m->scale > 0) || r.width() <= 0) return;
        // At a scale of 1/5000, one millimetre on paper is 5 m of ground.
        const double metresPerMm = 1.0 / m->scale / 1000.0;
        // Room is left on the right of the bar for its length.
        const double ground = b.frame.width * 0.6 * metresPerMm;
        // Takes the largest of 5, 2 or 1 times a power of ten that does not exceed ground. A 40 mm
        // block at 5 m/mm gives 40 × 0.6 × 5 = 120 m; the step starts at 100, 500 and 200 are too
        // long, so 100 m is used.
        double step = std::pow(10.0, std::floor(std::log10(ground)));
        for (double f : {5.0, 2.0, 1.0})
            if (f * step <= ground) {
                step *= f;
                break;
            }
        // Converts back to paper: 100 m at 5 m/mm is 20 mm, then times k_ for pixels.
        const double length = step / metresPerMm * k_;
        const double barH = r.height() * 0.35;
        p_.setPen(pen(b));
        // The four quarters alternate, starting filled in the block colour, then white.
        for (int i = 0; i < 4; ++i) {
            const QRectF seg(r.left() + length * i / 4, r.bottom() - barH, length / 4, barH);
            p_.setBrush(i % 2 ? Qt::white : colourOf(b.colour));
            p_.drawRect(seg);
        }
        if (!render::ensureGuiApplication()) return;
        // The label is 45% of the frame height, converted from mm to points, and never below 4 pt.
        p_.setFont(font("DejaVu Sans", std::max(4.0, b.frame.height * 0.45 * 72 / 25.4), false));
        // Steps of 1000 m or more are labelled in km, so 2000 becomes "2 km".
        const QString label = step >= 1000 ? QString::number(step / 1000) + " km" : QString::number(step) + " m";
        const QRectF above(r.left(), r.top(), r.width(), r.height() - barH);
        p_.drawText(above, Qt::AlignLeft | Qt::AlignBottom, "0");
        // The length label starts half a bar height after the bar's right end.
        const QRectF beside(r.left() + length + barH / 2, r.bottom() - barH * 2, r.width(), barH * 2);
        p_.drawText(beside, Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    void drawLegend(const Block& b, const QRectF& r) {
        render::LegendOptions o;
        // When the block has no legend area, the LegendOptions default is left in place.
        if (b.legendArea) {
            const auto& a = *b.legendArea;
            o.area = spatial::Box{a[0], a[1], a[2], a[3]};
        }
        o.leaveOutType = b.legendLeaveOut;
        o.textPoints = b.size;
        o.dpi = dpi_;
        render::drawLegend(map_, p_, r, o);
    }

    void drawNorthArrow(const Block& b, const QRectF& r) {
        // The arrow fills the lower 70% of the frame, which leaves the top 30% for the "N", and
        // its width is at most 60% of the frame height. The notch sits 30% of the arrow's height
        // above the base; the left half is filled in the block colour and the right half in white.
        const double w = std::min(r.width(), r.height() * 0.6);
        const double top = r.top() + r.height() * 0.3;
        const QPointF tip(r.center().x(), top), left(tip.x() - w / 2, r.bottom()), right(tip.x() + w / 2, r.bottom()),
            notch(tip.x(), r.bottom() - (r.bottom() - top) * 0.3);
        p_.setPen(pen(b));
        p_.setBrush(colourOf(b.colour));
        p_.drawPolygon(QPolygonF({tip, notch, left}));
        p_.setBrush(Qt::white);
        p_.drawPolygon(QPolygonF({tip, right, notch}));
        if (!render::ensureGuiApplication()) return;
        p_.setFont(font("DejaVu Sans", b.frame.height * 0.25 * 72 / 25.4, true));
        p_.drawText(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3), Qt::AlignCenter, "N");
    }

    Map& map_;
    const Layout& layout_;
    QPainter& p_;
    double k_;  // device pixels per millimetre
    double dpi_;
};

}  // namespace

// The result is not rounded: A4 (210 × 297 mm) at 150 dpi is about 1240.2 × 1753.9 pixels.
QSizeF sheetPixels(const Layout& layout, double dpi) {
    return QSizeF(layout.pageWidth * dpi / 25.4, layout.pageHeight * dpi / 25.4);
}

// Each call uses a fresh SheetPainter that lives only for this one sheet.
void paintSheet(Map& map, const Layout& layout, QPainter& painter, double dpi) {
    SheetPainter(map, layout, painter, dpi).run();
}

}  // namespace xgo::print
