#pragma once
// The list of add-ons a host loads at start-up.
//
// File format (UTF-8 text, e.g. config/addons.ini):
//
//   ; comment (also '#')
//   [AddOns]
//   ORVALISV47=OrvalisV47.xgo
//
// One "<section name>=<module path>" line per add-on, in loading order, in the
// [AddOns] section (other sections are ignored). Section names are compared
// without regard to case and must be unique; a relative module path is looked
// up by the loader (see AddOnRegistry::resolveModulePath).

#include <optional>
#include <string>
#include <vector>

namespace xgo {

struct AddOnListEntry {
    std::wstring name;
    std::string path;  // as written in the file (UTF-8)
    int line = 0;
};

// Parses the text of an add-on list. On error answers nothing and, when
// `error` is given, a message naming the line.
std::optional<std::vector<AddOnListEntry>> parseAddOnList(const std::string& text, std::string* error = nullptr);
std::optional<std::vector<AddOnListEntry>> readAddOnList(const std::string& path, std::string* error = nullptr);

// ASCII case-insensitive comparison of section names.
bool sameAddOnName(const std::wstring& a, const std::wstring& b);

}  // namespace xgo
