#include "xgo/spatial/Geometry.h"

#include <algorithm>
#include <vector>

namespace xgo::spatial {

namespace {

void ignoreMessage(const char*, void*) {}

bool allSame(std::span<const Point> pts) {
    return std::all_of(pts.begin(), pts.end(), [&](const Point& p) { return p == pts.front(); });
}

std::size_t distinctCount(std::span<const Point> pts, std::size_t atLeast) {
    std::vector<Point> seen;
    for (const Point& p : pts) {
        if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
            seen.push_back(p);
            if (seen.size() >= atLeast) break;
        }
    }
    return seen.size();
}

GEOSCoordSequence* sequence(GEOSContextHandle_t ctx, std::span<const Point> pts) {
    std::vector<double> xy;
    xy.reserve(pts.size() * 2);
    for (const Point& p : pts) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    return GEOSCoordSeq_copyFromBuffer_r(ctx, xy.data(), static_cast<unsigned>(pts.size()), 0, 0);
}

// Axis-aligned rectangle given as a closed ring of 5 points (or 4 + close).
bool isAxisRectangle(std::span<const Point> pts, const Box& box) {
    if (pts.size() != 5 || !(pts.front() == pts.back())) return false;
    if (box.x1 == box.x2 || box.y1 == box.y2) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point& a = pts[i];
        const Point& b = pts[i + 1];
        if (a.x != b.x && a.y != b.y) return false;  // diagonal edge
        if ((a.x != box.x1 && a.x != box.x2) || (a.y != box.y1 && a.y != box.y2)) return false;
    }
    return true;
}

using Wide = __int128;

// Side of point p relative to the line a->b: >0 left, <0 right, 0 on it.
int side(const Point& a, const Point& b, std::int64_t px, std::int64_t py) {
    Wide cross = Wide(std::int64_t(b.x) - a.x) * (py - a.y) - Wide(std::int64_t(b.y) - a.y) * (px - a.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// Exact test of a closed segment against a closed axis-aligned rectangle:
// their boxes overlap and the rectangle's corners are not all strictly on
// one side of the segment's line (separating axes of two convex shapes).
bool segmentMeetsRect(const Point& a, const Point& b, const Box& r) {
    Box sb{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!sb.intersects(r)) return false;
    if (r.contains(sb)) return true;
    int s1 = side(a, b, r.x1, r.y1), s2 = side(a, b, r.x2, r.y1);
    int s3 = side(a, b, r.x2, r.y2), s4 = side(a, b, r.x1, r.y2);
    return !((s1 > 0 && s2 > 0 && s3 > 0 && s4 > 0) || (s1 < 0 && s2 < 0 && s3 < 0 && s4 < 0));
}

// Even-odd test of a point strictly inside a closed ring (boundary points
// are caught by the segment tests before this is asked).
bool insideRing(std::span<const Point> ring, std::int64_t px, std::int64_t py) {
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point& a = ring[i];
        const Point& b = ring[j];
        if ((a.y > py) != (b.y > py)) {
            // x of the crossing compared with px, exactly: sign of the orientation.
            int s = side(b, a, px, py);
            if ((a.y > b.y) ? s > 0 : s < 0) inside = !inside;
        }
    }
    return inside;
}

// Exact intersection (boundary contact included) of an axis-aligned
// rectangle with an outline, without building a geometry.
bool rectMeetsOutline(const Box& r, int kind, std::span<const Point> pts) {
    if (pts.size() == 1 || kind == XGO_KIND_POINT || kind == XGO_KIND_TEXT) {
        return r.intersects(Box{pts[0].x, pts[0].y, pts[0].x, pts[0].y});
    }
    for (std::size_t i = 1; i < pts.size(); ++i) {
        if (segmentMeetsRect(pts[i - 1], pts[i], r)) return true;
    }
    // No edge meets the rectangle: it meets a surface only from inside it.
    bool closedSurface = kind == XGO_KIND_SURFACE && pts.size() >= 4 && pts.front() == pts.back();
    return closedSurface && insideRing(pts, r.x1, r.y1);
}

}  // namespace

GeosContext::GeosContext() : ctx_(GEOS_init_r()) {
    GEOSContext_setNoticeMessageHandler_r(ctx_, ignoreMessage, nullptr);
    GEOSContext_setErrorMessageHandler_r(ctx_, ignoreMessage, nullptr);
}

GeosContext::~GeosContext() {
    GEOS_finish_r(ctx_);
}

Geometry& Geometry::operator=(Geometry&& o) noexcept {
    if (this != &o) {
        reset();
        ctx_ = o.ctx_;
        g_ = o.g_;
        o.g_ = nullptr;
    }
    return *this;
}

