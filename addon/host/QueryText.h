#pragma once
// Texts of the host queries the finders run. Every name and value placed
// between double quotes is escaped by the query language's rule (" -> \",
// \ -> \\), so a page number or a name holding a quote cannot change the query.
#include <string>
#include <string_view>

// Spatial restriction of a finder query.
enum SpatialMode : int {
    kSpatialNone = 0,
    kSpatialIntersectingSelection = 1,  // "Position IntersectingSelection"
    kSpatialIncludedInSelection = 2,    // "Position IncludedInSelection"
};

// `text` escaped for a place between double quotes of a query.
std::wstring EscapeQueryString(std::wstring_view text);

// Select From "type", "subtype" [Where ("field" op "value" [And clause])]
// Options (Memorize, NoMenu); — no condition when `field` is empty.
std::wstring BuildFinderQuery(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                              const std::wstring& value, const std::wstring& op, int mode);

// The same among the selected objects only: ... Topo(OnlySelected);
std::wstring BuildSelectionQuery(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                                 const std::wstring& value, const std::wstring& op);
