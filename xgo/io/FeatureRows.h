// The rows of a document's feature tables, written and read in bulk.
//
// A map document holds up to millions of objects; handing each one to GDAL
// as an OGRFeature costs several allocations and conversions an object, more
// than the engine needs to make it. The rows go straight into SQLite, one
// statement run once a table (insertRows), in one transaction, each
// geometry as a GeoPackage binary (the standard header, then little-endian
// WKB), and the spatial index is packed once the rows are in. Opening reads them back the
// same way, every table in identifier order, creating each object as its
// row is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "xgo/spatial/Geometry.h"

namespace xgo {
class Map;
struct Subtype;
}  // namespace xgo

namespace xgo::io {

class Db;

// One feature table of a document: the subtype it holds, its name and the
// column of each field (field n at columns[n-1]).
struct SubtypeTable {
    const Subtype* subtype;
    std::string table;
    std::vector<std::string> columns;
};

// Column names beside the fields.
inline constexpr const char* kColKind = "xgo_kind";
inline constexpr const char* kColVisible = "xgo_visible";
inline constexpr const char* kColOutline = "xgo_outline";

// Appends the GeoPackage geometry of an outline for a subtype kind
// (XGO_KIND_*), coordinates stored values times `factor`, to `out`. False
// (nothing appended) when the outline cannot be written faithfully as that
// geometry: the same cases as makeOgrGeometry.
bool appendGpkgGeometry(int kind, std::span<const spatial::Point> points, double factor, std::int32_t srsId,
                        std::vector<unsigned char>& out);

// Writes the live objects of the table's subtype into its feature table
// (created empty, with an empty spatial index), inside the caller's
// transaction, packs its spatial index and finishes the table (count,
// extent, triggers: finishFeatureTable). Throws IoError.
void writeFeatureRows(Db& db, const Map& map, const SubtypeTable& table, double factor, std::int32_t srsId);

// A feature table to read back: the subtype its objects go to and the
// column of each field that has one.
struct TableToRead {
    Subtype* subtype;
    std::string table;
    struct FieldColumn {
        int number;
        int type;
        std::string column;
    };
    std::vector<FieldColumn> fields;
};

// Creates the objects of every table in `map`, in identifier order across
// the tables so that each gets its identifier back (identifiers left unused
// stay unused). Geometries in the map's coordinate system, divided by
// `factor` and rounded. Every row is checked (identifier, kind, geometry);
// a bad one throws IoError and leaves what was created so far to the
// caller, which drops the map.
void readFeatureRows(Db& db, Map& map, const std::vector<TableToRead>& tables, double factor);

}  // namespace xgo::io
