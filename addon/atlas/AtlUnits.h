#pragma once
// Conversions between paper lengths (millimetres of the format list), map
// lengths and metres on the ground.
//
// A map length is a stored length: map units x 10^p, the unit of every
// coordinate the host takes and gives, so pages, bands and cells go to the
// host without further scaling. With Fm the factor of the unit "m", Fmap that
// of the map's unit (metres per unit) and p the map's precision exponent:
//   paper -> map  = L / 1000 * S * Fm / Fmap * 10^p
//   map -> paper  = round(M / 10^p * Fmap / Fm / S * 1000)
//   metres -> map = trunc(m * Fm / Fmap * 10^p)
// An atlas thus has the same ground size whatever the map's unit and
// precision. On the default map (decimetre, precision 0) these are the
// historical formulas (L / 100 * S, M / S * 100, m * 10).
// The host versions read p, Fm and Fmap from the host at each call.
#include "addon/base/Numbers.h"

#include <xgo.h>

#include <cstdint>

struct MapUnitFactors {
    int precision = 0;         // p
    double metreFactor = 1.0;  // Fm
    double mapFactor = 1.0;    // Fmap
};

double PaperToMapLength(const MapUnitFactors& f, double scale, double paperLength);
int32_t MapToPaperLength(const MapUnitFactors& f, double scale, double mapLength);
int32_t MetresToMapLength(const MapUnitFactors& f, double metres);

// A stored length of the map as metres on the ground (inverse of
// MetresToMapLength, not truncated).
double MapLengthToMetres(const MapUnitFactors& f, double mapLength);

// Reads p, Fm and Fmap of `map`; false when a unit is unknown to the host
// (or has no factor) or there is no map.
bool ReadMapUnitFactors(XGOMAP map, MapUnitFactors& out);

// Host versions. PaperToMapLength shows "Pb calcul Dimension Bandeau In Map
// Unit" and answers 0 when a unit is unknown; the two others answer false and
// leave their output unchanged.
double PaperToMapLength(XGOMAP map, double scale, double paperLength);
bool MapToPaperLength(XGOMAP map, double scale, double mapLength, int32_t& paperLength);
bool MetresToMapLength(XGOMAP map, double metres, int32_t& mapLength);
