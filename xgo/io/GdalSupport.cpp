#include "xgo/io/GdalSupport.h"

#include <cpl_error.h>
#include <dlfcn.h>

#include <charconv>
#include <cstdint>
#include <mutex>

#include "xgo/io/IoError.h"

namespace xgo::io {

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

DatasetPtr openVector(const std::string& path, bool update, const char* driver) {
    ensureGdal();
    const char* drivers[] = {driver, nullptr};
    CPLErrorReset();
    // Verbose: GDAL then says why it cannot open the file.
    unsigned flags = GDAL_OF_VECTOR | GDAL_OF_VERBOSE_ERROR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY);
    DatasetPtr ds(GDALDataset::Open(path.c_str(), flags, driver ? drivers : nullptr, nullptr, nullptr));
    if (!ds) throw IoError(path + " : " + gdalMessage("fichier illisible"));
    return ds;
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
