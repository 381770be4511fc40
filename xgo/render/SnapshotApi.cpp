// The snapshot call of xgo_host.h: a PNG of a map given by its handle.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include <QImage>
#include <QPainter>

#include "xgo/engine/Api.h"
#include "xgo/render/MapRenderer.h"
#include "xgo_host.h"

namespace {

// Holds the message of the most recent failed snapshot or pixel call; both entry points clear it
// on entry and share this one static text.
std::string& snapshotError() {
    static std::string text;
    return text;
}

}  // namespace

extern "C" {

// Returns 1 on success and 0 on any failure, leaving the reason in snapshotError(); no exception
// crosses the C boundary.
int XgoHostWriteSnapshot(XGOMAP map, const XgoSnapshotOptions* options, const char* path, XgoSnapshotStats* stats) {
    try {
        snapshotError().clear();
        xgo::Map* m = xgo::api::mapOf(map);
        if (!m) throw std::runtime_error("no such map");
        if (!options || !path) throw std::runtime_error("no options or no file");
        xgo::render::RenderOptions render;
        const XGORECT& r = options->region;
        // Corners may come in either order; min/max turns them into a box with x1 <= x2 and y1 <=
        // y2.
        render.region = {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
        // The clamp happens in long, before narrowing to int; a width above the limit becomes
        // kMaxImageSide + 1, so outputSize still rejects it instead of seeing a wrapped value.
        render.width = static_cast<int>(std::clamp<long>(options->width, 0, xgo::render::kMaxImageSide + 1));
        const xgo::render::RenderStats drawn = xgo::render::writeSnapshot(*m, render, path);
        if (stats) *stats = {long(drawn.objectsDrawn), long(drawn.labelsDrawn)};
        return 1;
    } catch (const std::exception& e) {
        // Assigning the message can itself throw, such as on allocation failure; that is swallowed
        // so the call still returns 0.
        try {
            snapshotError() = e.what();
        } catch (...) {}
    } catch (...) {}
    return 0;
}

int XgoHostRenderPixels(XGOMAP map, const XGORECT* region, long width, long height, void* pixels, long bytesPerLine,
                        XgoSnapshotStats* stats) {
    try {
        snapshotError().clear();
        xgo::Map* m = xgo::api::mapOf(map);
        if (!m) throw std::runtime_error("no such map");
        if (!region || !pixels) throw std::runtime_error("no region or no pixels");
        // Each ARGB32 pixel is 4 bytes, so a 100-pixel row needs bytesPerLine of at least 400; the
        // side limit keeps width * 4 small.
        if (width <= 0 || height <= 0 || width > xgo::render::kMaxImageSide || height > xgo::render::kMaxImageSide ||
            bytesPerLine < width * 4)
            throw std::runtime_error("bad pixel size");
        // The QImage wraps the caller's buffer without copying, so the drawing lands directly in
        // `pixels`.
        QImage image(static_cast<uchar*>(pixels), int(width), int(height), int(bytesPerLine),
                     QImage::Format_ARGB32_Premultiplied);
        xgo::render::RenderOptions render;
        render.region = {std::min(region->x1, region->x2), std::min(region->y1, region->y2),
                         std::max(region->x1, region->x2), std::max(region->y1, region->y2)};
        render.width = int(width);
        render.height = int(height);
        // The buffer is filled with the background first because renderMap only paints the objects
        // on top.
        image.fill(render.background);
        QPainter painter(&image);
        const xgo::render::RenderStats drawn =
            xgo::render::renderMap(*m, painter, QRectF(0, 0, double(width), double(height)), render);
        if (stats) *stats = {long(drawn.objectsDrawn), long(drawn.labelsDrawn)};
        return 1;
    } catch (const std::exception& e) {
        try {
            snapshotError() = e.what();
        } catch (...) {}
    } catch (...) {}
    return 0;
}

long XgoHostGetSnapshotError(char* buffer, long size) {
    return xgo::api::copyUtf8(snapshotError(), buffer, size);
}

}  // extern "C"
