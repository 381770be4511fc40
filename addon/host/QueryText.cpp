/*
 * Builds host query texts from three parts: a from-part, an optional condition and an optional
 * spatial clause, followed by the options. Every type, subtype, field and value goes through
 * quoted, so its double quotes and backslashes are escaped.
 */
#include "addon/host/QueryText.h"

namespace {

std::wstring quoted(std::wstring_view text) {
    return L"\"" + EscapeQueryString(text) + L"\"";
}

// Any mode other than 1 or 2, kSpatialNone included, gives an empty clause and so no spatial
// restriction.
const wchar_t* spatialClause(int mode) {
    switch (mode) {
        case kSpatialIntersectingSelection:
            return L"Position IntersectingSelection";
        case kSpatialIncludedInSelection:
            return L"Position IncludedInSelection";
        default:
            return L"";
    }
}

std::wstring fromPart(const std::wstring& type, const std::wstring& subtype) {
    return L"Select From " + quoted(type) + L", " + quoted(subtype);
}

std::wstring condition(const std::wstring& field, const std::wstring& value, const std::wstring& op) {
    return quoted(field) + L" " + op + L" " + quoted(value);
}

}  // namespace

std::wstring EscapeQueryString(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // For example, the text 12"A becomes 12\"A, and each backslash is doubled, so the quoted
        // value cannot end early.
        if (c == L'"' || c == L'\\') out += L'\\';
        out += c;
    }
    return out;
}

std::wstring BuildFinderQuery(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                              const std::wstring& value, const std::wstring& op, int mode) {
    const std::wstring clause = spatialClause(mode);
    std::wstring text = fromPart(type, subtype);
    // With no field, Where appears only for a spatial clause: mode 1 gives Select From "t", "s"
    // Where (Position IntersectingSelection) Options (Memorize, NoMenu);
    if (field.empty()) {
        if (!clause.empty()) text += L" Where (" + clause + L")";
    } else {
        text += L" Where (" + condition(field, value, op);
        if (!clause.empty()) text += L" And " + clause;
        text += L")";
    }
    return text + L" Options (Memorize, NoMenu);";
}

std::wstring BuildSelectionQuery(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                                 const std::wstring& value, const std::wstring& op) {
    // Selection queries take no spatial clause; Topo(OnlySelected) limits them to the selected
    // objects instead.
    std::wstring text = fromPart(type, subtype);
    if (!field.empty()) text += L" Where (" + condition(field, value, op) + L")";
    return text + L" Options (Memorize, NoMenu) Topo(OnlySelected);";
}
