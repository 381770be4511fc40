#pragma once
// The typed values of an atlas. Documents and settings keep their texts
// ("Portrait", "Nord"...); the add-on parses a text once, where it reads it,
// and compares values everywhere else.
#include <string_view>

// Orientation of the pages (strings 5002 and 5001 of the add-on). A text
// that is neither reads as Unknown; each use keeps the historical default
// for it (landscape for page sizes, the portrait spread for page types).
enum class Orientation { Portrait, Paysage, Unknown };

// Numbering direction of the pages: Normal, or a spread of two pages (A and
// B) bound on one side: Nord/Sud for landscape pages, Ouest/Est for
// portrait ones. An unknown text gives no page number and is taken as the
// Ouest/Est spread for band offsets.
enum class NumberingDirection { Normal, Nord, Sud, Ouest, Est, Unknown };

// A side of a page (where a band lies, where a spread is bound).
enum class BandSide { Nord, Sud, Est, Ouest };

Orientation ParseOrientation(std::wstring_view text);
// The stored text; empty for Unknown.
const wchar_t* OrientationText(Orientation orientation);

NumberingDirection ParseNumberingDirection(std::wstring_view text);
// The stored text; empty for Unknown.
const wchar_t* NumberingDirectionText(NumberingDirection direction);

// A spread of landscape pages (Nord or Sud) or of portrait pages (Ouest or Est).
inline bool IsNordSudSpread(NumberingDirection d) {
    return d == NumberingDirection::Nord || d == NumberingDirection::Sud;
}
inline bool IsOuestEstSpread(NumberingDirection d) {
    return d == NumberingDirection::Ouest || d == NumberingDirection::Est;
}

const wchar_t* BandSideText(BandSide side);
