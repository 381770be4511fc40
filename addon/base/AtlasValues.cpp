/*
 * Converts the stored texts of page orientations, numbering directions and band sides to enum
 * values and back. Parsing is an exact, case-sensitive comparison, so any other text, including an
 * empty one or a different capitalisation, gives Unknown. The direction texts come from the shared
 * KvText constants, so ParseNumberingDirection and NumberingDirectionText always agree.
 */
#include "addon/base/AtlasValues.h"

#include "addon/base/Settings.h"

Orientation ParseOrientation(std::wstring_view text) {
    if (text == L"Portrait") return Orientation::Portrait;
    if (text == L"Paysage") return Orientation::Paysage;
    // "portrait" in lower case or an empty text lands here as well.
    return Orientation::Unknown;
}

const wchar_t* OrientationText(Orientation orientation) {
    switch (orientation) {
        case Orientation::Portrait:
            return L"Portrait";
        case Orientation::Paysage:
            return L"Paysage";
        case Orientation::Unknown:
            break;
    }
    // Reached for Unknown or a value outside the enum; parsing the empty text it gives yields
    // Unknown again.
    return L"";
}

NumberingDirection ParseNumberingDirection(std::wstring_view text) {
    if (text == KvText::Normal) return NumberingDirection::Normal;
    if (text == KvText::Nord) return NumberingDirection::Nord;
    if (text == KvText::Sud) return NumberingDirection::Sud;
    if (text == KvText::Ouest) return NumberingDirection::Ouest;
    if (text == KvText::Est) return NumberingDirection::Est;
    return NumberingDirection::Unknown;
}

const wchar_t* NumberingDirectionText(NumberingDirection direction) {
    switch (direction) {
        case NumberingDirection::Normal:
            return KvText::Normal;
        case NumberingDirection::Nord:
            return KvText::Nord;
        case NumberingDirection::Sud:
            return KvText::Sud;
        case NumberingDirection::Ouest:
            return KvText::Ouest;
        case NumberingDirection::Est:
            return KvText::Est;
        case NumberingDirection::Unknown:
            break;
    }
    return L"";
}

const wchar_t* BandSideText(BandSide side) {
    switch (side) {
        case BandSide::Nord:
            return KvText::Nord;
        case BandSide::Sud:
            return KvText::Sud;
        case BandSide::Est:
            return KvText::Est;
        case BandSide::Ouest:
            return KvText::Ouest;
    }
    // Only a value outside the four sides, such as one made by a cast, falls through the switch to
    // here.
    return L"";
}
