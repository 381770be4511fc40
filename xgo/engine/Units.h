// The host's unit table: factor = metres per unit.
#pragma once

#include <string_view>

namespace xgo {

struct Unit {
    int code;
    const char* symbol;
    const char* name;  // UTF-8
    double factor;     // metres per unit
};

inline constexpr int kUnitMetre = 1;
inline constexpr int kUnitDecimetre = 2;
inline constexpr int kUnitMillimetre = 4;

const Unit* unitByCode(int code);
const Unit* unitBySymbol(std::string_view symbol);  // exact symbol ("m", "dm", ...)

}  // namespace xgo