void Geometry::reset() {
    if (g_) GEOSGeom_destroy_r(ctx_, g_);
    g_ = nullptr;
}

Box boxOf(std::span<const Point> points) {
    Box b;
    if (points.empty()) return b;
    b = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
        b.x1 = std::min(b.x1, p.x);
        b.y1 = std::min(b.y1, p.y);
        b.x2 = std::max(b.x2, p.x);
        b.y2 = std::max(b.y2, p.y);
    }
    return b;
}

bool isAxisRectangleOutline(std::span<const Point> points, const Box& box) {
    return isAxisRectangle(points, box);
}

bool rectangleMeetsOutline(const Box& r, int kind, std::span<const Point> points) {
    return !points.empty() && rectMeetsOutline(r, kind, points);
}

Geometry makeGeometry(const GeosContext& context, int kind, std::span<const Point> pts) {
    GEOSContextHandle_t ctx = context.handle();
    if (pts.empty()) return {};
    if (kind == XGO_KIND_POINT || kind == XGO_KIND_TEXT || pts.size() == 1 || allSame(pts)) {
        return Geometry(ctx, GEOSGeom_createPointFromXY_r(ctx, pts[0].x, pts[0].y));
    }
    if (kind == XGO_KIND_SURFACE && pts.size() >= 4 && pts.front() == pts.back() && distinctCount(pts, 3) >= 3) {
        GEOSCoordSequence* seq = sequence(ctx, pts);
        if (!seq) return {};
        GEOSGeometry* ring = GEOSGeom_createLinearRing_r(ctx, seq);
        if (!ring) return {};
        GEOSGeometry* poly = GEOSGeom_createPolygon_r(ctx, ring, nullptr, 0);
        if (!poly) {
            GEOSGeom_destroy_r(ctx, ring);
            return {};
        }
        return Geometry(ctx, poly);
    }
    GEOSCoordSequence* seq = sequence(ctx, pts);
    if (!seq) return {};
    return Geometry(ctx, GEOSGeom_createLineString_r(ctx, seq));
}

PreparedShape::PreparedShape(const GeosContext& ctx, int kind, std::span<const Point> points)
    : ctx_(ctx), kind_(kind), box_(boxOf(points)) {
    isRectangle_ = kind == XGO_KIND_SURFACE && isAxisRectangle(points, box_);
    if (isRectangle_) return;
    if (!points.empty() && kind != XGO_KIND_SURFACE) {
        points_.assign(points.begin(), points.end());
        lazy_ = true;
        return;
    }
    geom_ = makeGeometry(ctx, kind, points);
    if (geom_) prepared_ = GEOSPrepare_r(ctx_.handle(), geom_.get());
}

PreparedShape::~PreparedShape() {
    if (prepared_) GEOSPreparedGeom_destroy_r(ctx_.handle(), prepared_);
}

bool PreparedShape::prepare() const {
    if (lazy_) {
        lazy_ = false;
        geom_ = makeGeometry(ctx_, kind_, points_);
        if (geom_) prepared_ = GEOSPrepare_r(ctx_.handle(), geom_.get());
    }
    return prepared_ != nullptr;
}

bool PreparedShape::intersects(int kind, std::span<const Point> points, const Box& box) const {
    if (!valid() || points.empty() || !box_.intersects(box)) return false;
    // Anything whose box lies in a rectangle touches it; other outlines are
    // tested exactly against the rectangle's edges, whichever of the two is
    // the rectangle.
    if (isRectangle_) return box_.contains(box) || rectMeetsOutline(box_, kind, points);
    if (!points_.empty() && kind == XGO_KIND_SURFACE && isAxisRectangle(points, box))
        return rectMeetsOutline(box, kind_, points_);
    if (!prepare()) return false;
    Geometry other = makeGeometry(ctx_, kind, points);
    if (!other) return false;
    char r = GEOSPreparedIntersects_r(ctx_.handle(), prepared_, other.get());
    if (r == 2) {
        // GEOS could not decide (invalid outline): fall back to the exact test
        // without preparation, then to the boxes.
        r = GEOSIntersects_r(ctx_.handle(), geom_.get(), other.get());
        if (r == 2) return true;
    }
    return r == 1;
}

bool PreparedShape::covers(int kind, std::span<const Point> points, const Box& box) const {
    if (!valid() || points.empty() || !box_.contains(box)) return false;
    if (isRectangle_) return true;
    if (!prepare()) return false;
    Geometry other = makeGeometry(ctx_, kind, points);
    if (!other) return false;
    char r = GEOSPreparedCovers_r(ctx_.handle(), prepared_, other.get());
    if (r == 2) r = GEOSCovers_r(ctx_.handle(), geom_.get(), other.get());
    return r == 1;
}

}  // namespace xgo::spatial
