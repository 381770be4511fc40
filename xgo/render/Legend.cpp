/*
 * Builds legend entries for a map's visible subtypes and draws them in a rectangle.
 * legendEntries() walks the schema. A subtype with style rules adds one entry for each rule that
 * is the first to hold for some live, visible object in the area. A subtype without rules adds one
 * entry from its display style when any such object exists. Entries are sorted by symbol kind and
 * priority, and only the first entry of each name is kept. drawLegend() shrinks its scale until
 * the columns are wide enough, then draws a symbol and an elided name in each cell, column by
 * column.
 */
#include "xgo/render/Legend.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "xgo/engine/Map.h"
#include "xgo/render/GuiContext.h"
#include "xgo/session/Services.h"
#include "xgo/session/StyleRules.h"

namespace xgo::render {

namespace {

// COLORREF (0x00BBGGRR) -> 0xRRGGBB.
std::uint32_t rgbOf(int32_t c) {
    // Swaps the red and blue bytes and drops the top byte: 0x00112233 becomes 0x332211.
    return (std::uint32_t(c & 0xFF) << 16) | std::uint32_t(c & 0xFF00) | ((std::uint32_t(c) >> 16) & 0xFF);
}

QColor colourOf(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

LegendSymbol symbolOf(int kind) {
    return kind == XGO_KIND_SURFACE ? LegendSymbol::Surface
           : kind == XGO_KIND_POINT ? LegendSymbol::Point
                                    : LegendSymbol::Line;
}

LegendEntry entryOfRule(const StyleRule& r, const Subtype& s) {
    LegendEntry e;
    e.name = r.legend;
    // Only the first %s is replaced by the subtype's name.
    if (const auto at = e.name.find("%s"); at != std::string::npos) e.name.replace(at, 2, s.name);
    // A rule that sets only a point colour is shown as a point even for a line or surface subtype.
    e.symbol = r.point.set && !r.line.set && !r.fill.set ? LegendSymbol::Point : symbolOf(s.kind);
    e.hasLine = r.line.set, e.line = r.line.rgb, e.lineWidth = r.lineWidth;
    e.hasCasing = r.casing.set, e.casing = r.casing.rgb, e.casingWidth = r.casingWidth;
    e.hasFill = r.fill.set, e.fill = r.fill.rgb;
    e.hatch = r.hatch, e.hatchColour = r.hatchColour.rgb;
    e.hasPoint = r.point.set, e.point = r.point.rgb, e.pointSize = r.pointSize;
    e.dash = r.dash;
    return e;
}

LegendEntry entryOfStyle(const Style& st, const Subtype& s) {
    LegendEntry e;
    e.name = s.name;
    e.symbol = symbolOf(s.kind);
    switch (s.kind) {
        case XGO_KIND_LINE:
            // Widths are in tenths: width1 = 5 gives 0.5, which drawLegend multiplies by pixels
            // per mm.
            e.hasLine = true, e.line = rgbOf(st.colour1), e.lineWidth = st.width1 / 10.0;
            if (st.width2 > 0) e.hasCasing = true, e.casing = rgbOf(st.colour2), e.casingWidth = st.width2 / 10.0;
            break;
        case XGO_KIND_SURFACE:
            e.hasLine = true, e.line = rgbOf(st.colour1), e.lineWidth = st.width1 / 10.0;
            // Pattern 1 fills with colour2, patterns 2 to 7 hatch in colour3, and any other value
            // does neither.
            if (st.pattern == 1) e.hasFill = true, e.fill = rgbOf(st.colour2);
            if (st.pattern >= 2 && st.pattern <= 7) e.hatch = st.pattern, e.hatchColour = rgbOf(st.colour3);
            break;
        default:
            e.hasPoint = true, e.point = rgbOf(st.colour1), e.pointSize = 1.5;
    }
    return e;
}

Qt::BrushStyle hatchStyle(int pattern) {
    static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Patterns 2 to 7 index the six styles from 0 to 5; any other value gives no brush.
    return pattern >= 2 && pattern <= 7 ? styles[pattern - 2] : Qt::NoBrush;
}

}  // namespace

std::vector<LegendEntry> legendEntries(Map& map, const LegendOptions& options) {
    MapDisplay* display = Services::current().display(map.handle());
    const std::shared_ptr<const StyleRules> rules = display ? display->styleRules() : nullptr;
    // With no area given, the whole int32 coordinate range is searched.
    const spatial::Box area = options.area.value_or(spatial::Box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    struct Ranked {
        LegendEntry entry;
        int priority;
    };
    std::vector<Ranked> ranked;
    Schema& schema = map.schema();
    for (int t = schema.firstType(); t; t = schema.nextType(t)) {
        const Type* type = schema.type(t);
        if (!type || (!options.leaveOutType.empty() && type->name == options.leaveOutType)) continue;
        for (int n = schema.firstSubtype(t); n; n = schema.nextSubtype(t, n)) {
            Subtype* s = schema.subtype(t, n);
            if (!s || !s->visible || s->isVirtual || s->liveCount == 0 || s->kind == XGO_KIND_TEXT) continue;
            const SubtypeRules* sr = rules ? rules->find(type->name, s->name) : nullptr;
            if (!sr) {
                bool any = false;
                // Returning !any stops the visit at the first live, visible object.
                map.visitBoxes(*s, area, [&](std::uint32_t index) {
                    any = map.isLive(index) && map.objectVisible(index);
                    return !any;
                });
                if (!any) continue;
                const Style st =
                    display ? display->effectiveStyle(display->currentView(), {short(t), short(n)}, 3) : Style{};
                ranked.push_back({entryOfStyle(st, *s), 0});
                continue;
            }
            // The classes of the subtype found in the area (first rule that holds).
            std::vector<int> fields;
            // Field numbers are resolved once per rule. 0 marks a rule naming a field this subtype
            // lacks, and such a rule never holds.
            for (const StyleRule& r : sr->rules) {
                const Field* f = r.field.empty() ? nullptr : s->fieldByName(r.field);
                fields.push_back(f ? f->number : 0);
            }
            std::vector<bool> present(sr->rules.size(), false);
            map.visitBoxes(*s, area, [&](std::uint32_t index) {
                if (!map.isLive(index) || !map.objectVisible(index)) return true;
                const Object& o = map.object(index);
                // Only the first rule that holds is marked for each object. A rule with no field
                // always holds, so the rules after it are never marked by that object.
                for (std::size_t k = 0; k < sr->rules.size(); ++k) {
                    const StyleRule& r = sr->rules[k];
                    if (!r.field.empty()) {
                        if (!fields[k]) continue;
                        const std::string_view v = map.value(o, fields[k]);
                        if (v.empty()) continue;
                        // A field rule needs a non-empty value and, when it lists values, one of
                        // them exactly.
                        if (!r.values.empty() && std::find(r.values.begin(), r.values.end(), v) == r.values.end())
                            continue;
                    }
                    present[k] = true;
                    break;
                }
                return true;
            });
            for (std::size_t k = 0; k < sr->rules.size(); ++k) {
                const StyleRule& r = sr->rules[k];
                // A rule yields an entry only when it holds somewhere, is not hidden, has legend
                // text and draws something.
                if (present[k] && !r.hidden && !r.legend.empty() &&
                    (r.line.set || r.fill.set || r.point.set || r.hatch))
                    ranked.push_back({entryOfRule(r, *s), r.priority});
            }
        }
    }
    // Sorts by the LegendSymbol enum order, then by higher priority first. Being stable, it keeps
    // schema order for ties.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.entry.symbol != b.entry.symbol) return a.entry.symbol < b.entry.symbol;
        return a.priority > b.priority;
    });
    std::vector<LegendEntry> out;
    std::set<std::string> seen;
    // The first entry of each name after sorting wins, so same-named entries from several subtypes
    // show once.
    for (Ranked& r : ranked)
        if (seen.insert(r.entry.name).second) out.push_back(std::move(r.entry));
    return out;
}

void drawLegend(Map& map, QPainter& p, const QRectF& rect, const LegendOptions& options) {
    const std::vector<LegendEntry> entries = legendEntries(map, options);
    if (entries.empty() || rect.width() <= 0 || rect.height() <= 0 || !ensureGuiApplication()) return;
    const double k = options.dpi / 25.4;  // pixels per mm
    // Rows as large as the block allows up to the text size asked for.
    double scale = 1.0;
    double rowH = 0, colW = 0;
    int rows = 1, columns = 1;
    // Each pass shrinks the scale by 10% until the columns are at least 55 mm wide, scaled, or the
    // scale drops below 0.45; the last pass's values are kept. For example, 8 pt text gives about
    // 2.82 mm × 1.9 = 5.4 mm rows; 10 entries in 4 rows need 3 columns.
    for (; scale > 0.45; scale *= 0.9) {
        rowH = std::max(options.textPoints * 25.4 / 72.0 * 1.9, 5.0) * scale * k;
        rows = std::max(1, int(rect.height() / rowH));
        columns = int((entries.size() + std::size_t(rows) - 1) / std::size_t(rows));
        colW = rect.width() / columns;
        if (colW >= 55 * k * scale) break;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::lround(options.textPoints * 25.4 / 72.0 * k * scale))));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);  // no ligatures: the text stays searchable
    const QFontMetricsF metrics(font);
    const double symW = 14 * k * scale, symH = std::min(rowH * 0.7, 5 * k * scale), gap = 3 * k * scale;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Cells fill column by column: entry i goes in column i / rows, row i % rows.
        const int col = int(i) / rows, row = int(i) % rows;
        if (col >= columns) break;
        const LegendEntry& e = entries[i];
        const QRectF sym(rect.left() + col * colW, rect.top() + row * rowH + (rowH - symH) / 2, symW, symH);
        const double mid = sym.center().y();
        auto pen = [&](std::uint32_t rgb, double mm, const std::vector<double>& dash) {
            // The pen width stays between 0.3 px and 90% of the symbol height.
            const double w = std::clamp(mm * k, 0.3, symH * 0.9);
            // Dashed pens use flat caps so each dash keeps its length.
            QPen pe(colourOf(rgb), w, Qt::SolidLine, dash.empty() ? Qt::RoundCap : Qt::FlatCap, Qt::RoundJoin);
            if (!dash.empty()) {
                QList<qreal> pattern;
                for (double d : dash)
                    pattern.append(std::max(0.05, d * k / w));
                pe.setDashPattern(pattern);
            }
            return pe;
        };
        switch (e.symbol) {
            case LegendSymbol::Line: {
                const QLineF line(sym.left() + symH / 2, mid, sym.right() - symH / 2, mid);
                // The casing is drawn first, so the line sits on top of it.
                if (e.hasCasing) p.setPen(pen(e.casing, e.casingWidth, {})), p.drawLine(line);
                if (e.hasLine) p.setPen(pen(e.line, e.lineWidth, e.dash)), p.drawLine(line);
                break;
            }
            case LegendSymbol::Surface: {
                const QRectF box = sym.adjusted(0, symH * 0.05, 0, -symH * 0.05);
                // A surface outline is at least 0.1 mm wide.
                p.setPen(e.hasLine ? pen(e.line, std::max(e.lineWidth, 0.1), e.dash) : QPen(Qt::NoPen));
                p.setBrush(e.hasFill ? QBrush(colourOf(e.fill)) : QBrush(Qt::NoBrush));
                p.drawRect(box);
                if (e.hatch) {
                    p.setPen(Qt::NoPen);
                    // The hatch is a second pass with no pen, laid over any fill.
                    p.setBrush(QBrush(colourOf(e.hatchColour), hatchStyle(e.hatch)));
                    p.drawRect(box);
                }
                break;
            }
            case LegendSymbol::Point: {
                // The radius is at least 1 px and at most half the symbol height.
                const double r = std::clamp(e.pointSize * k / 2, 1.0, symH / 2);
                p.setPen(Qt::NoPen);
                p.setBrush(colourOf(e.point));
                p.drawEllipse(QPointF(sym.center().x(), mid), r, r);
                break;
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::black);
        p.setFont(font);
        const QRectF textBox(sym.right() + gap, rect.top() + row * rowH, colW - symW - 2 * gap, rowH);
        const QString text =
            metrics.elidedText(QString::fromStdString(e.name), Qt::ElideRight, std::max(1.0, textBox.width()));
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    // Restores the painter state saved before drawing, undoing the pen, brush, font and
    // antialiasing set here.
    p.restore();
}

}  // namespace xgo::render
