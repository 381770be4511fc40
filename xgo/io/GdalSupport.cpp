#include "xgo/io/GdalSupport.h"

#include <cpl_error.h>
#include <cpl_http.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <utility>

#include "xgo/io/IoError.h"
#include "xgo/io/SqliteDb.h"

namespace xgo::io {

namespace {

std::mutex refusedMutex;
std::vector<std::string> refusedRequests;

// Every HTTP request of GDAL (a GeoJSON "crs" link, a GML schema, a
// geocoding call in SQL) ends here, refused. Our own function: GDAL's
// addresses must not appear in libxgo.
CPLHTTPResult* refuseRequest(const char* url, CSLConstList options, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc,
                             void*, void*) {
    auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
    if (CSLFetchNameValue(options, "CLOSE_PERSISTENT")) return result;  // closing a session: nothing asked
    result->nStatus = 1;                                                // curl's "unsupported protocol"
    result->pszErrBuf = CPLStrdup("accès réseau refusé");
    std::lock_guard lock(refusedMutex);
    if (refusedRequests.size() < 100) refusedRequests.emplace_back(url ? url : "");
    return result;
}

}  // namespace

std::vector<std::string> takeRefusedRequests() {
    std::lock_guard lock(refusedMutex);
    return std::exchange(refusedRequests, {});
}

void ensureGdal() {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        // Global: libxgo's calls into GDAL are bound on first call, through
        // the process's global scope.
        if (!dlopen(XGO_GDAL_LIBRARY, RTLD_NOW | RTLD_GLOBAL)) {
            const char* reason = dlerror();
            failure = reason ? reason : XGO_GDAL_LIBRARY;
            return;
        }
        GDALAllRegister();
        CPLHTTPSetFetchCallback(refuseRequest, nullptr);
        // /vsicurl/, /vsis3/... open only this name, which no path is.
        CPLSetConfigOption("CPL_VSIL_CURL_ALLOWED_FILENAME", "-");
        CPLSetConfigOption("GML_SKIP_RESOLVE_ELEMS", "ALL");
        CPLSetConfigOption("GML_DOWNLOAD_WFS_SCHEMA", "NO");
    });
    if (!failure.empty()) throw IoError("bibliothèque GDAL indisponible : " + failure);
}

std::string gdalMessage(const std::string& fallback) {
    const char* msg = CPLGetLastErrorMsg();
    return msg && *msg ? std::string(msg) : fallback;
}

DatasetPtr createDataset(const std::string& driverName, const std::string& path) {
    ensureGdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
    if (!driver) throw IoError("Format " + driverName + " indisponible");
    CPLErrorReset();
    DatasetPtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds) throw IoError(path + " : " + gdalMessage("création impossible"));
    return ds;
}

