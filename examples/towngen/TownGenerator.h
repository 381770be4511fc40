// The demo town: a plausible French town drawn into a map through the host
// interface, as any host tool would. Deterministic: the same size and seed
// give the same map.
//
// Schema (unit decimetre, Lambert-93-like coordinates):
//   "Quartiers" / "Quartier"      surfaces: Nom, Commune
//   "Hydrographie" / "Rivière"    surface: Nom
//   "Bâti" / "Bâtiment"           surfaces: Usage
//   "Voirie" / "Rue"              lines: Nom, Commune
// with styles and two label layers (street names, district names).
#pragma once

#include <cstdint>
#include <string>

#include "xgo.h"

namespace towngen {

struct TownOptions {
    int streets = 2000;  // about this many named streets
    std::uint64_t seed = 1;
    bool buildings = true;
};

struct TownSummary {
    long streets = 0;
    long districts = 0;
    long buildings = 0;
    XGORECT extent{};      // stored coordinates
    XGORECT centre{};      // a central region about 1.5 km wide, for snapshots
    std::string townName;  // UTF-8
};

// Fills `map` (expected empty). Throws std::runtime_error when the host
// refuses something.
TownSummary generateTown(XGOMAP map, const TownOptions& options);

}  // namespace towngen
