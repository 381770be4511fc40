// Import of external vector data (Shapefile, GeoJSON, GeoPackage, OSM, any
// OGR source) into a map: each layer becomes a subtype of the chosen type,
// its fields become host fields, coordinates are converted from the
// source's unit to the map's unit. What could not be imported is reported
// with the reason; the rest is imported.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace xgo {
class Map;
}

namespace xgo::io {

struct VectorImportOptions {
    std::string typeName;                             // type receiving the layers (created when missing)
    std::vector<std::string> layers;                  // layers to import; empty = every layer
    std::map<std::string, std::string> subtypeNames;  // layer -> subtype (default: the layer's name)
    // Reprojects to this system first ("EPSG:2154", WKT, PROJ text); its
    // linear unit is then the source unit. Needed for longitude/latitude data.
    std::string targetSrs;
    // Metres per source coordinate unit; 0 = the unit of the (target or
    // source) projected system, or metres when the source declares none.
    double sourceUnitMetres = 0.0;
};

struct SkippedFeature {
    long long fid = 0;
    std::string reason;  // French, for the user
};

struct LayerImportReport {
    std::string layer;
    std::string subtype;  // empty when the layer was not imported
    int kind = 0;
    std::size_t featuresRead = 0;
    std::size_t objectsCreated = 0;  // multi-part features make several objects
    std::vector<SkippedFeature> skipped;
    std::vector<std::string> notes;  // layer-level remarks (renamed fields, dropped holes, ...)
};

struct VectorImportReport {
    std::vector<LayerImportReport> layers;
    std::size_t objectsCreated() const;
    std::size_t featuresSkipped() const;
    // Readable summary, one line per layer then one per skipped feature
    // (at most `maxSkippedLines` of those).
    std::string text(std::size_t maxSkippedLines = 50) const;
};

// Throws IoError when the source cannot be opened or the options are
// unusable (bad type name or target system); per-layer and per-feature
// problems go to the report.
VectorImportReport importVector(Map& map, const std::string& path, const VectorImportOptions& options);

}  // namespace xgo::io
