/*
 * Writes the GeoPackage schema with plain SQL on a Db. createGeoPackage lays down the core tables
 * and the three required coordinate systems. createAttributeTable and createFeatureTable add data
 * tables and register them in gpkg_contents and gpkg_ogr_contents. A feature table is made in two
 * steps: createFeatureTable makes it, and once its rows and index entries are in,
 * finishFeatureTable writes the count and extent once and only then adds the triggers. Attribute
 * tables get their count triggers at creation, so each inserted row updates the count.
 */
#include "xgo/io/GeoPackageTables.h"

#include "xgo/io/SqliteDb.h"

namespace xgo::io {

namespace {

// Run in this order: gpkg_contents refers to gpkg_spatial_ref_sys, and gpkg_geometry_columns
// refers to gpkg_contents, so each referenced table exists first.
const char* const kCoreTables[] = {
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL,srs_id INTEGER NOT NULL PRIMARY KEY,"
    "organization TEXT NOT NULL,organization_coordsys_id INTEGER NOT NULL,definition  TEXT NOT NULL,"
    "description TEXT)",
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY,data_type TEXT NOT NULL,"
    "identifier TEXT UNIQUE,description TEXT DEFAULT '',last_change DATETIME NOT NULL DEFAULT "
    "(strftime('%Y-%m-%dT%H:%M:%fZ','now')),min_x DOUBLE, min_y DOUBLE,max_x DOUBLE, max_y DOUBLE,srs_id INTEGER,"
    "CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id))",
    "CREATE TABLE gpkg_ogr_contents(table_name TEXT NOT NULL PRIMARY KEY,feature_count INTEGER DEFAULT NULL)",
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL,column_name TEXT NOT NULL,"
    "geometry_type_name TEXT NOT NULL,srs_id INTEGER NOT NULL,z TINYINT NOT NULL,m TINYINT NOT NULL,"
    "CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name),CONSTRAINT uk_gc_table_name UNIQUE "
    "(table_name),CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name),"
    "CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id))",
    "CREATE TABLE gpkg_extensions (table_name TEXT,column_name TEXT,extension_name TEXT NOT NULL,"
    "definition TEXT NOT NULL,scope TEXT NOT NULL,CONSTRAINT ge_tce UNIQUE (table_name, column_name, "
    "extension_name))",
};

const char* const kWgs84 =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
    "0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],AXIS[\"Longitude\",EAST],"
    "AUTHORITY[\"EPSG\",\"4326\"]]";

// Binds each of `texts` as text to parameters 1, 2, ... in order and steps once, for statements
// that return no rows; an empty list suits SQL without parameters.
void run(Db& db, const std::string& sql, std::initializer_list<std::string_view> texts) {
    Statement s = db.prepare(sql);
    int i = 1;
    for (std::string_view t : texts)
        bindText(db, s.get(), i++, t);
    db.step(s.get());
}

// Each column comes out as ", name TYPE", so the result follows the fid (or geom) column directly;
// no columns gives an empty string.
std::string columnList(const std::vector<TableColumn>& columns) {
    std::string sql;
    for (const TableColumn& c : columns)
        sql += ", " + quotedName(c.name, '"') + " " + c.sqlType;
    return sql;
}

// Registers a table in the contents with its feature count (0).
void registerTable(Db& db, const std::string& table, const char* dataType, const std::string& srsId) {
    // The identifier is the table name (bound twice); srsId is pasted into the SQL as text, "NULL"
    // for attribute tables or a number for feature tables.
    run(db,
        "INSERT INTO gpkg_contents (table_name, data_type, identifier, description, srs_id) VALUES (?, ?, ?, '', " +
            srsId + ")",
        {table, dataType, table});
    run(db, "INSERT INTO gpkg_ogr_contents (table_name, feature_count) VALUES (?, 0)", {table});
}

// The triggers that keep the feature count as rows come and go.
void addCountTriggers(Db& db, const std::string& table) {
    // The name serves both as an identifier for ON and as a string literal for WHERE, where
    // lower-cased names are compared, so the count row is found whatever its case.
    const std::string t = quotedName(table, '"');
    const std::string name = quotedName(table, '\'');
    db.exec("CREATE TRIGGER " + quotedName("trigger_insert_feature_count_" + table, '"') + " AFTER INSERT ON " + t +
            " BEGIN UPDATE gpkg_ogr_contents SET feature_count = feature_count + 1 WHERE lower(table_name) = lower(" +
            name + "); END");
    db.exec("CREATE TRIGGER " + quotedName("trigger_delete_feature_count_" + table, '"') + " AFTER DELETE ON " + t +
            " BEGIN UPDATE gpkg_ogr_contents SET feature_count = feature_count - 1 WHERE lower(table_name) = lower(" +
            name + "); END");
}

// Unquoted; callers quote it, and finishFeatureTable's trigger names add suffixes to it, e.g.
// roads gives rtree_roads_geom and rtree_roads_geom_insert.
std::string rtreeName(const std::string& table) {
    return "rtree_" + table + "_geom";
}

}  // namespace

void createGeoPackage(Db& db) {
    db.exec("PRAGMA application_id = 1196444487");  // "GPKG"
    db.exec("PRAGMA user_version = 10200");
    for (const char* sql : kCoreTables)
        db.exec(sql);
    addSpatialRefSys(db, {"Undefined Cartesian SRS", -1, "NONE", -1, "undefined"});
    addSpatialRefSys(db, {"Undefined geographic SRS", 0, "NONE", 0, "undefined"});
    addSpatialRefSys(db, {"WGS 84 geodetic", 4326, "EPSG", 4326, kWgs84});
    // Only the three rows above exist at this point, so the ELSE branch describes the 4326 row
    // alone.
    run(db,
        "UPDATE gpkg_spatial_ref_sys SET description = CASE srs_id WHEN -1 THEN 'undefined Cartesian coordinate "
        "reference system' WHEN 0 THEN 'undefined geographic coordinate reference system' ELSE 'longitude/latitude "
        "coordinates in decimal degrees on the WGS 84 spheroid' END",
        {});
}

void addSpatialRefSys(Db& db, const SpatialRefSys& srs) {
    // srs_id is the primary key, so an id already present keeps its row unchanged; the description
    // column is left null.
    Statement s = db.prepare(
        "INSERT OR IGNORE INTO gpkg_spatial_ref_sys (srs_name, srs_id, organization, organization_coordsys_id, "
        "definition) VALUES (?, ?, ?, ?, ?)");
    bindText(db, s.get(), 1, srs.name);
    sqlite3_bind_int(s.get(), 2, srs.id);
    bindText(db, s.get(), 3, srs.organization);
    sqlite3_bind_int(s.get(), 4, srs.organizationId);
    bindText(db, s.get(), 5, srs.definition);
    db.step(s.get());
}

void createAttributeTable(Db& db, const std::string& table, const std::vector<TableColumn>& columns) {
    db.exec("CREATE TABLE " + quotedName(table, '"') + " ( \"fid\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL" +
            columnList(columns) + ")");
    // Attribute tables have no coordinate system (srs_id NULL) and get count triggers now, so
    // every later insert also updates gpkg_ogr_contents.
    registerTable(db, table, "attributes", "NULL");
    addCountTriggers(db, table);
}

void createFeatureTable(Db& db, const std::string& table, const char* geometryType, int srsId,
                        const std::vector<TableColumn>& columns) {
    const std::string t = quotedName(table, '"');
    // geometryType is both the SQL type of geom and, below, its geometry_type_name, so the two
    // agree; the column name geom is the one the triggers and extension row use.
    db.exec("CREATE TABLE " + t + " ( \"fid\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"geom\" " + geometryType +
            columnList(columns) + ")");
    registerTable(db, table, "features", std::to_string(srsId));
    Statement g = db.prepare(
        "INSERT INTO gpkg_geometry_columns (table_name, column_name, geometry_type_name, srs_id, z, m) "
        "VALUES (?, 'geom', ?, ?, 0, 0)");
    bindText(db, g.get(), 1, table);
    bindText(db, g.get(), 2, geometryType);
    sqlite3_bind_int(g.get(), 3, srsId);
    db.step(g.get());

    // The spatial index (GeoPackage R*Tree extension), empty.
    db.exec("CREATE VIRTUAL TABLE " + quotedName(rtreeName(table), '"') + " USING rtree(id, minx, maxx, miny, maxy)");
    run(db,
        "INSERT INTO gpkg_extensions (table_name, column_name, extension_name, definition, scope) VALUES (?, 'geom', "
        "'gpkg_rtree_index', 'http://www.geopackage.org/spec120/#extension_rtree', 'write-only')",
        {table});
}

void finishFeatureTable(Db& db, const std::string& table, long long rows, const double* extent) {
    {
        // Sets the count outright, replacing registerTable's 0, since no count trigger existed
        // while the rows went in.
        Statement count = db.prepare("UPDATE gpkg_ogr_contents SET feature_count = ? WHERE table_name = ?");
        sqlite3_bind_int64(count.get(), 1, rows);
        bindText(db, count.get(), 2, table);
        db.step(count.get());
    }
    if (extent) {
        Statement e =
            db.prepare("UPDATE gpkg_contents SET min_x = ?, min_y = ?, max_x = ?, max_y = ? WHERE table_name = ?");
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_double(e.get(), i + 1, extent[i]);
        bindText(db, e.get(), 5, table);
        db.step(e.get());
    }
    // Added after the count is set, so from here on only inserts and deletes made later adjust it.
    addCountTriggers(db, table);

    // The triggers that keep the spatial index; ST_* are the functions
    // GeoPackage readers provide.
    const std::string t = quotedName(table, '"');
    const std::string rtree = quotedName(rtreeName(table), '"');
    // Order matches rtree(id, minx, maxx, miny, maxy): fid as id, then the x bounds, then the y
    // bounds.
    const std::string values =
        "VALUES (NEW.\"fid\",ST_MinX(NEW.\"geom\"), ST_MaxX(NEW.\"geom\"),ST_MinY(NEW.\"geom\"), "
        "ST_MaxY(NEW.\"geom\")); END";
    auto trigger = [&](const std::string& suffix, const std::string& rest) {
        db.exec("CREATE TRIGGER " + quotedName(rtreeName(table) + suffix, '"') + " AFTER " + rest);
    };
    // Only rows with a non-null, non-empty geometry enter the index; INSERT OR REPLACE overwrites
    // an entry under the same fid.
    trigger("_insert", "INSERT ON " + t +
                           " WHEN (new.\"geom\" NOT NULL AND NOT ST_IsEmpty(NEW.\"geom\")) BEGIN INSERT OR REPLACE "
                           "INTO " +
                           rtree + " " + values);
    // Same fid, new non-empty geometry: its entry gets the new bounds.
    trigger("_update1",
            "UPDATE OF \"geom\" ON " + t +
                " WHEN OLD.\"fid\" = NEW.\"fid\" AND (NEW.\"geom\" NOTNULL AND NOT ST_IsEmpty(NEW.\"geom\")) "
                "BEGIN INSERT OR REPLACE INTO " +
                rtree + " " + values);
    // Same fid, geometry now null or empty: its entry leaves the index.
    trigger("_update2", "UPDATE OF \"geom\" ON " + t +
                            " WHEN OLD.\"fid\" = NEW.\"fid\" AND (NEW.\"geom\" ISNULL OR ST_IsEmpty(NEW.\"geom\")) "
                            "BEGIN DELETE FROM " +
                            rtree + " WHERE id = OLD.\"fid\"; END");
    // fid changed, non-empty geometry: the entry under the old fid goes and one under the new fid
    // comes.
    trigger("_update3", "UPDATE ON " + t +
                            " WHEN OLD.\"fid\" != NEW.\"fid\" AND (NEW.\"geom\" NOTNULL AND NOT "
                            "ST_IsEmpty(NEW.\"geom\")) BEGIN DELETE FROM " +
                            rtree + " WHERE id = OLD.\"fid\"; INSERT OR REPLACE INTO " + rtree + " " + values);
    // fid changed, geometry null or empty: entries under both fids are removed.
    trigger("_update4", "UPDATE ON " + t +
                            " WHEN OLD.\"fid\" != NEW.\"fid\" AND (NEW.\"geom\" ISNULL OR ST_IsEmpty(NEW.\"geom\")) "
                            "BEGIN DELETE FROM " +
                            rtree + " WHERE id IN (OLD.\"fid\", NEW.\"fid\"); END");
    trigger("_delete", "DELETE ON " + t + " WHEN old.\"geom\" NOT NULL BEGIN DELETE FROM " + rtree +
                           " WHERE id = OLD.\"fid\"; END");
}

// The last three are the shadow tables SQLite's R*Tree module creates for a virtual table, e.g.
// roads gives roads, rtree_roads_geom, rtree_roads_geom_node, rtree_roads_geom_rowid,
// rtree_roads_geom_parent.
std::vector<std::string> featureTableParts(const std::string& table) {
    const std::string rtree = rtreeName(table);
    return {table, rtree, rtree + "_node", rtree + "_rowid", rtree + "_parent"};
}

}  // namespace xgo::io
