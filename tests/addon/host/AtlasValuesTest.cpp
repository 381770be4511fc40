// Typed values of an atlas: the stored texts parse to values and back; any
// other text (a case variant, a blank, another word) is Unknown.
#include "addon/base/AtlasValues.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AtlasValues, OrientationTextsRoundTripAndOthersAreUnknown) {
    for (Orientation o : {Orientation::Portrait, Orientation::Paysage})
        EXPECT_EQ(ParseOrientation(OrientationText(o)), o) << OrientationText(o);
    EXPECT_STREQ(OrientationText(Orientation::Portrait), L"Portrait");
    EXPECT_STREQ(OrientationText(Orientation::Paysage), L"Paysage");
    for (const wchar_t* text : {L"portrait", L"PAYSAGE", L"", L"Portrait ", L"Nord"})
        EXPECT_EQ(ParseOrientation(text), Orientation::Unknown) << text;
    EXPECT_STREQ(OrientationText(Orientation::Unknown), L"");
}

TEST(AtlasValues, NumberingDirectionTextsRoundTripAndOthersAreUnknown) {
    struct Case {
        const wchar_t* text;
        NumberingDirection direction;
        bool nordSud, ouestEst;
    };
    const Case cases[] = {
        {L"Normal", NumberingDirection::Normal, false, false}, {L"Nord", NumberingDirection::Nord, true, false},
        {L"Sud", NumberingDirection::Sud, true, false},        {L"Ouest", NumberingDirection::Ouest, false, true},
        {L"Est", NumberingDirection::Est, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseNumberingDirection(c.text), c.direction) << c.text;
        EXPECT_STREQ(NumberingDirectionText(c.direction), c.text);
        EXPECT_EQ(IsNordSudSpread(c.direction), c.nordSud) << c.text;
        EXPECT_EQ(IsOuestEstSpread(c.direction), c.ouestEst) << c.text;
    }
    for (const wchar_t* text : {L"nord", L"", L"Normale", L"Portrait"}) {
        EXPECT_EQ(ParseNumberingDirection(text), NumberingDirection::Unknown) << text;
    }
    // Unknown is neither spread: page numbers give nothing for it, band
    // offsets take it as the Ouest/Est spread (BandOffsetsPerDirection).
    EXPECT_FALSE(IsNordSudSpread(NumberingDirection::Unknown));
    EXPECT_FALSE(IsOuestEstSpread(NumberingDirection::Unknown));
    EXPECT_STREQ(NumberingDirectionText(NumberingDirection::Unknown), L"");
}

}  // namespace
