/*
 * Completes a grid of cells through CATLAS::PAR_CalculerNbCarro. When the sizes were derived from
 * counts, they are converted from map units into whole metres for display.
 */
#include "addon/atlas/AtlGridCells.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"

#include <cmath>
#include <cwchar>

namespace {

// Whether PAR_CalculerNbCarro will take the counts path for these texts
// (its normalisation: counts win over sizes, nothing typed means one cell).
bool takesCountsPath(const GridTexts& t) {
    // Example: counts "3" and "" with no sizes take the counts path. Complete sizes with
    // incomplete counts take the sizes path, and so does a single size with no count.
    if (t.allEmpty() || t.countsComplete()) return true;
    if (t.sizesComplete()) return false;
    return !t.countAcross.empty() || !t.countDown.empty();
}

std::wstring metresText(const MapUnitFactors& f, const std::wstring& mapLength) {
    if (mapLength.empty()) return mapLength;
    const double value = std::wcstod(mapLength.c_str(), nullptr);
    // Example on a decimetre map of precision 0 (10 stored units per metre): "1234" gives 123.4
    // metres, shown as 123.
    return std::to_wstring(TruncToInt32(MapLengthToMetres(f, value)));
}

}  // namespace

bool CalculateGridCells(CATLAS& atlas, GridTexts& texts) {
    // Decided before the call, because the call rewrites the texts.
    const bool fromCounts = takesCountsPath(texts);
    if (!atlas.PAR_CalculerNbCarro(texts.countAcross, texts.countDown, texts.sizeAcross, texts.sizeDown)) return false;
    MapUnitFactors f;
    // If the map's unit factors cannot be read, the derived sizes stay in map units.
    if (fromCounts && ReadMapUnitFactors(atlas.Carte, f)) {
        texts.sizeAcross = metresText(f, texts.sizeAcross);
        texts.sizeDown = metresText(f, texts.sizeDown);
    }
    return true;
}

bool RunGridCalculation(CATLAS& atlas, GridTexts& texts) {
    bool done = false;
    try {
        done = CalculateGridCells(atlas, texts);
    } catch (...) {
        // Any exception counts as a failure; the single message below covers every failure.
        done = false;  // no map: the calculation said why
    }
    if (!done) KvAppMessageBox(L"Calcul du nombre de carreaux non effectué.");
    return done;
}
