#pragma once
// Lines of the ".atla" appearance files: one subtype's visibility and style
// per line, "type|subtype|index|visible|visible again|colour 1|colour 2|
// colour 3|pattern|width 1|width 2" with CR LF. Names are the host's narrow
// (ANSI) names; there is no escaping, so a name holding "|" cannot be read
// back (its line is read with shifted fields).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct AppearanceRecord {
    std::string typeName;
    std::string subtypeName;
    int32_t index = 0;
    int32_t visible = 0;
    int32_t visibleAgain = 0;
    int32_t colour1 = 0, colour2 = 0, colour3 = 0;
    int32_t pattern = 0;
    uint16_t width1 = 0, width2 = 0;

    bool operator==(const AppearanceRecord&) const = default;
};

// The record's line, CR LF included.
std::string FormatAppearanceLine(const AppearanceRecord& record);

// Reads a line (without or with its line end): the tokens between "|" in
// field order, empty tokens skipped (consecutive separators count as one);
// numbers are decimal prefixes (blanks and a sign accepted, 0 when there is
// no digit, saturated to 32 bits); widths keep the low 16 bits. Missing
// tokens leave their fields empty or 0. Never fails.
AppearanceRecord ParseAppearanceLine(std::string_view line);

// The records to apply, in file order: of the records naming the same
// subtype (the same non-zero `subtypeOf`), the last one only; records of no
// subtype (0) are left out. A line sets all of its subtype's style, at every
// level and on every object, so a later line replaces all an earlier one
// set: applying the last of each gives the same map at the cost of one
// application per subtype instead of one per line.
std::vector<size_t> LastRecordOfEachSubtype(const std::vector<AppearanceRecord>& records,
                                            const std::function<long(const AppearanceRecord&)>& subtypeOf);
