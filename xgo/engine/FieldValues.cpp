/*
 * Turns text and doubles into the normalised text stored for a field, and reads numbers back out
 * of that text. normaliseText keeps the leading number that numberPrefix finds and reformats it
 * for the field's type. formatNumber formats a double the same way. parseNumber accepts only a
 * text that is wholly one number.
 */
#include "xgo/engine/FieldValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "xgo/engine/Schema.h"

namespace xgo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the leading decimal number of `s` (sign, digits, fraction,
// exponent); 0 when there is none. `integerOnly` stops at the fraction.
std::size_t numberPrefix(std::string_view s, bool integerOnly) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (!integerOnly && i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::size_t frac = 0;
        while (j < s.size() && isDigit(s[j]))
            ++j, ++frac;
        // A lone dot is not a number, but "5." and ".5" both are: the dot is consumed once either
        // side of it has a digit.
        if (digits + frac > 0) {
            i = j;
            digits += frac;
        }
    }
    if (digits == 0) return 0;
    if (!integerOnly && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && isDigit(s[j]))
            ++j, ++expDigits;
        // An 'e' with no exponent digits is left out, so "1e" gives a length of 1.
        if (expDigits > 0) i = j;
    }
    return i;
}

double toDouble(std::string_view s) {
    // from_chars rejects a leading '+', so it is dropped first.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // An out-of-range result becomes the largest finite double, with the text's sign.
    if (r.ec == std::errc::result_out_of_range) {
        return (!s.empty() && s[0] == '-') ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return r.ec == std::errc() ? v : 0.0;
}

std::string wholeText(double v) {
    if (!std::isfinite(v)) return "0";
    double t = std::trunc(v);
    // Clamping below the int64 limit of about 9.22e18 keeps the cast defined: 1e30 stores
    // "9200000000000000000", and -3.7 stores "-3".
    constexpr double kMax = 9.2e18;
    if (t > kMax) t = kMax;
    if (t < -kMax) t = -kMax;
    return std::to_string(static_cast<std::int64_t>(t));
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

}  // namespace

std::string shortestText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) value = 0;  // no "-0"
    char buf[64];
    // With no format given, to_chars produces the shortest text that reads back as the same
    // double.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string normaliseText(int fieldType, std::string_view text) {
    if (!isNumericFieldType(fieldType)) return std::string(text);
    std::string_view s = trimLeft(text);
    if (s.empty()) return {};
    if (fieldType == XGO_FIELD_REAL) {
        std::size_t n = numberPrefix(s, false);
        return n == 0 ? std::string("0") : shortestText(toDouble(s.substr(0, n)));
    }
    std::size_t n = numberPrefix(s, true);
    if (n == 0) return "0";
    std::string_view digits = s.substr(0, n);
    if (digits[0] == '+') digits.remove_prefix(1);
    std::int64_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Integer text too long for int64, such as twenty nines, goes through a double and is clamped
    // by wholeText.
    if (r.ec == std::errc::result_out_of_range) return wholeText(toDouble(digits));
    return std::to_string(v);
}

std::string formatNumber(int fieldType, double value) {
    if (fieldType == XGO_FIELD_INTEGER || fieldType == XGO_FIELD_BOOLEAN) return wholeText(value);
    return shortestText(value);
}

std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trimLeft(text);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    std::size_t n = numberPrefix(s, false);
    // "12abc" fails here, although normaliseText would keep "12" from it.
    if (n != s.size()) return std::nullopt;
    return toDouble(s);
}

}  // namespace xgo
