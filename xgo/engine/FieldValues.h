// Field values are stored as UTF-8 text normalised to the field's type:
// integer and boolean fields hold a whole number, real fields the shortest
// text that reads back as the same double, other fields the text as given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xgo {

// Normalises a text written into a field of type `fieldType`. Numeric
// fields keep the leading number of the text ("12.9" -> "12" for integers,
// "abc" -> "0"); an empty text stays empty (no value).
std::string normaliseText(int fieldType, std::string_view text);

// Text stored for a number written into a field of type `fieldType`
// (integers truncate towards zero; non-finite values store "0").
std::string formatNumber(int fieldType, double value);

// Shortest decimal text of a double ("12", "0.1", "-3.5").
std::string shortestText(double value);

// The number a stored text holds: the whole text must be a decimal number
// (surrounding blanks allowed); nullopt otherwise.
std::optional<double> parseNumber(std::string_view text);

}  // namespace xgo
