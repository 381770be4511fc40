#pragma once
// The grid-of-cells calculation shared by the parameter dialog and the
// wizard: the four texts of their grid edits, completed by
// CATLAS::PAR_CalculerNbCarro.
#include "addon/atlas/CATLAS.h"

#include <string>

struct GridTexts {
    std::wstring countAcross, countDown, sizeAcross, sizeDown;

    bool allEmpty() const { return countAcross.empty() && countDown.empty() && sizeAcross.empty() && sizeDown.empty(); }
    bool allFilled() const {
        return !countAcross.empty() && !countDown.empty() && !sizeAcross.empty() && !sizeDown.empty();
    }
    bool countsComplete() const { return !countAcross.empty() && !countDown.empty(); }
    bool sizesComplete() const { return !sizeAcross.empty() && !sizeDown.empty(); }
    // "Calculer" makes sense: one pair is complete and the other is not.
    bool oneMissingPair() const { return countsComplete() != sizesComplete(); }
};

// Completes the texts through PAR_CalculerNbCarro and answers its result.
// When the sizes were derived from counts they come back in map units; they
// are shown in metres like the sizes the user types (value x 10^p x F, the
// inverse of MetresToMapLength).
bool CalculateGridCells(CATLAS& atlas, GridTexts& texts);

// CalculateGridCells as the dialogs run it: a failure (or no map) tells the
// user the calculation was not done and answers false.
bool RunGridCalculation(CATLAS& atlas, GridTexts& texts);
