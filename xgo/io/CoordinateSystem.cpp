#include "xgo/io/CoordinateSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "xgo/engine/Map.h"
#include "xgo/io/GdalSupport.h"

namespace xgo::io {

SrsPtr parseSrs(const std::string& text) {
    ensureGdal();
    SrsPtr srs(new OGRSpatialReference());
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (text.empty() || srs->SetFromUserInput(text.c_str()) != OGRERR_NONE) return nullptr;
    return srs;
}

namespace {

std::string epsgCode(const OGRSpatialReference& srs) {
    const char* authority = srs.GetAuthorityName(nullptr);
    const char* code = srs.GetAuthorityCode(nullptr);
    return authority && code && std::string(authority) == "EPSG" ? std::string("EPSG:") + code : std::string();
}

}  // namespace

std::string srsText(const OGRSpatialReference& srs) {
    if (std::string code = epsgCode(srs); !code.empty()) return code;
    // Shapefiles' .prj files carry no code: recognise the usual systems.
    SrsPtr identified(srs.Clone());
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
    if (text.rfind("EPSG:", 0) != 0) return name ? name : "?";
    return name ? text + " (" + name + ")" : text;
}

std::string utmZoneSrs(double longitude, double latitude) {
    const double lon = std::clamp(longitude, -180.0, 180.0);
    const int zone = std::clamp(int(std::floor((lon + 180.0) / 6.0)) + 1, 1, 60);
    char code[16];
    std::snprintf(code, sizeof code, "EPSG:%d", (latitude >= 0 ? 32600 : 32700) + zone);
    return code;
}

SrsPtr documentSrs(const Map& map) {
    if (SrsPtr own = parseSrs(map.coordinateSystem())) return own;
    SrsPtr local(new OGRSpatialReference());
    local->SetLocalCS("Carte (metres)");
    local->SetLinearUnits(SRS_UL_METER, 1.0);
    return local;
}

double metresPerSrsUnit(const Map& map) {
    SrsPtr own = parseSrs(map.coordinateSystem());
    const double metres = own && own->IsProjected() ? own->GetLinearUnits() : 1.0;
    return metres > 0 ? metres : 1.0;
}

}  // namespace xgo::io