namespace {

// The formats of a user's file and their drivers, in the order GDAL tries
// them (README "Your own data").
const char* const kUserDrivers[] = {"GPKG", "ESRI Shapefile", "GeoJSON", "OSM", "FlatGeobuf", "GML", "KML",
                                    "CSV",  nullptr};

// Open options keeping a driver to the file it reads.
std::vector<const char*> userOpenOptions(const std::string& driver) {
    if (driver == "GPKG") return {"LIST_ALL_TABLES=NO", nullptr};
    // The layers come from the file's content: no application schema (its
    // includes may name any file or URL), nothing written beside the file.
    if (driver == "GML") return {"XSD=/vsimem/xgo-no-schema.xsd", "WRITE_GFS=NO", nullptr};
    return {nullptr};
}

// The absolute name of a local file a user gave; throws IoError otherwise.
std::string localFile(const std::string& path) {
    if (path.empty()) throw IoError("chemin vide");
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string text = absolute.string();
    if (path.rfind("/vsi", 0) == 0 || text.rfind("/vsi", 0) == 0 || path.find("://") != std::string::npos)
        throw IoError(path + " : seuls les fichiers locaux sont lus (ni URL ni chemin /vsi)");
    const auto status = std::filesystem::status(absolute, ec);
    if (ec) throw IoError(path + " : " + ec.message());
    if (!std::filesystem::is_regular_file(status)) throw IoError(path + " : ce n'est pas un fichier");
    return text;
}

GDALDriver* userDriver(const std::string& file) {
    return GDALDriver::FromHandle(GDALIdentifyDriverEx(file.c_str(), GDAL_OF_VECTOR, kUserDrivers, nullptr));
}

// GDAL reads a GeoPackage's system tables as it opens it, before anything
// can bound the work: one of them made a view (over an endless query, say)
// is refused. A file SQLite cannot read is left to GDAL to describe.
void refuseSystemViews(const std::string& file, const std::string& path) {
    std::string view;
    try {
        Db db(file, SQLITE_OPEN_READONLY);
        Statement s = db.prepare(
            "SELECT name FROM sqlite_master WHERE type = 'view' AND (lower(name) LIKE 'gpkg%' OR lower(name) LIKE "
            "'rtree%' OR lower(name) LIKE 'sqlite%') LIMIT 1");
        if (db.step(s.get())) view = std::string(textAt(s.get(), 0));
    } catch (const IoError&) {
        return;
    }
    if (!view.empty()) throw IoError(path + " : GeoPackage refusé : sa table système " + view + " est une vue");
}

}  // namespace

const char* userVectorFormats() {
    return "GeoPackage, Shapefile, GeoJSON, OpenStreetMap (.osm, .pbf), FlatGeobuf, GML, KML, CSV (colonne WKT)";
}

bool isUserVector(const std::string& path) {
    ensureGdal();
    try {
        return userDriver(localFile(path)) != nullptr;
    } catch (const IoError&) {
        return false;
    }
}

DatasetPtr openUserVector(const std::string& path) {
    ensureGdal();
    const std::string file = localFile(path);
    CPLErrorReset();
    GDALDriver* driver = userDriver(file);
    if (!driver) {
        // GDAL's own words for what the file is not, then what is read.
        DatasetPtr any(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_VERBOSE_ERROR | GDAL_OF_READONLY,
                                         kUserDrivers, nullptr, nullptr));
        throw IoError(path + " : " + gdalMessage("format non reconnu") + " Formats lus : " + userVectorFormats() + ".");
    }
    const std::string name = driver->GetDescription();
    if (name == "GPKG") refuseSystemViews(file, path);
    const char* const only[] = {name.c_str(), nullptr};
    const std::vector<const char*> options = userOpenOptions(name);
    CPLErrorReset();
    DatasetPtr ds(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_VERBOSE_ERROR | GDAL_OF_READONLY, only,
                                    options.data(), nullptr));
    if (!ds) throw IoError(path + " : " + gdalMessage("fichier illisible"));
    return ds;
}

GdalFailures::GdalFailures() {
    ensureGdal();
    CPLPushErrorHandlerEx(record, this);
}

GdalFailures::~GdalFailures() {
    CPLPopErrorHandler();
}

void CPL_STDCALL GdalFailures::record(CPLErr level, CPLErrorNum, const char* message) {
    if (level < CE_Failure) return;
    auto* self = static_cast<GdalFailures*>(CPLGetErrorHandlerUserData());
    if (!self) return;
    ++self->count_;
    if (self->message_.empty()) self->message_ = message ? message : "";
}

SqliteWorkBound::SqliteWorkBound(GDALDataset& ds, std::uint64_t fileBytes, std::function<bool()> stopAsked)
    : stopAsked_(std::move(stopAsked)) {
    if (std::string(ds.GetDriver() ? ds.GetDriver()->GetDescription() : "") != "GPKG") return;
    db_ = ds.GetInternalHandle("SQLITE_HANDLE");
    if (!db_) return;
    // Reading a table costs a few steps a row, well under one a byte of the
    // file; a layer may take 200 a byte and 20 million more.
    allowance_ = (20'000'000 + 200 * fileBytes) / kStepsPerTick;
    sqlite3_progress_handler(static_cast<sqlite3*>(db_), kStepsPerTick, tick, this);
}

