/*
 * Turns the text of an add-on list into ordered entries, stopping at the first error with a
 * message that names the line. Lines are trimmed; blank and comment lines are skipped, and section
 * headers switch collection on only for [AddOns]. Each kept line splits at its first '=' into a
 * name and a path. Names are compared with sameAddOnName both for the header and for duplicates.
 * readAddOnList reads the whole file in binary mode, parses it, and puts the file path in front of
 * any parse message.
 */
#include "xgo/session/AddOnList.h"

#include <fstream>
#include <sstream>

#include "platform/codepage/CodePage.h"

namespace xgo {
namespace {

// An all-whitespace or empty string yields an empty result.
std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Only a-z are mapped to upper case; every other character, including non-ASCII letters, compares
// exactly.
wchar_t foldAscii(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Always returns false; the message is written only when the caller asked for one.
bool fail(std::string* error, int line, const std::string& what) {
    if (error) *error = "add-on list, line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool sameAddOnName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

std::optional<std::vector<AddOnListEntry>> parseAddOnList(const std::string& text, std::string* error) {
    std::vector<AddOnListEntry> entries;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool inSection = false, sawSection = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        // A UTF-8 byte-order mark is stripped from the first line only.
        if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        const std::string line = trim(raw);
        // A comment is recognised only at the start of the trimmed line; ';' or '#' later on stays
        // part of the entry.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') {
                fail(error, lineNo, "unterminated section header");
                return std::nullopt;
            }
            const std::wstring section = plat::fromUtf8(trim(line.substr(1, line.size() - 2)));
            // A later header of any other name switches collection off again, so only lines under
            // an [AddOns] header are kept; "[addons]" also matches.
            inSection = sameAddOnName(section, L"AddOns");
            sawSection = true;
            continue;
        }
        // Blank and comment lines may come before the first header, but any other line there is an
        // error.
        if (!sawSection) {
            fail(error, lineNo, "entry outside any section (expected [AddOns] first)");
            return std::nullopt;
        }
        // Lines in other sections are skipped without checking their syntax.
        if (!inSection) continue;
        // The split is at the first '=', so a path may itself contain '='.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            fail(error, lineNo, "expected <section name>=<module path>");
            return std::nullopt;
        }
        AddOnListEntry entry;
        entry.name = plat::fromUtf8(trim(line.substr(0, eq)));
        entry.path = trim(line.substr(eq + 1));
        entry.line = lineNo;
        if (entry.name.empty()) {
            fail(error, lineNo, "empty section name");
            return std::nullopt;
        }
        if (entry.path.empty()) {
            fail(error, lineNo, "empty module path");
            return std::nullopt;
        }
        // Duplicates are found by a case-insensitive scan over the earlier entries, and the
        // message gives the earlier line number.
        for (const AddOnListEntry& other : entries)
            if (sameAddOnName(other.name, entry.name)) {
                fail(
                    error, lineNo,
                    "add-on \"" + plat::toUtf8(entry.name) + "\" already listed on line " + std::to_string(other.line));
                return std::nullopt;
            }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::vector<AddOnListEntry>> readAddOnList(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot read the add-on list " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto result = parseAddOnList(text.str(), error);
    if (!result && error) *error = path + ": " + *error;
    return result;
}

}  // namespace xgo
