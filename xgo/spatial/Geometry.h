// GEOS geometries built from the engine's integer outlines, and the
// predicates the host answers (intersects with boundary contact, covered-by).
#pragma once

#include <geos_c.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <xgo.h>
#include "xgo/spatial/BoxTree.h"

namespace xgo::spatial {

struct Point {
    std::int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// One reentrant GEOS context; GEOS messages are swallowed (failures come
// back as error results, which the callers handle).
class GeosContext {
public:
    GeosContext();
    ~GeosContext();
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GEOSContextHandle_t handle() const { return ctx_; }

private:
    GEOSContextHandle_t ctx_;
};

class Geometry {
public:
    Geometry() = default;
    Geometry(GEOSContextHandle_t ctx, GEOSGeometry* g) : ctx_(ctx), g_(g) {}
    ~Geometry() { reset(); }
    Geometry(Geometry&& o) noexcept : ctx_(o.ctx_), g_(o.g_) { o.g_ = nullptr; }
    Geometry& operator=(Geometry&& o) noexcept;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    const GEOSGeometry* get() const { return g_; }
    explicit operator bool() const { return g_ != nullptr; }
    void reset();

private:
    GEOSContextHandle_t ctx_ = nullptr;
    GEOSGeometry* g_ = nullptr;
};

// Object kinds (XGO_KIND_*): a text is its start point. A surface
// whose outline is not a closed ring of three distinct points or more, and a
// line of one distinct point, degrade to the line or point they really are.
// Null when there are no points or GEOS refuses.
Geometry makeGeometry(const GeosContext& ctx, int kind, std::span<const Point> points);

Box boxOf(std::span<const Point> points);

// Is the outline a closed ring of 5 points running along the edges of `box`
// (a page, a cell)? Such a surface is the rectangle `box` itself.
bool isAxisRectangleOutline(std::span<const Point> points, const Box& box);
// Exact intersection (boundary contact included) of the axis-aligned
// rectangle `r` with an outline, without GEOS: what PreparedShape answers
// for a point, text or line against a rectangle.
bool rectangleMeetsOutline(const Box& r, int kind, std::span<const Point> points);

// A geometry prepared for many predicate calls, with the fast paths of an
// axis-aligned rectangle (a page, a cell).
class PreparedShape {
public:
    PreparedShape(const GeosContext& ctx, int kind, std::span<const Point> points);
    ~PreparedShape();
    PreparedShape(const PreparedShape&) = delete;
    PreparedShape& operator=(const PreparedShape&) = delete;

    bool valid() const { return isRectangle_ || lazy_ || bool(geom_); }
    bool isRectangle() const { return isRectangle_; }
    const Box& box() const { return box_; }

    // A rectangle is answered without GEOS; other shapes are prepared once.
    // A point, text or line meets a rectangle by the same exact integer test,
    // so such a shape is only prepared when an outline of another form comes.
    // Does the shape intersect (boundary contact counts) the other outline?
    bool intersects(int kind, std::span<const Point> points, const Box& box) const;
    // Does the shape cover the other outline (other included in shape)?
    bool covers(int kind, std::span<const Point> points, const Box& box) const;

private:
    bool prepare() const;  // false when GEOS refused the outline

    const GeosContext& ctx_;
    int kind_ = 0;
    std::vector<Point> points_;  // kept for a shape prepared on demand
    mutable Geometry geom_;
    mutable const GEOSPreparedGeometry* prepared_ = nullptr;
    mutable bool lazy_ = false;  // a point, text or line not prepared yet
    Box box_;
    bool isRectangle_ = false;  // an axis-aligned rectangle equal to its box
};

}  // namespace xgo::spatial