SqliteWorkBound::~SqliteWorkBound() {
    if (db_) sqlite3_progress_handler(static_cast<sqlite3*>(db_), 0, nullptr, nullptr);
}

int SqliteWorkBound::tick(void* data) {
    auto& self = *static_cast<SqliteWorkBound*>(data);
    if (++self.ticks_ > self.allowance_) self.exceeded_ = true;
    // About every 30 ms: a stop request is asked for.
    if (self.ticks_ % 100 == 0 && self.stopAsked_ && self.stopAsked_()) self.stopped_ = true;
    return self.exceeded_ || self.stopped_ ? 1 : 0;
}

OGRwkbGeometryType ogrTypeOfKind(int kind) {
    switch (kind) {
        case XGO_KIND_POINT:
            return wkbPoint;
        case XGO_KIND_LINE:
            return wkbLineString;
        case XGO_KIND_SURFACE:
            return wkbPolygon;
        default:
            return wkbUnknown;  // texts: a point or a line
    }
}

OGRFieldType ogrTypeOfField(int fieldType) {
    switch (fieldType) {
        case XGO_FIELD_INTEGER:
        case XGO_FIELD_BOOLEAN:
            return OFTInteger64;
        case XGO_FIELD_REAL:
            return OFTReal;
        default:
            return OFTString;
    }
}

std::unique_ptr<OGRGeometry> makeOgrGeometry(int kind, std::span<const spatial::Point> pts, double factor) {
    ensureGdal();
    if (pts.empty()) return nullptr;
    auto line = [&](OGRSimpleCurve& c) {
        c.setNumPoints(int(pts.size()), false);
        for (std::size_t i = 0; i < pts.size(); ++i)
            c.setPoint(int(i), pts[i].x * factor, pts[i].y * factor);
    };
    switch (kind) {
        case XGO_KIND_POINT:
            if (pts.size() != 1) return nullptr;
            return std::make_unique<OGRPoint>(pts[0].x * factor, pts[0].y * factor);
        case XGO_KIND_LINE: {
            if (pts.size() < 2) return nullptr;
            auto l = std::make_unique<OGRLineString>();
            line(*l);
            return l;
        }
        case XGO_KIND_TEXT:
            if (pts.size() == 1) return std::make_unique<OGRPoint>(pts[0].x * factor, pts[0].y * factor);
            return makeOgrGeometry(XGO_KIND_LINE, pts, factor);
        case XGO_KIND_SURFACE: {
            if (pts.size() < 4 || !(pts.front() == pts.back())) return nullptr;
            auto ring = std::make_unique<OGRLinearRing>();
            line(*ring);
            auto poly = std::make_unique<OGRPolygon>();
            poly->addRingDirectly(ring.release());
            return poly;
        }
        default:
            return nullptr;
    }
}

std::string outlineText(std::span<const spatial::Point> points) {
    std::string s;
    s.reserve(points.size() * 16);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i) s += ';';
        s += std::to_string(points[i].x);
        s += ',';
        s += std::to_string(points[i].y);
    }
    return s;
}

bool parseOutlineText(const std::string& text, std::vector<spatial::Point>& out) {
    out.clear();
    const char* p = text.data();
    const char* end = p + text.size();
    if (p == end) return false;
    while (p < end) {
        std::int32_t x = 0, y = 0;
        auto r = std::from_chars(p, end, x);
        if (r.ec != std::errc() || r.ptr == end || *r.ptr != ',') return false;
        r = std::from_chars(r.ptr + 1, end, y);
        if (r.ec != std::errc()) return false;
        out.push_back({x, y});
        p = r.ptr;
        if (p == end) break;
        if (*p != ';' || p + 1 == end) return false;
        ++p;
    }
    return true;
}

}  // namespace xgo::io
