#pragma once
// Conversions between paper lengths (millimetres of the format list), map
// lengths (map units) and metres on the ground.
//
// With Fm the factor of the unit "m", Fmap that of the map's unit (metres
// per unit) and p the map's precision exponent:
//   paper -> map  = (L / 100) / 10^p * max(1, Fm) / max(1, Fmap) * S
//   map -> paper  = round(max(1, Fmap) * (M / S) / max(1, Fm) * 10^p * 100)
//   metres -> map = trunc(m / 10^p * Fm / Fmap)
// The host versions read p, Fm and Fmap from the host at each call.
#include <xgo.h>

#include <cstdint>

struct MapUnitFactors {
    int precision = 0;         // p
    double metreFactor = 1.0;  // Fm
    double mapFactor = 1.0;    // Fmap
};

// Truncation towards zero into 32 bits; out-of-range values saturate and
// NaN gives 0, so a degenerate unit never makes undefined arithmetic.
int32_t TruncToInt32(double value);

double PaperToMapLength(const MapUnitFactors& f, double scale, double paperLength);
int32_t MapToPaperLength(const MapUnitFactors& f, double scale, double mapLength);
int32_t MetresToMapLength(const MapUnitFactors& f, double metres);

// 10^p as a real.
double PrecisionScale(int precision);

// Reads p, Fm and Fmap of `map`; false when a unit is unknown to the host
// (or has no factor) or there is no map.
bool ReadMapUnitFactors(XGOMAP map, MapUnitFactors& out);

// Host versions. PaperToMapLength shows "Pb calcul Dimension Bandeau In Map
// Unit" and answers 0 when a unit is unknown; the two others answer false and
// leave their output unchanged.
double PaperToMapLength(XGOMAP map, double scale, double paperLength);
bool MapToPaperLength(XGOMAP map, double scale, double mapLength, int32_t& paperLength);
bool MetresToMapLength(XGOMAP map, double metres, int32_t& mapLength);
