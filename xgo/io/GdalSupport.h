// Small helpers over GDAL/OGR shared by documents, import and export:
// driver registration, owned datasets, the last GDAL error as text, and the
// conversions between the engine's integer outlines and OGR geometries.
#pragma once

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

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
// through QuietGdalErrors, openVector, createDataset, parseSrs). Throws
// IoError when GDAL cannot be loaded.
void ensureGdal();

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
// Opens a vector dataset (any driver, or only `driver` when given); throws IoError.
DatasetPtr openVector(const std::string& path, bool update = false, const char* driver = nullptr);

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
