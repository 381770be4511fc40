#pragma once
// The stand-alone grid (menu command 200): a rectangle of the map covered by
// rectangular cells of the fixed type "Carroyage", subtype "Carreau", each
// carrying its column number ("Abscisse") and row number ("Ordonnée").
// Independent of any atlas.
#include <xgo.h>

#include <cstdint>
#include <optional>
#include <string>

// The fixed names of the grid's structure (not settings).
inline constexpr wchar_t kCarroyageType[] = L"Carroyage";
inline constexpr wchar_t kCarroyageSubtype[] = L"Carreau";
inline constexpr wchar_t kCarroyageColumnField[] = L"Abscisse";
inline constexpr wchar_t kCarroyageRowField[] = L"Ordonnée";

// Corner from which columns and rows are counted.
enum class CarroyageCorner : int { NorthWest = 0, SouthWest = 1, SouthEast = 2, NorthEast = 3 };

// Extent and cell size in stored map coordinates. 64 bits, so that values
// converted from metres can be checked against the map's 32-bit range
// instead of wrapping.
struct CarroyageGeometry {
    int64_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int64_t width = 0, height = 0;
};

// Numbering of the cells: per direction a first number, a step and a modulo
// (below 1: none).
struct CarroyageNumbering {
    CarroyageCorner corner = CarroyageCorner::SouthWest;
    int32_t columnOrigin = 0, rowOrigin = 0;
    int32_t horizontalStep = 10, verticalStep = 10;
    int32_t horizontalModulo = 10, verticalModulo = 10;
};

// Number of the cell at `index` (0 at the numbering corner):
// origin + (step x index) mod modulo, or origin + step x index without modulo.
int64_t CarroyageNumber(int32_t origin, int32_t step, int64_t index, int32_t modulo);

// Columns (rows) needed to cover [min, max) with cells of `size`: the loop
// "while min + i x size < max" of the creation; 0 for an empty extent.
// `size` must be positive.
int64_t CarroyageCellCount(int64_t min, int64_t max, int64_t size);

// South-west corner of the cell in column `c` and row `r`.
struct CarroyageCellOrigin {
    int64_t x = 0, y = 0;
};
CarroyageCellOrigin CarroyageCellCorner(const CarroyageGeometry& g, CarroyageCorner corner, int64_t c, int64_t r);

// Why the grid cannot be made (a cell size of 0 or less, or a grid reaching
// outside the 32-bit coordinates of the map), or nothing when it can.
std::optional<std::wstring> CarroyageGeometryProblem(const CarroyageGeometry& g);

// Creates the structure when needed and the cells, polling the progress
// display for a stop after each cell. Failures are shown as warnings (cells
// already made stay); anything unexpected shows "[CreateCarroyage] Exception !".
// Answers the number of cells created.
int64_t CreateCarroyage(XGOMAP map, const CarroyageGeometry& geometry, const std::wstring& typeName,
                        const std::wstring& subtypeName, const std::wstring& columnFieldName,
                        const std::wstring& rowFieldName, const CarroyageNumbering& numbering);

// Command 200: dialog 129, then the grid.
void NewCarroyage();
