#include "addon/atlas/AtlUnits.h"

#include "addon/base/KvExcept.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stored units per metre: Fm / Fmap x 10^p. Kept as one product of the
// exact ratio (10 for decimetres, 100 for centimetres) so that whole metres
// give whole stored lengths without rounding below them.
double storedPerMetre(const MapUnitFactors& f) {
    return f.metreFactor / f.mapFactor * PrecisionScale(f.precision);
}

}  // namespace

double PaperToMapLength(const MapUnitFactors& f, double scale, double paperLength) {
    return paperLength * scale * storedPerMetre(f) / 1000.0;
}

int32_t MapToPaperLength(const MapUnitFactors& f, double scale, double mapLength) {
    const double v = mapLength * 1000.0 / storedPerMetre(f) / scale;
    return TruncToInt32(std::floor(v + 0.5));
}

int32_t MetresToMapLength(const MapUnitFactors& f, double metres) {
    return TruncToInt32(metres * storedPerMetre(f));
}

double MapLengthToMetres(const MapUnitFactors& f, double mapLength) {
    return mapLength / storedPerMetre(f);
}

bool ReadMapUnitFactors(XGOMAP map, MapUnitFactors& out) {
    if (!map) return false;
    const long precision = XgoGetMapPrecision(map);
    XGOUNITINFO metre{}, mapUnit{};
    if (precision < 0 || !XgoGetUnitInfo(XgoGetUnitCode("m"), &metre) || !XgoGetUnitInfo(XgoGetMapUnit(map), &mapUnit))
        return false;
    // A factor that is not a positive number would divide by zero below.
    if (!(metre.factor > 0) || !(mapUnit.factor > 0)) return false;
    out.precision = static_cast<int>(precision);
    out.metreFactor = metre.factor;
    out.mapFactor = mapUnit.factor;
    return true;
}

double PaperToMapLength(XGOMAP map, double scale, double paperLength) {
    MapUnitFactors f;
    if (!ReadMapUnitFactors(map, f)) {
        KvAppMessageBox(L"Pb calcul Dimension Bandeau In Map Unit");
        return 0.0;
    }
    return PaperToMapLength(f, scale, paperLength);
}

bool MapToPaperLength(XGOMAP map, double scale, double mapLength, int32_t& paperLength) {
    MapUnitFactors f;
    if (!ReadMapUnitFactors(map, f)) return false;
    paperLength = MapToPaperLength(f, scale, mapLength);
    return true;
}

bool MetresToMapLength(XGOMAP map, double metres, int32_t& mapLength) {
    MapUnitFactors f;
    if (!ReadMapUnitFactors(map, f)) return false;
    mapLength = MetresToMapLength(f, metres);
    return true;
}
