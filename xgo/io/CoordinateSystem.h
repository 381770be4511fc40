// Coordinate reference systems of maps. A map either lies on the Earth in
// the projected system of the data imported into it, or has a local system
// (plain metres, the generated town): its documents say which, so other GIS
// software puts its layers at the right place.
#pragma once

#include <ogr_spatialref.h>

#include <cstdint>
#include <memory>
#include <string>

#include "xgo/io/GeoPackageTables.h"

namespace xgo {
class Map;
}

namespace xgo::io {

struct SrsDeleter {
    void operator()(OGRSpatialReference* s) const { s->Release(); }
};
using SrsPtr = std::unique_ptr<OGRSpatialReference, SrsDeleter>;

// "EPSG:2154", WKT or PROJ text; null when GDAL does not know it. Axes in
// the traditional GIS order (x = easting or longitude).
SrsPtr parseSrs(const std::string& text);

// How a map records a system: "EPSG:n" when it has that authority code,
// else its WKT.
std::string srsText(const OGRSpatialReference& srs);

// For the user: "EPSG:32632 (WGS 84 / UTM zone 32N)".
std::string srsLabel(const OGRSpatialReference& srs);

// The UTM zone (WGS 84) of a longitude/latitude: "EPSG:326zz" north of the
// equator, "EPSG:327zz" south.
std::string utmZoneSrs(double longitude, double latitude);

// System declared on a map's feature tables: the map's own, else a local
// metric system that other software must not take for degrees.
SrsPtr documentSrs(const Map& map);

// The row of gpkg_spatial_ref_sys a document declares for its feature
// tables: the map's own system (through GDAL), else the local metric system
// (no GDAL needed).
SpatialRefSys documentSpatialRefSys(const Map& map);

// Metres per coordinate unit of the map's system (1 for a local system).
double metresPerSrsUnit(const Map& map);

// Whether a box of coordinates can be longitude/latitude degrees.
bool withinLongitudeLatitude(double minX, double minY, double maxX, double maxY);

// The box minX minY maxX maxY given in system `from` (null: the map's own
// coordinates, plain metres for a local map) as stored coordinates of the
// map: its edges carried into the map's system, rounded outwards. Throws
// IoError when it cannot be (a map without system, a failed transformation,
// beyond the stored range).
void storedBox(const Map& map, const OGRSpatialReference* from, const double box[4], std::int32_t out[4]);

}  // namespace xgo::io
