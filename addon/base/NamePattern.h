#pragma once
// Name patterns of the atlas subtypes and label layers: literal text with at
// most one %s standing for the atlas name ("Tuiles_%s"). The same pattern
// builds a name from an atlas name and recognises a name to extract it.
#include <string>
#include <vector>

// printf-style formatting with the atlas name as the only argument: %s takes
// the name, %% gives %, any other % text stays as it is. A pattern with more
// than one %s builds nothing (empty result), so it never names a host object.
std::wstring FormatNamePattern(const std::wstring& pattern, const std::wstring& atlasName);

// Matches `name` against `pattern` (A %s B). On a match the text taken for %s
// (never empty) is appended to `parts`. The first occurrence of B after A is
// the only one tried: "%s_P" does not match "A_P_B_P". False without a list,
// and for patterns with more than one %s.
bool MatchNamePattern(const std::wstring& pattern, const std::wstring& name, std::vector<std::wstring>* parts);
