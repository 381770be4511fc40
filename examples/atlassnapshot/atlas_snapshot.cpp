// atlas_snapshot <map.gpkg> <out.png> [--width N]
//
// Opens a map document and writes a PNG of everything drawn in it as the map
// shows it (visible subtypes, styles, label layers): for the demo, the pages
// and grid cells of the atlas over the town. The region is the box of the
// lines and surfaces; lone points (such as an atlas's parameter object,
// placed at a fixed position) would otherwise stretch it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "xgo.h"
#include "xgo/engine/Session.h"
#include "xgo/io/MapDocument.h"
#include "xgo/render/MapRenderer.h"
#include "xgo_host.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: atlas_snapshot <map.gpkg> <out.png> [--width N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string in, out;
    int width = 3000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--width") {
            if (i + 1 >= argc) return usage();
            width = std::atoi(argv[++i]);
            if (width < 100 || width > xgo::render::kMaxImageSide) return usage();
        } else if (in.empty()) {
            in = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();

    XgoSessionCreate();
    int rc = 0;
    try {
        xgo::Map& map = xgo::io::openMapDocument(in);
        XGOMAP handle = XgoGetCurrentMap();
        XGORECT extent{};
        bool any = false;
        for (long i = 1; i <= XgoHostGetObjectCount(handle); ++i) {
            XGOOBJECT* o = XgoHostGetObjectAt(handle, i);
            XGORECT b{};
            if (XgoGetObjectKind(handle, o) == XGO_KIND_POINT ||
                !XgoGetObjectBox(handle, o, &b.x1, &b.y1, &b.x2, &b.y2))
                continue;
            if (!any) {
                extent = b;
                any = true;
            } else {
                extent = {std::min(extent.x1, b.x1), std::min(extent.y1, b.y1), std::max(extent.x2, b.x2),
                          std::max(extent.y2, b.y2)};
            }
        }
        if (!any) XgoGetMapExtent(handle, &extent);
        xgo::render::RenderOptions options;
        options.region = {extent.x1, extent.y1, extent.x2, extent.y2};
        options.width = width;
        const xgo::render::RenderStats stats = xgo::render::writeSnapshot(map, options, out);
        std::printf("%s: %zu objets, %zu étiquettes\n", out.c_str(), stats.objectsDrawn, stats.labelsDrawn);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "atlas_snapshot: %s\n", e.what());
        rc = 1;
    }
    XgoSessionDestroy();
    return rc;
}
