#pragma once
// Arithmetic on stored coordinates shared by every subsystem.
#include <cstdint>

// Truncation towards zero into 32 bits; out-of-range values saturate and
// NaN gives 0, so a degenerate unit never makes undefined arithmetic.
int32_t TruncToInt32(double value);

// 10^p as a real (p: the map's precision exponent).
double PrecisionScale(int precision);
