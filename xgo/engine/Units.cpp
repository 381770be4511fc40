/*
 * Finds a unit in a fixed table by code or by symbol with a linear scan, answering a pointer into
 * that static table, or null when nothing matches.
 */
#include "xgo/engine/Units.h"

namespace xgo {

namespace {
constexpr Unit kUnits[] = {
    {1, "m", "mètre", 1.0},         {2, "dm", "décimètre", 0.1},    {3, "cm", "centimètre", 0.01},
    {4, "mm", "millimètre", 0.001}, {5, "km", "kilomètre", 1000.0}, {6, "dam", "décamètre", 10.0},
    {7, "hm", "hectomètre", 100.0}, {8, "in", "pouce", 0.0254},     {9, "ft", "pied", 0.3048},
    {10, "yd", "yard", 0.9144},     {11, "mi", "mille", 1609.344},
};
}  // namespace

const Unit* unitByCode(int code) {
    for (const Unit& u : kUnits) {
        if (u.code == code) return &u;
    }
    return nullptr;
}

const Unit* unitBySymbol(std::string_view symbol) {
    for (const Unit& u : kUnits) {
        // An exact, case-sensitive comparison: "M" or " m" finds no unit.
        if (symbol == u.symbol) return &u;
    }
    return nullptr;
}

}  // namespace xgo
