// The snapshot call of xgo_host.h: a PNG of a map given by its handle.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "xgo/engine/Api.h"
#include "xgo/render/MapRenderer.h"
#include "xgo_host.h"

namespace {

std::string& snapshotError() {
    static std::string text;
    return text;
}

}  // namespace

extern "C" {

int XgoHostWriteSnapshot(XGOMAP map, const XgoSnapshotOptions* options, const char* path, XgoSnapshotStats* stats) {
    try {
        snapshotError().clear();
        xgo::Map* m = xgo::api::mapOf(map);
        if (!m) throw std::runtime_error("no such map");
        if (!options || !path) throw std::runtime_error("no options or no file");
        xgo::render::RenderOptions render;
        const XGORECT& r = options->region;
        render.region = {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
        render.width = static_cast<int>(std::clamp<long>(options->width, 0, xgo::render::kMaxImageSide + 1));
        const xgo::render::RenderStats drawn = xgo::render::writeSnapshot(*m, render, path);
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
