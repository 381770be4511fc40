/*
 * Converts between AppearanceRecord and its "|"-separated text line, and picks which records of a
 * file need applying. Parsing splits the line into tokens, then turns each numeric token into a
 * number through DecimalPrefix and Int32, so any text gives a record. LastRecordOfEachSubtype
 * keeps one record index per subtype key.
 */
#include "addon/print/AppearanceFile.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

int64_t DecimalPrefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping past 2^40 keeps value * 10 far from int64 overflow on any digit run; Int32 then
        // saturates, so "99999999999" becomes 2147483647.
        if (value > int64_t{1} << 40) break;  // far beyond 32 bits: saturated below
    }
    return negative ? -value : value;
}

int32_t Int32(std::string_view text) {
    const int64_t v = DecimalPrefix(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint16_t Width(std::string_view text) {
    // Keeps the low 16 bits of the signed value: "70000" gives 4464 and "-1" gives 65535.
    return static_cast<uint16_t>(static_cast<uint32_t>(Int32(text)) & 0xFFFFu);
}

}  // namespace

std::string FormatAppearanceLine(const AppearanceRecord& r) {
    std::string line = r.typeName + '|' + r.subtypeName;
    for (int64_t v : {int64_t{r.index}, int64_t{r.visible}, int64_t{r.visibleAgain}, int64_t{r.colour1},
                      int64_t{r.colour2}, int64_t{r.colour3}, int64_t{r.pattern}, int64_t{r.width1}, int64_t{r.width2}})
        line += '|' + std::to_string(v);
    return line + "\r\n";
}

AppearanceRecord ParseAppearanceLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    std::vector<std::string_view> tokens;
    // start may reach size so the last token is taken, and the loop ends at size + 1; at most 11
    // tokens are kept, and "Rues||Rue|3" gives Rues, Rue, 3.
    for (size_t start = 0; start <= line.size() && tokens.size() < 11;) {
        size_t end = line.find('|', start);
        if (end == std::string_view::npos) end = line.size();
        if (end > start) tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    // Padding with empty views turns missing fields into empty names or 0, since Int32 of an empty
    // token is 0.
    tokens.resize(11);
    AppearanceRecord r;
    r.typeName = std::string(tokens[0]);
    r.subtypeName = std::string(tokens[1]);
    r.index = Int32(tokens[2]);
    r.visible = Int32(tokens[3]);
    r.visibleAgain = Int32(tokens[4]);
    r.colour1 = Int32(tokens[5]);
    r.colour2 = Int32(tokens[6]);
    r.colour3 = Int32(tokens[7]);
    r.pattern = Int32(tokens[8]);
    r.width1 = Width(tokens[9]);
    r.width2 = Width(tokens[10]);
    return r;
}

std::vector<size_t> LastRecordOfEachSubtype(const std::vector<AppearanceRecord>& records,
                                            const std::function<long(const AppearanceRecord&)>& subtypeOf) {
    std::unordered_map<long, size_t> last;
    for (size_t i = 0; i < records.size(); ++i)
        if (const long key = subtypeOf(records[i]); key != 0) last[key] = i;
    std::vector<size_t> applied;
    applied.reserve(last.size());
    for (const auto& [key, index] : last)
        applied.push_back(index);
    // The hash map's order is arbitrary, so sorting restores file order: keys 5, 7, 5, 0 on
    // records 0 to 3 give last {5: 2, 7: 1}, hence [1, 2].
    std::sort(applied.begin(), applied.end());
    return applied;
}
