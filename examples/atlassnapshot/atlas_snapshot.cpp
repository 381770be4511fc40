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
#include <stdexcept>
#include <string>

#include "xgo.h"
#include "xgo_host.h"

namespace {

constexpr int kMaxWidth = 20000;  // the renderer's largest image side

int usage() {
    std::fprintf(stderr, "usage: atlas_snapshot <map.gpkg> <out.png> [--width N]\n");
    return 2;
}

// A text the host answers into a buffer (UTF-8).
std::string HostText(long (*get)(char*, long)) {
    std::string text(static_cast<size_t>(std::max(get(nullptr, 0), 0L)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(get(text.data(), static_cast<long>(text.size())), 0L)));
    return text;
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
            if (width < 100 || width > kMaxWidth) return usage();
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
        XGOMAP handle = XgoHostOpenDocument(in.c_str());
        if (!handle) throw std::runtime_error(HostText(XgoHostGetDocumentError));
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
        XgoSnapshotOptions options{};
        options.region = extent;
        options.width = width;
        XgoSnapshotStats stats{};
        if (!XgoHostWriteSnapshot(handle, &options, out.c_str(), &stats))
            throw std::runtime_error(HostText(XgoHostGetSnapshotError));
        std::printf("%s: %ld objets, %ld étiquettes\n", out.c_str(), stats.objectsDrawn, stats.labelsDrawn);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "atlas_snapshot: %s\n", e.what());
        rc = 1;
    }
    XgoSessionDestroy();
    return rc;
}
