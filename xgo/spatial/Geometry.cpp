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

}  // namespace

GeosContext::GeosContext() : ctx_(GEOS_init_r()) {
  GEOSContext_setNoticeMessageHandler_r(ctx_, ignoreMessage, nullptr);
  GEOSContext_setErrorMessageHandler_r(ctx_, ignoreMessage, nullptr);
}

GeosContext::~GeosContext() { GEOS_finish_r(ctx_); }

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

Geometry makeGeometry(const GeosContext& context, int kind, std::span<const Point> pts) {
  GEOSContextHandle_t ctx = context.handle();
  if (pts.empty()) return {};
  if (kind == 1 || kind == 3 || pts.size() == 1 || allSame(pts)) {
    return Geometry(ctx, GEOSGeom_createPointFromXY_r(ctx, pts[0].x, pts[0].y));
  }
  if (kind == 4 && pts.size() >= 4 && pts.front() == pts.back() && distinctCount(pts, 3) >= 3) {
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
    : ctx_(ctx), geom_(makeGeometry(ctx, kind, points)), box_(boxOf(points)) {
  if (geom_) prepared_ = GEOSPrepare_r(ctx_.handle(), geom_.get());
  isRectangle_ = kind == 4 && isAxisRectangle(points, box_);
}

PreparedShape::~PreparedShape() {
  if (prepared_) GEOSPreparedGeom_destroy_r(ctx_.handle(), prepared_);
}

bool PreparedShape::intersects(int kind, std::span<const Point> points, const Box& box) const {
  if (!prepared_ || points.empty() || !box_.intersects(box)) return false;
  // Anything whose box lies in a rectangle touches it.
  if (isRectangle_ && box_.contains(box)) return true;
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
  if (!prepared_ || points.empty() || !box_.contains(box)) return false;
  if (isRectangle_) return true;
  Geometry other = makeGeometry(ctx_, kind, points);
  if (!other) return false;
  char r = GEOSPreparedCovers_r(ctx_.handle(), prepared_, other.get());
  if (r == 2) r = GEOSCovers_r(ctx_.handle(), geom_.get(), other.get());
  return r == 1;
}

}  // namespace xgo::spatial
