// Geometry of names written along lines: the pieces of one street joined
// into chains (OpenStreetMap cuts a street at every crossing), and the
// straight stretches of a chain where a name of a given length fits.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <optional>
#include <vector>

namespace xgo::render {

// Joins lines that share an end (exactly equal points) into longer ones;
// a junction of three or more lines ends the chains that meet there.
std::vector<QPolygonF> joinLines(const std::vector<QPolygonF>& lines);

// A polyline with its lengths from the start.
class MeasuredLine {
public:
    explicit MeasuredLine(const QPolygonF& line);
    double length() const { return cumul_.empty() ? 0.0 : cumul_.back(); }
    QPointF at(double distance) const;
    // The stretch [from, from + width] seen as a straight segment, when no
    // point of it strays more than `tolerance` from that segment. The ends
    // are ordered from left to right, so the text reads upright.
    std::optional<QLineF> straightStretch(double from, double width, double tolerance) const;

private:
    QPolygonF line_;
    std::vector<double> cumul_;
};

// Boxes covering a text of height `h` written along `chord` (a few short
// boxes instead of one large box around a slanted name).
std::vector<QRectF> boxesAlong(const QLineF& chord, double h);

}  // namespace xgo::render
