/*
 * Converts doubles into 32-bit integers without undefined casts, and gives the power of ten for a
 * map's precision exponent.
 */
#include "addon/base/Numbers.h"

#include <cmath>
#include <limits>

int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double PrecisionScale(int precision) {
    // A negative exponent gives a fraction, e.g. -2 gives 0.01.
    return std::pow(10.0, precision);
}
