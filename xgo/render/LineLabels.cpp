/*
 * Joins the pieces of a polyline that share an exact end point into longer chains, measures a
 * polyline so a point can be found at any distance along it, and tests whether a stretch of given
 * length runs straight enough to carry a name. It also cuts a slanted label into small
 * axis-aligned boxes. `joinLines` feeds chains to `MeasuredLine`. `straightStretch` yields a
 * chord, and `boxesAlong` turns that chord into the boxes a label grid checks for collisions.
 */
#include "xgo/render/LineLabels.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace xgo::render {

namespace {

using Key = std::pair<double, double>;
// Ends are keyed by their exact coordinates, with no tolerance, so two pieces meet only when both
// coordinates compare equal.
Key keyOf(const QPointF& p) {
    return {p.x(), p.y()};
}

}  // namespace

std::vector<QPolygonF> joinLines(const std::vector<QPolygonF>& lines) {
    // Ends -> lines touching there (index, whether at its start).
    std::map<Key, std::vector<std::pair<std::size_t, bool>>> ends;
    // Each line of two or more points registers its first and last point; shorter lines are never
    // joined and never output.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() < 2) continue;
        ends[keyOf(lines[i].front())].push_back({i, true});
        ends[keyOf(lines[i].back())].push_back({i, false});
    }
    std::vector<bool> used(lines.size(), false);
    // The other unused line at this end, when exactly two lines meet there.
    auto next = [&](const QPointF& end, std::size_t self) -> std::optional<std::pair<std::size_t, bool>> {
        const auto& at = ends[keyOf(end)];
        if (at.size() != 2) return std::nullopt;
        const auto& other = at[0].first == self ? at[1] : at[0];
        // A closed line alone at its end finds only itself here and is not extended; a used line
        // cannot be taken twice.
        if (other.first == self || used[other.first]) return std::nullopt;
        return other;
    };
    std::vector<QPolygonF> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (used[i] || lines[i].size() < 2) continue;
        used[i] = true;
        QPolygonF chain = lines[i];
        std::size_t tail = i, head = i;
        // Grows the chain at its back. For example, with A from P to Q and B from R to Q, the
        // entry for B at Q has `second` false, so B is reversed to run Q to R before it is
        // appended.
        while (auto n = next(chain.back(), tail)) {
            used[n->first] = true;
            QPolygonF part = lines[n->first];
            if (!n->second) std::reverse(part.begin(), part.end());
            // The shared end is already the chain's last point, so the joined part starts from its
            // second point.
            chain.append(part.mid(1));
            tail = n->first;
        }
        // Grows the chain at its front: a line that starts at the chain's first point is reversed
        // so that it ends there.
        while (auto n = next(chain.front(), head)) {
            used[n->first] = true;
            QPolygonF part = lines[n->first];
            if (n->second) std::reverse(part.begin(), part.end());
            // Drops the duplicate shared point before prepending.
            part.removeLast();
            chain = part + chain;
            head = n->first;
        }
        out.push_back(std::move(chain));
    }
    return out;
}

// `cumul_[i]` is the distance from the first point to point i. For example, points (0,0), (3,4),
// (3,10) give 0, 5, 11.
MeasuredLine::MeasuredLine(const QPolygonF& line) : line_(line) {
    cumul_.reserve(std::size_t(line.size()));
    double total = 0.0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i) total += QLineF(line[i - 1], line[i]).length();
        cumul_.push_back(total);
    }
}

QPointF MeasuredLine::at(double d) const {
    if (line_.isEmpty()) return {};
    if (d <= 0) return line_.front();
    // First vertex at or beyond `d`. With the example above, at(8) finds index 2, then the segment
    // length is 6 and t = (8 - 5) / 6 = 0.5, giving (3,7). Distances past the end return the last
    // point.
    auto it = std::lower_bound(cumul_.begin(), cumul_.end(), d);
    if (it == cumul_.end()) return line_.back();
    const std::size_t i = std::size_t(it - cumul_.begin());
    if (i == 0) return line_.front();
    const double seg = cumul_[i] - cumul_[i - 1];
    // A zero-length segment (repeated point) returns its start instead of dividing by zero.
    const double t = seg > 0 ? (d - cumul_[i - 1]) / seg : 0.0;
    return line_[qsizetype(i - 1)] + (line_[qsizetype(i)] - line_[qsizetype(i - 1)]) * t;
}

std::optional<QLineF> MeasuredLine::straightStretch(double from, double width, double tolerance) const {
    // The stretch must lie on the line; the small margin accepts a stretch ending exactly at the
    // end despite rounding in `cumul_`.
    if (from < 0 || from + width > length() + 1e-6) return std::nullopt;
    const QPointF a = at(from), b = at(from + width);
    const QLineF chord(a, b);
    const double len = chord.length();
    // A stretch that winds back on itself is no place for a name.
    if (len < width * 0.92) return std::nullopt;
    const double ux = (b.x() - a.x()) / len, uy = (b.y() - a.y()) / len;
    // Only vertices strictly inside the stretch are checked; its ends lie on the chord by
    // construction.
    auto first = std::upper_bound(cumul_.begin(), cumul_.end(), from);
    for (auto it = first; it != cumul_.end() && *it < from + width; ++it) {
        const QPointF p = line_[qsizetype(it - cumul_.begin())];
        // Cross product with the chord's unit vector: the perpendicular distance of the vertex
        // from the chord's line.
        const double off = std::fabs((p.x() - a.x()) * uy - (p.y() - a.y()) * ux);
        if (off > tolerance) return std::nullopt;
    }
    // Returns the ends swapped when the chord runs right to left, so the text is never upside
    // down.
    return b.x() < a.x() ? QLineF(b, a) : chord;
}

std::vector<QRectF> boxesAlong(const QLineF& chord, double h) {
    const double len = chord.length();
    // Pieces are at most one and a half text heights long, and never shorter than one pixel. For
    // example, a chord of 60 px with h = 10 gives ceil(60 / 15) = 4 pieces of 15 px.
    const int n = std::max(1, int(std::ceil(len / std::max(1.0, h * 1.5))));
    const double piece = len / n;
    // A zero-length chord is taken as horizontal, giving one box of zero width and height h.
    const double dx = len > 0 ? chord.dx() / len : 1.0, dy = len > 0 ? chord.dy() / len : 0.0;
    // Half extents of one piece (piece x h, rotated) on the axes.
    const double hx = (std::fabs(dx) * piece + std::fabs(dy) * h) / 2.0;
    // A horizontal 15 × 10 piece gives half extents 7.5 and 5; at 45° both become (0.707 × 15 +
    // 0.707 × 10) / 2 ≈ 8.84.
    const double hy = (std::fabs(dy) * piece + std::fabs(dx) * h) / 2.0;
    std::vector<QRectF> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const QPointF c = chord.p1() + QPointF(dx, dy) * (piece * (i + 0.5));
        out.emplace_back(c.x() - hx, c.y() - hy, 2 * hx, 2 * hy);
    }
    return out;
}

}  // namespace xgo::render
