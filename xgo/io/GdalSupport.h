// Small helpers over GDAL/OGR shared by documents, import and export:
// driver registration, owned datasets, the last GDAL error as text, and the
// conversions between the engine's integer outlines and OGR geometries.
#pragma once

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "xgo/spatial/Geometry.h"

namespace xgo::io {

// libxgo does not link GDAL: loading it and its hundred-odd libraries
// costs more CPU than making and saving a large atlas, and most runs never
// need it (our documents go through SQLite). This loads GDAL into the
// process on first use, where the loader finds it for libxgo's calls, and
// registers its drivers. Every path into GDAL calls it first (directly or
// through QuietGdalErrors, openUserVector, createDataset, parseSrs). Throws
// IoError when GDAL cannot be loaded.
//
// GDAL never reaches the network from here: every HTTP request it makes is
// refused (takeRefusedRequests lists them), its /vsicurl/-like file systems
// open nothing, GML links are not resolved and no schema is downloaded.
// Data comes from the files users hand us, not from what they point to.
void ensureGdal();

// The URLs GDAL asked for since the last call, all refused (a GeoJSON
// whose coordinate system is a link, say), so the import can say so.
std::vector<std::string> takeRefusedRequests();

// While alive, GDAL keeps its messages to itself (they reach the user
// through our IoError texts, via gdalMessage) instead of printing them.
// Loads GDAL first (throws IoError when it cannot).
class QuietGdalErrors {
public:
    QuietGdalErrors() {
        ensureGdal();
        CPLPushErrorHandler(ignore);
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

private:
    // Our own handler: taking the address of GDAL's quiet handler would
    // make the loader look for GDAL when libxgo itself is loaded.
    static void CPL_STDCALL ignore(CPLErr, CPLErrorNum, const char*) {}
};

struct DatasetCloser {
    void operator()(GDALDataset* ds) const { GDALClose(GDALDataset::ToHandle(ds)); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

struct FeatureDeleter {
    void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};
using FeaturePtr = std::unique_ptr<OGRFeature, FeatureDeleter>;

// Creates a dataset with the named driver; throws IoError.
DatasetPtr createDataset(const std::string& driver, const std::string& path);

// The vector formats a user's file may be in, for messages: "GeoPackage,
// Shapefile, ...". Each is recognised by its content (and, for Shapefile
// and CSV, its extension) through its own GDAL driver; no other driver sees
// the file, so an OGR VRT named streets.geojson is refused, not followed to
// the files and URLs it names.
const char* userVectorFormats();

// Opens a vector file a user hands us (import): a local file, never a URL,
// a /vsi path or a driver prefix, read by the driver of its format with the
// options that keep that driver to the file (GML: no application schema,
// no .gfs written beside it; GeoPackage: only its registered tables, and
// no system table that is a view). Throws IoError (the path, then the
// reason: GDAL's, or the formats read when none recognises the file).
DatasetPtr openUserVector(const std::string& path);
// Whether the driver of one of those formats recognises the file; nothing
// is opened.
bool isUserVector(const std::string& path);

// While alive, counts the failures GDAL reports and keeps the first
// message. A driver meeting damaged data (a truncated file, a bad database
// page) reports a failure and then answers as if the data had ended, so a
// reader compares the count around each read. GDAL's messages are kept
// from the user as QuietGdalErrors does.
class GdalFailures {
public:
    GdalFailures();
    ~GdalFailures();
    GdalFailures(const GdalFailures&) = delete;
    GdalFailures& operator=(const GdalFailures&) = delete;
    std::uint64_t count() const { return count_; }
    // The first failure's message since the last forget() ("" when none).
    const std::string& message() const { return message_; }
    void forget() { message_.clear(); }

private:
    static void CPL_STDCALL record(CPLErr level, CPLErrorNum, const char* message);
    std::uint64_t count_ = 0;
    std::string message_;
};

// Bounds the work SQLite does for a GeoPackage dataset of GDAL, and lets a
// stop request interrupt it: a layer may be a view over an endless query.
// Each layer gets an allowance of machine steps in proportion to the size
// of the file (far above what reading its rows costs); past it, or when
// `stopAsked` answers true, the running statement is interrupted (GDAL then
// reports a failure). Does nothing for other datasets.
class SqliteWorkBound {
public:
    SqliteWorkBound(GDALDataset& ds, std::uint64_t fileBytes, std::function<bool()> stopAsked);
    ~SqliteWorkBound();
    SqliteWorkBound(const SqliteWorkBound&) = delete;
    SqliteWorkBound& operator=(const SqliteWorkBound&) = delete;
    // A new layer: a new allowance.
    void restart() { ticks_ = 0; }
    bool exceeded() const { return exceeded_; }
    bool stopped() const { return stopped_; }

private:
    static constexpr int kStepsPerTick = 10'000;
    static int tick(void* self);
    void* db_ = nullptr;  // sqlite3*
    std::uint64_t allowance_ = 0, ticks_ = 0;
    std::function<bool()> stopAsked_;
    bool exceeded_ = false, stopped_ = false;
};

// The last GDAL error message, or `fallback` when GDAL gave none.
std::string gdalMessage(const std::string& fallback);

// OGR geometry of an outline for a subtype kind (XGO_KIND_*); coordinates are stored values times `factor`. Null when
// the outline cannot be written faithfully as that geometry.
std::unique_ptr<OGRGeometry> makeOgrGeometry(int kind, std::span<const spatial::Point> points, double factor);

// Geometry type a feature table of a subtype kind declares.
OGRwkbGeometryType ogrTypeOfKind(int kind);

// Column type of a field type code: integers and booleans as 64-bit
// integers, reals as reals, every other type as text.
OGRFieldType ogrTypeOfField(int fieldType);

// "x,y;x,y;..." of stored points and back (nullopt-like: false on bad text).
std::string outlineText(std::span<const spatial::Point> points);
bool parseOutlineText(const std::string& text, std::vector<spatial::Point>& out);

}  // namespace xgo::io
