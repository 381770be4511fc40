// The tables of a GeoPackage as our documents hold them, created straight
// through SQLite: the core tables (coordinate systems, contents, geometry
// columns, extensions, feature counts), attribute tables, and feature tables
// with their R*Tree spatial index and the triggers that keep it up to date
// when other software edits the file. The layout is the one GDAL writes
// (GeoPackage 1.2), so QGIS, GDAL and the rest read our documents as theirs.
#pragma once

#include <string>
#include <vector>

namespace xgo::io {

class Db;

// A row of gpkg_spatial_ref_sys.
struct SpatialRefSys {
    std::string name;
    int id = 0;
    std::string organization;  // "EPSG", or "NONE"
    int organizationId = 0;
    std::string definition;  // WKT
};

struct TableColumn {
    std::string name;
    const char* sqlType;  // "INTEGER", "MEDIUMINT", "REAL", "TEXT"
};

// Application id and version of a new, empty file, then the core tables
// with the three systems every GeoPackage has (-1, 0, 4326).
void createGeoPackage(Db& db);

// Adds a coordinate system unless its id is there already.
void addSpatialRefSys(Db& db, const SpatialRefSys& srs);

// An attribute table (fid, then `columns`), registered in the contents with
// its feature count, which triggers keep. Each row costs a look-up in the
// contents: the attribute tables go in before the feature tables.
void createAttributeTable(Db& db, const std::string& table, const std::vector<TableColumn>& columns);

// A feature table (fid, geom of `geometryType` such as "POLYGON", then
// `columns`) with its empty spatial index, registered in the contents. Its
// rows go in before its triggers, which finishFeatureTable adds.
void createFeatureTable(Db& db, const std::string& table, const char* geometryType, int srsId,
                        const std::vector<TableColumn>& columns);

// Once a feature table's rows and spatial index are in: its feature count,
// its extent (min x, min y, max x, max y; none when null), and the triggers
// that keep count and index when other software edits the file.
void finishFeatureTable(Db& db, const std::string& table, long long rows, const double* extent);

// The tables a feature table is stored in (itself, its spatial index and the
// index's own tables), as SchemaSpool sets them aside.
std::vector<std::string> featureTableParts(const std::string& table);

}  // namespace xgo::io
