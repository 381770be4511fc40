// Import of external vector data (Shapefile, GeoJSON, GeoPackage, OSM, any
// OGR source) into a map: each layer becomes a subtype of the chosen type,
// its fields become host fields, coordinates are converted from the
// source's unit to the map's unit. What could not be imported is reported
// with the reason; the rest is imported.
//
// Coordinate systems of the source: each layer's declared system; a layer
// declaring none is taken in the system the caller names (`sourceSrs`),
// else as longitude/latitude (EPSG:4326, with a note) when all its
// coordinates lie within +-180/+-90; projected data without a system, a
// declared system GDAL cannot read (an unknown EPSG code, a .prj it cannot
// parse) or degrees beyond their range refuse the whole import, naming the
// layer and the system, so nothing lands at a wrong place.
//
// The data is placed in one projected system, the
// target: the one asked for, else the map's own, else (an empty map) the
// first projected layer's, else for longitude/latitude data the UTM zone of
// its centre. An empty map takes the target as its coordinate system, so
// its documents lie at the right place in other GIS software; a map with a
// local system (the generated town) keeps it.
//
// Type, subtype and field names are held in the host's ANSI code page:
// characters it cannot hold become "?" and the report says so. Values keep
// every character; the report counts those the add-ons will read with "?".
// Names and values are UTF-8 in the map: text that is not (bytes of another
// encoding than the one declared) is read as Windows-1252, and control
// characters (line breaks, tabs) become spaces; the report counts both.
//
// The import is whole or nothing: a read error (a truncated file, a damaged
// page), a layer asking SQLite for more work than its data can need, or a
// stop request fails it with the reason and the layers read so far, and
// the map is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // Reprojects to this system ("EPSG:2154", WKT, PROJ text); its linear
    // unit is then the source unit. Empty: chosen as described above. A map
    // with a system of its own accepts only that one.
    std::string targetSrs;
    // System of layers that declare none (or whose declared system cannot be
    // used): "EPSG:n", WKT, or "local" (plain metres, no system). Empty: see
    // above.
    std::string sourceSrs;
    // Metres per source coordinate unit; 0 = the unit of the (target or
    // source) projected system, or metres when the source declares none.
    double sourceUnitMetres = 0.0;
    // Called as features are read, with the count read so far (and while
    // SQLite works for a GeoPackage); answering false stops the import.
    std::function<bool(std::size_t read)> progress;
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
    std::string coordinateSystem;    // system of the imported coordinates ("EPSG:32632 (...)"); empty: local
    std::string sourceSystem;        // the layers' own system ("EPSG:4326 (WGS 84)", "local"); empty: several
    std::vector<std::string> notes;  // import-level remarks (system chosen, names changed)
    std::vector<LayerImportReport> layers;
    std::size_t objectsCreated() const;
    std::size_t featuresSkipped() const;
    // Readable summary: the system and notes, one line per layer with its
    // notes and skipped features (at most `maxSkippedLines` of those).
    std::string text(std::size_t maxSkippedLines = 50) const;
};

// Reads the formats of userVectorFormats() (GdalSupport.h) only. Throws
// IoError when the source cannot be opened or read, the options are
// unusable (bad type name or target system) or the import was stopped: the
// map is then unchanged. Per-layer and per-feature problems go to the
// report.
VectorImportReport importVector(Map& map, const std::string& path, const VectorImportOptions& options);

// A layer of a vector file as an import would see it, for a host to offer
// before importing.
struct LayerDescription {
    std::string name;
    std::string geometry;      // "Line String", ... (GDAL's name)
    long long features = -1;   // -1: not known without reading the file
    std::string system;        // for the user: the declared system, or why there is none
    bool needsSystem = false;  // the import refuses it unless told the data's system
};

// Opens the file (throws IoError) and describes its layers.
std::vector<LayerDescription> describeVector(const std::string& path);

// The extent of every feature of a vector file in the map's stored
// coordinates, each layer's system resolved as the import does. Throws
// IoError (unreadable file, layer without usable system, map without system
// for data that has one, extent beyond the stored range).
void storedExtentOfFile(const Map& map, const std::string& path, std::int32_t box[4]);

}  // namespace xgo::io
