/*
 * Tests how atlas paper formats and scales are parsed, loaded from the registry and looked up.
 * LoadFormats and LoadScales fill lists that GetFormatList and GetScaleList return and that
 * FindFormat and FindScaleBy... search. SetFormatList and SetScaleList fill the same lists
 * directly, so each test sets or loads them first rather than relying on what an earlier test
 * left.
 */
#include "addon/atlas/AtlFormat.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

namespace {

// A value is name, width, height and band joined by backslashes. With five parts the band text is
// "1\2", which reads as 1, and the non-numeric width "abc" reads as 0.
TEST(ParseFormatValue, SplitsFourParts) {
    struct Case {
        const wchar_t* value;
        bool ok;
        AtlFormat f;
    };
    const Case cases[] = {
        {L"A4\\210\\297\\10", true, {L"A4", 210, 297, 10}},
        {L"A3\\297\\420\\", true, {L"A3", 297, 420, 0}},  // empty band reads 0
        {L"X\\abc\\297\\1\\2", true, {L"X", 0, 297, 1}},  // band = all that remains
        {L"A4\\210\\297", false, {}},                     // one separator short
        {L"\\A4\\210\\297\\10", false, {}},               // starts with a separator
        {L"A4\\\\297\\10", false, {}},                    // empty width
        {L"A4\\210\\\\10", false, {}},                    // empty height
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        const auto f = ParseFormatValue(c.value);
        // The wide value is printed so that a failing case can be identified; the if below only
        // reads fields when parsing succeeded.
        ASSERT_EQ(f.has_value(), c.ok) << testing::PrintToString(std::wstring(c.value));
        if (f) {
            EXPECT_EQ(f->m_name, c.f.m_name);
            EXPECT_EQ(f->m_width, c.f.m_width);
            EXPECT_EQ(f->m_height, c.f.m_height);
            EXPECT_EQ(f->m_bandThickness, c.f.m_bandThickness);
        }
    }
}

class FormatsRegistryTest : public ::testing::Test {
protected:
    // Held for the whole test, so the values written through reg are the ones the loaders read.
    testsupport::ScopedRegistry reg;
};

// Both loaders empty the lists set just before, whether Nombre is absent or 0, and both still
// report success.
TEST_F(FormatsRegistryTest, MissingOrZeroCountGivesEmptyLists) {
    SetFormatList({AtlFormat(L"old", 1, 2, 3)});
    SetScaleList({AtlScale(5)});
    EXPECT_TRUE(LoadFormats());
    EXPECT_TRUE(LoadScales());
    EXPECT_TRUE(GetFormatList().empty());
    EXPECT_TRUE(GetScaleList().empty());
    reg.setNumber(L"Formats", L"Nombre", 0);
    reg.setNumber(L"Echelles", L"Nombre", 0);
    EXPECT_TRUE(LoadFormats());
    EXPECT_TRUE(LoadScales());
    EXPECT_TRUE(GetFormatList().empty());
    EXPECT_TRUE(GetScaleList().empty());
}

TEST_F(FormatsRegistryTest, BadFormatIsSkippedOthersLoad) {
    reg.setNumber(L"Formats", L"Nombre", 4);
    reg.set(L"Formats", L"1", L"A4\\210\\297\\10");
    reg.set(L"Formats", L"2", L"A3\\297\\420");
    reg.set(L"Formats", L"3", L"A5\\148\\210\\8");
    // "4" missing: skipped as well.
    EXPECT_FALSE(LoadFormats());
    const auto list = GetFormatList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_name, L"A4");
    EXPECT_EQ(list[0].m_width, 210);
    EXPECT_EQ(list[0].m_height, 297);
    EXPECT_EQ(list[0].m_bandThickness, 10);
    EXPECT_EQ(list[1].m_name, L"A5");
    ASSERT_TRUE(FindFormat(L"A5"));
    EXPECT_EQ(FindFormat(L"A5")->m_width, 148);
    EXPECT_FALSE(FindFormat(L"a5"));  // exact name
}

// Entry 3 is absent yet still yields a scale of denominator 0 named 1/0, so the list holds 3 and
// LoadScales succeeds.
TEST_F(FormatsRegistryTest, ScalesAreNamedAndMissingOnesReadZero) {
    reg.setNumber(L"Echelles", L"Nombre", 3);
    reg.set(L"Echelles", L"1", L"25000");
    reg.set(L"Echelles", L"2", L"5000");
    EXPECT_TRUE(LoadScales());
    const auto list = GetScaleList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_name, L"1/25000");
    EXPECT_EQ(list[0].m_denominator, 25000u);
    EXPECT_EQ(list[1].m_name, L"1/5000");
    EXPECT_EQ(list[2].m_name, L"1/0");
    EXPECT_EQ(list[2].m_denominator, 0u);
    ASSERT_TRUE(FindScaleByDenominator(5000));
    EXPECT_EQ(FindScaleByDenominator(5000)->m_name, L"1/5000");
    ASSERT_TRUE(FindScaleByName(L"1/25000"));
    EXPECT_EQ(FindScaleByName(L"1/25000")->m_denominator, 25000u);
    EXPECT_FALSE(FindScaleByDenominator(1234));
}

// The count 0xFFFFFFFF is capped at kMaxListEntries; the unset entries are still listed.
TEST_F(FormatsRegistryTest, HugeCountIsBounded) {
    reg.setNumber(L"Echelles", L"Nombre", 0xFFFFFFFFu);
    reg.set(L"Echelles", L"1", L"1000");
    EXPECT_TRUE(LoadScales());
    EXPECT_EQ(GetScaleList().size(), kMaxListEntries);
}

// A name or denominator that is not found selects index 0, and an empty list gives -1.
TEST(FormatLookup, DialogSelection) {
    const std::vector<AtlFormat> formats = {AtlFormat(L"A4", 210, 297, 10), AtlFormat(L"A3", 297, 420, 10)};
    EXPECT_EQ(FormatSelectionIndex(formats, L"A3"), 1);
    EXPECT_EQ(FormatSelectionIndex(formats, L"A0"), 0);
    EXPECT_EQ(FormatSelectionIndex({}, L"A3"), -1);
    const std::vector<AtlScale> scales = {AtlScale(5000), AtlScale(25000)};
    EXPECT_EQ(ScaleSelectionIndex(scales, 25000), 1);
    EXPECT_EQ(ScaleSelectionIndex(scales, 1), 0);
    EXPECT_EQ(ScaleSelectionIndex({}, 1), -1);
}

// FindFormat returns the later of two formats with the same name, and both equal scales are kept.
TEST(FormatLookup, LastMatchWins) {
    SetFormatList({AtlFormat(L"A4", 210, 297, 10), AtlFormat(L"A4", 211, 298, 11)});
    EXPECT_EQ(FindFormat(L"A4")->m_width, 211);
    SetScaleList({AtlScale(1000), AtlScale(1000)});
    EXPECT_EQ(GetScaleList().size(), 2u);
}

}  // namespace
