/*
 * Converts between a map's coordinate-system text and GDAL spatial references, labels systems for
 * users, and turns boxes into the map's stored integer coordinates. parseSrs is the one parser the
 * others go through: an empty text means a local map and gives null without loading GDAL. Maps
 * without a system of their own fall back to a local metric system, built through GDAL by
 * documentSrs and written literally by documentSpatialRefSys. storedBox chains the pieces: it
 * parses the map's system, transforms the box's edges into it, then scales by metresPerSrsUnit and
 * the map's scale into 32-bit stored values.
 */
#include "xgo/io/CoordinateSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "xgo/engine/Map.h"
#include "xgo/engine/Units.h"
#include "xgo/io/GdalSupport.h"
#include "xgo/io/IoError.h"

namespace xgo::io {

SrsPtr parseSrs(const std::string& text) {
    // A map without a system of its own (the common case) needs no GDAL.
    if (text.empty()) return nullptr;
    ensureGdal();
    SrsPtr srs(new OGRSpatialReference());
    // Set before parsing, so a geographic system such as EPSG:4326 yields x = longitude rather
    // than the authority's latitude-first order.
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // A system is text: never a URL or a file GDAL would fetch or read.
    const char* const noAccess[] = {"ALLOW_NETWORK_ACCESS=NO", "ALLOW_FILE_ACCESS=NO", nullptr};
    // An unknown text gives null, the same as an empty one, so callers treat both as a map without
    // a system.
    if (srs->SetFromUserInput(text.c_str(), noAccess) != OGRERR_NONE) return nullptr;
    return srs;
}

namespace {

std::string epsgCode(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    // Only EPSG codes count; a code from any other authority gives an empty string, and srsText
    // then falls back to WKT.
    return authority && code && std::string(authority) == "EPSG" ? std::string("EPSG:") + code : std::string();
}

}  // namespace

std::string srsText(const OGRSpatialReference& srs) {
    if (std::string code = epsgCode(srs); !code.empty()) return code;
    // Shapefiles' .prj files carry no code: recognise the usual systems.
    SrsPtr identified(srs.Clone());
    // The guessed code is kept only if the identified system is the same as the original, so a
    // near match never replaces the exact definition.
    if (identified->AutoIdentifyEPSG() == OGRERR_NONE && identified->IsSame(&srs)) {
        if (std::string code = epsgCode(*identified); !code.empty()) return code;
    }
    char* wkt = nullptr;
    const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
    std::string text;
    if (srs.exportToWkt(&wkt, options) == OGRERR_NONE && wkt) text = wkt;
    CPLFree(wkt);
    return text;
}

std::string srsLabel(const OGRSpatialReference& srs) {
    const char* name = srs.GetName();
    std::string text = srsText(srs);
    // Without an EPSG code the text is WKT, too long for a label, so only the name is shown, or
    // "?" when there is none.
    if (text.rfind("EPSG:", 0) != 0) return name ? name : "?";
    return name ? text + " (" + name + ")" : text;
}

std::string utmZoneSrs(double longitude, double latitude) {
    const double lon = std::clamp(longitude, -180.0, 180.0);
    // Example: longitude 7.5 gives floor(187.5 / 6) + 1 = 32, and latitude 45 then gives
    // EPSG:32632; longitude 180 would give 61, clamped to zone 60.
    const int zone = std::clamp(int(std::floor((lon + 180.0) / 6.0)) + 1, 1, 60);
    char code[16];
    std::snprintf(code, sizeof code, "EPSG:%d", (latitude >= 0 ? 32600 : 32700) + zone);
    return code;
}

SrsPtr documentSrs(const Map& map) {
    ensureGdal();
    // Both an empty and an unparsable system text fall through to the local system.
    if (SrsPtr own = parseSrs(map.coordinateSystem())) return own;
    SrsPtr local(new OGRSpatialReference());
    local->SetLocalCS("Carte (metres)");
    local->SetLinearUnits(SRS_UL_METER, 1.0);
    return local;
}

SpatialRefSys documentSpatialRefSys(const Map& map) {
    // GDAL's form of the local system, written without loading GDAL.
    SpatialRefSys local{
        "Carte (metres)", 100000, "NONE", 100000,
        "LOCAL_CS[\"Carte (metres)\",UNIT[\"Meter\",1],AXIS[\"Easting\",EAST],AXIS[\"Northing\",NORTH]]"};
    // The literal local row above is returned before GDAL is touched when the map has no usable
    // system of its own.
    SrsPtr own = parseSrs(map.coordinateSystem());
    if (!own) return local;
    SpatialRefSys row;
    const char* name = own->GetName();
    row.name = name ? name : "?";
    const char* authority = own->GetAuthorityName(nullptr);
    const char* code = own->GetAuthorityCode(nullptr);
    int number = 0;
    // sscanf with number > 0 rejects codes that are not positive integers; those systems get the
    // non-authority row with identifier 100000.
    if (authority && code && std::string(authority) == "EPSG" && std::sscanf(code, "%d", &number) == 1 && number > 0) {
        row.organization = "EPSG";
        row.id = row.organizationId = number;
    } else {
        row.organization = "NONE";
        row.id = row.organizationId = 100000;
    }
    char* wkt = nullptr;
    if (own->exportToWkt(&wkt) == OGRERR_NONE && wkt) row.definition = wkt;
    CPLFree(wkt);
    if (row.definition.empty()) row.definition = "undefined";
    return row;
}

double metresPerSrsUnit(const Map& map) {
    SrsPtr own = parseSrs(map.coordinateSystem());
    // Geographic systems and local maps count as 1; the guard also replaces a zero or negative
    // unit with 1 so the scaling in storedBox stays positive.
    const double metres = own && own->IsProjected() ? own->GetLinearUnits() : 1.0;
    return metres > 0 ? metres : 1.0;
}

bool withinLongitudeLatitude(double minX, double minY, double maxX, double maxY) {
    // A hair of tolerance: extracts clipped at the antimeridian or a pole
    // round a little beyond.
    constexpr double kSlack = 1e-6;
    // Inclusive bounds, so a box exactly spanning -180..180 and -90..90 qualifies.
    return minX >= -180 - kSlack && maxX <= 180 + kSlack && minY >= -90 - kSlack && maxY <= 90 + kSlack;
}

void storedBox(const Map& map, const OGRSpatialReference* from, const double box[4], std::int32_t out[4]) {
    // Corners may come in either order; they are normalised before checking and transforming.
    double minX = std::min(box[0], box[2]), maxX = std::max(box[0], box[2]);
    double minY = std::min(box[1], box[3]), maxY = std::max(box[1], box[3]);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        throw IoError("emprise invalide");
    SrsPtr own = parseSrs(map.coordinateSystem());
    // A box in a foreign system cannot be placed on a map that has no system to transform it into.
    if (from && !own)
        throw IoError("la carte n'a pas de système de coordonnées : l'emprise se donne dans ses coordonnées (mètres)");
    // A null `from` means the box is already in map coordinates; an identical system needs no
    // transformation either.
    if (from && !from->IsSame(own.get())) {
        SrsPtr source(from->Clone());
        // The clone carries the axis order, leaving the caller's object untouched.
        source->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        // A deleter of our own: libxgo holds no address of a GDAL function.
        struct Destroy {
            void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
        };
        std::unique_ptr<OGRCoordinateTransformation, Destroy> transform(
            OGRCreateCoordinateTransformation(source.get(), own.get()));
        if (!transform) throw IoError("transformation impossible vers " + srsLabel(*own));
        // The edges, not only the corners: a degree box is curved in a projection.
        constexpr int kSteps = 32;
        std::vector<double> xs, ys;
        // 33 samples along each of the four edges give 132 points; corners appear twice, which
        // does not change the minimum or maximum.
        for (int i = 0; i <= kSteps; ++i) {
            const double t = double(i) / kSteps;
            const double x = minX + (maxX - minX) * t, y = minY + (maxY - minY) * t;
            for (auto [px, py] : {std::pair{x, minY}, {x, maxY}, {minX, y}, {maxX, y}}) {
                xs.push_back(px);
                ys.push_back(py);
            }
        }
        // Any reported failure rejects the whole box instead of keeping a partial envelope.
        if (!transform->Transform(xs.size(), xs.data(), ys.data()))
            throw IoError("emprise hors du domaine du système " + srsLabel(*own));
        minX = *std::min_element(xs.begin(), xs.end());
        maxX = *std::max_element(xs.begin(), xs.end());
        minY = *std::min_element(ys.begin(), ys.end());
        maxY = *std::max_element(ys.begin(), ys.end());
    }
    const Unit* unit = unitByCode(map.unitCode());
    // Example: a metre system, map scale 100 and a unit factor of 1 give 100 stored units per
    // metre, so an edge from 12.345 to 20 m becomes floor 1234 to ceil 2000.
    const double storedPerUnit = metresPerSrsUnit(map) * map.scale() / (unit ? unit->factor : 1.0);
    // Minimums are floored and maximums ceiled, so the stored box always contains the given one.
    const double stored[4] = {std::floor(minX * storedPerUnit), std::floor(minY * storedPerUnit),
                              std::ceil(maxX * storedPerUnit), std::ceil(maxY * storedPerUnit)};
    for (int i = 0; i < 4; ++i) {
        // The negated comparison also rejects NaN, which no bound check would catch.
        if (!(std::fabs(stored[i]) <= 2147483647.0)) throw IoError("emprise hors des limites de la carte");
        out[i] = std::int32_t(stored[i]);
    }
}

}  // namespace xgo::io
