// towngen <out.gpkg> [--size N] [--seed S] [--png out.png]
//
// Writes the demo town (about N named streets, default 2000) as a map
// document; with --png also a snapshot of its centre.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "TownGenerator.h"
#include "xgo_host.h"

namespace {

// Exit status 2 marks a command-line error.
int usage() {
    std::fprintf(stderr, "usage: towngen <out.gpkg> [--size N] [--seed S] [--png out.png]\n");
    return 2;
}

// Rejects overflow (errno), empty text, trailing characters such as "12abc", and values outside
// [min, max]; out is left untouched on failure.
bool parseNumber(const char* text, long long min, long long max, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno || !end || *end || end == text || v < min || v > max) return false;
    out = v;
    return true;
}

// A text the host answers into a buffer (UTF-8).
std::string HostText(long (*get)(char*, long)) {
    // A first call with no buffer asks for the length; one more byte leaves room for the
    // terminator. The second call's answer becomes the final length, with negatives treated as 0:
    // a reported 5 gives a 6-byte buffer cut back to 5.
    std::string text(static_cast<size_t>(std::max(get(nullptr, 0), 0L)) + 1, '\0');
    text.resize(static_cast<size_t>(std::max(get(text.data(), static_cast<long>(text.size())), 0L)));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, png;
    towngen::TownOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long long v = 0;
        // A value option given as the last argument has no value.
        if ((a == "--size" || a == "--seed" || a == "--png") && i + 1 >= argc) return usage();
        if (a == "--size") {
            if (!parseNumber(argv[++i], 10, 50000, v)) return usage();
            options.streets = int(v);
        } else if (a == "--seed") {
            // The upper bound fits in long long, and negative seeds are rejected.
            if (!parseNumber(argv[++i], 0, 4000000000000000000LL, v)) return usage();
            options.seed = std::uint64_t(v);
        } else if (a == "--png") {
            png = argv[++i];
        } else if (a.rfind("--", 0) == 0 || !out.empty()) {
            return usage();
        } else {
            out = a;
        }
    }
    if (out.empty()) return usage();

    // The session is destroyed after the try block on success and failure alike; any exception
    // becomes status 1.
    XgoSessionCreate();
    int rc = 0;
    try {
        XGOMAP map = XgoHostNewMap("Villeneuve-sur-Vèze");
        towngen::TownSummary town = towngen::generateTown(map, options);
        if (!XgoHostSaveDocument(map, out.c_str())) throw std::runtime_error(HostText(XgoHostGetDocumentError));
        std::printf("%s: %ld rues, %ld quartiers, %ld bâtiments, emprise %d %d %d %d (dm)\n", out.c_str(), town.streets,
                    town.districts, town.buildings, town.extent.x1, town.extent.y1, town.extent.x2, town.extent.y2);
        if (!png.empty()) {
            XgoSnapshotOptions r{};
            r.region = town.centre;
            r.width = 2000;
            XgoSnapshotStats stats{};
            if (!XgoHostWriteSnapshot(map, &r, png.c_str(), &stats))
                throw std::runtime_error(HostText(XgoHostGetSnapshotError));
            std::printf("%s: %ld objets, %ld étiquettes\n", png.c_str(), stats.objectsDrawn, stats.labelsDrawn);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "towngen: %s\n", e.what());
        rc = 1;
    }
    XgoSessionDestroy();
    return rc;
}
