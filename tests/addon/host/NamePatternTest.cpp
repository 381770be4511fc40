/*
 * Checks, case by case, how MatchNamePattern finds a name made from a pattern with one %s and
 * pulls out the text that stands in its place. It also checks how FormatNamePattern puts one part
 * into a pattern. Each row gives both the verdict and the contents of the output list, so text
 * pulled out before a failed match is checked too.
 */
#include "addon/base/NamePattern.h"

#include <gtest/gtest.h>

namespace {

// One table row: a pattern, a candidate name, the expected verdict and the single part the output
// list must hold.
struct MatchCase {
    const wchar_t* pattern;
    const wchar_t* name;
    bool matches;
    const wchar_t* part;  // appended part, nullptr when none is appended
};

// An empty part is never a match: "%s" with "" fails, and so does "P_%s" with "P_". A pattern with
// no %s matches only an equal name, and "%%" stands for one literal percent sign.
const MatchCase kMatchCases[] = {
    MatchCase{L"%s", L"", false, nullptr},
    MatchCase{L"%s", L"Nord", true, L"Nord"},
    MatchCase{L"P_%s", L"P_Sud", true, L"Sud"},
    MatchCase{L"P_%s", L"P_", false, nullptr},
    MatchCase{L"P_%s", L"Q_Sud", false, nullptr},
    MatchCase{L"%s_T", L"_T", false, nullptr},
    MatchCase{L"%s_T", L"Nord_T", true, L"Nord"},
    // Only the first occurrence of the suffix is tried; its part is kept.
    MatchCase{L"%s_P", L"A_P_B_P", false, L"A"},
    MatchCase{L"%s_P", L"Nord_Px", false, L"Nord"},
    MatchCase{L"Tuiles_%s_D", L"Tuiles_Nord_D", true, L"Nord"},
    MatchCase{L"Tuiles", L"Tuiles", true, nullptr},
    MatchCase{L"Tuiles", L"Tuiles2", false, nullptr},
    MatchCase{L"100%%_%s", L"100%_X", true, L"X"},
    // Two placeholders are outside the configuration: never a match.
    MatchCase{L"%s_%s", L"A_B", false, nullptr},
};

TEST(MatchNamePattern, MatchesAndExtracts) {
    for (const MatchCase& c : kMatchCases) {
        // Labels each failure with its pattern and name, because one test runs every row.
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.pattern)) + " / " +
                     testing::PrintToString(std::wstring(c.name)));
        std::vector<std::wstring> parts;
        EXPECT_EQ(MatchNamePattern(c.pattern, c.name, &parts), c.matches);
        // The list is checked even when the match fails. Rows such as "Nord_Px" expect the part
        // pulled out so far to stay in the list.
        if (c.part) {
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0], c.part);
        } else {
            EXPECT_TRUE(parts.empty());
        }
    }
}

// With no output list the call returns false, even though "%s" matches "Nord" when a list is
// given.
TEST(MatchNamePattern, NoOutputListIsNoMatch) {
    EXPECT_FALSE(MatchNamePattern(L"%s", L"Nord", nullptr));
}

TEST(FormatNamePattern, BuildsNamesSafely) {
    EXPECT_EQ(FormatNamePattern(L"Tuiles_%s", L"Nord"), L"Tuiles_Nord");
    EXPECT_EQ(FormatNamePattern(L"%s", L"Nord"), L"Nord");
    EXPECT_EQ(FormatNamePattern(L"Fixe", L"Nord"), L"Fixe");
    // Only %s and %% are replaced, so "%d" stays literal. Two placeholders give an empty result,
    // and a lone trailing % is kept as it is.
    EXPECT_EQ(FormatNamePattern(L"%d_%s_100%%", L"N"), L"%d_N_100%");
    EXPECT_EQ(FormatNamePattern(L"%s_%s", L"N"), L"");
    EXPECT_EQ(FormatNamePattern(L"trailing%", L"N"), L"trailing%");
}

}  // namespace
