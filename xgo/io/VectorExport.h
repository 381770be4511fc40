// Export of chosen subtypes of a map to GeoPackage (one table per subtype)
// or GeoJSON (one subtype per file). Coordinates are written in metres (in
// the unit of the map's own coordinate system when it has one); `srs`
// (optional, e.g. "EPSG:2154") is declared on the layers, by default the
// map's own system. The file is replaced atomically.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace xgo {
class Map;
}

namespace xgo::io {

struct VectorExportOptions {
    std::string format = "GPKG";  // "GPKG" or "GeoJSON"
    std::string srs;
    bool visibleOnly = false;  // leave hidden objects out
};

// Subtypes as (type number, subtype number). Throws IoError. Answers the
// number of objects written.
std::size_t exportSubtypes(Map& map, const std::vector<std::pair<int, int>>& subtypes, const std::string& path,
                           const VectorExportOptions& options = {});

}  // namespace xgo::io
