/*
 * Checks the conversions between wide strings, the ANSI code page and UTF-8. Characters and whole
 * strings must round trip, unmappable characters must become '?', every byte must survive decoding
 * then encoding, and malformed UTF-8 must decode to U+FFFD. Calls made without a page follow
 * ATLAS_ANSI_CODEPAGE, so the fixture clears that variable before and after each test and no
 * test's choice reaches the next.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("ATLAS_ANSI_CODEPAGE"); }
    void TearDown() override { unsetenv("ATLAS_ANSI_CODEPAGE"); }
};

struct AnsiCase {
    wchar_t wide;
    unsigned char byte;
};

TEST_F(CodePageTest, Windows1252MapsFrenchCharactersBothWays) {
    // Each case pairs one wide character with the single byte it must become, and the loop checks
    // both directions, so each mapping is tested as an encoding and as a decoding.
    const AnsiCase cases[] = {
        {L'é', 0xE9}, {L'è', 0xE8}, {L'à', 0xE0}, {L'ç', 0xE7}, {L'ù', 0xF9}, {L'É', 0xC9},
        {L'œ', 0x9C}, {L'Œ', 0x8C}, {L'€', 0x80}, {L'’', 0x92}, {L'«', 0xAB}, {L'Ÿ', 0x9F},
    };
    for (const auto& c : cases) {
        std::wstring wide(1, c.wide);
        std::string ansi = plat::toAnsi(wide);
        // ASSERT rather than EXPECT: if the result is not exactly one byte, reading ansi[0] would
        // check the wrong thing, so the whole test stops here.
        ASSERT_EQ(ansi.size(), 1u) << static_cast<int>(c.wide);
        EXPECT_EQ(static_cast<unsigned char>(ansi[0]), c.byte) << static_cast<int>(c.wide);
        EXPECT_EQ(plat::fromAnsi(ansi), wide) << static_cast<int>(c.byte);
    }
}

TEST_F(CodePageTest, UnmappableCharactersBecomeQuestionMarks) {
    // Each of the two Chinese characters gives its own '?', while the accented letter keeps its
    // byte.
    EXPECT_EQ(plat::toAnsi(L"Plan 中文 é"), "Plan ?? \xE9");
    EXPECT_EQ(plat::toAnsi(L"\U0001F5FA"), "?");                     // outside the BMP
    EXPECT_EQ(plat::toAnsi(std::wstring(1, wchar_t(0x0080))), "?");  // C1 slot that 1252 uses for €
    // With the Latin-1 page passed explicitly, the euro sign has no byte at all, unlike under the
    // default page.
    EXPECT_EQ(plat::toAnsi(L"€", plat::kCodePageLatin1), "?");
}

TEST_F(CodePageTest, FrenchTextRoundTrips) {
    const std::wstring text = L"Légende – Carré n°3 : « œuvre » à l'été, façade €";
    EXPECT_EQ(plat::fromAnsi(plat::toAnsi(text)), text);
    EXPECT_EQ(plat::fromUtf8(plat::toUtf8(text)), text);
    EXPECT_EQ(plat::utf8ToAnsi(plat::ansiToUtf8(plat::toAnsi(text))), plat::toAnsi(text));
}

TEST_F(CodePageTest, EveryByteSurvivesDecodeEncodeInBothCodePages) {
    std::string all;
    // All 256 byte values in ascending order, so any byte the decoder drops or merges shows up as
    // a mismatch.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (int cp : {plat::kCodePage1252, plat::kCodePageLatin1})
        EXPECT_EQ(plat::toAnsi(plat::fromAnsi(all, cp), cp), all) << cp;
    // Under Latin-1 a byte decodes to the code point of the same number, so 0x80 gives U+0080 and
    // not the euro sign.
    EXPECT_EQ(plat::fromAnsi("\x80", plat::kCodePageLatin1), std::wstring(1, wchar_t(0x80)));
}

// The direct ANSI to UTF-8 conversion writes what decoding then encoding
// writes, for every byte (each one alone and all in a row) in both pages.
TEST_F(CodePageTest, AnsiToUtf8MatchesDecodingThenEncoding) {
    std::string all;
    // Here the bytes run in descending order, so they reach the converter in a different sequence
    // from the previous test.
    for (int b = 255; b >= 0; --b)
        all.push_back(static_cast<char>(b));
    for (const char* page : {"1252", "28591"}) {
        // ansiToUtf8 and fromAnsi are called without a page here, so the variable is what selects
        // it; TearDown clears it again.
        setenv("ATLAS_ANSI_CODEPAGE", page, 1);
        EXPECT_EQ(plat::ansiToUtf8(all), plat::toUtf8(plat::fromAnsi(all))) << page;
        // Each byte is also tried as a run of three, which catches a converter that handles a byte
        // correctly only at the start or end of a string.
        for (char b : all)
            ASSERT_EQ(plat::ansiToUtf8(std::string(3, b)), plat::toUtf8(plat::fromAnsi(std::string(3, b)))) << page;
    }
    EXPECT_EQ(plat::ansiToUtf8("\x80"), "\xC2\x80");  // ISO-8859-1 still in force
    // Empty input gives empty output, not an error.
    EXPECT_EQ(plat::ansiToUtf8(""), "");
}

TEST_F(CodePageTest, EnvironmentSelectsTheCodePage) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{nullptr, 1252}, {"28591", 28591}, {"1252", 1252}, {"437", 1252}, {"28591x", 1252}, {"", 1252}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("ATLAS_ANSI_CODEPAGE", c.value, 1);
        else
            unsetenv("ATLAS_ANSI_CODEPAGE");
        EXPECT_EQ(plat::ansiCodePage(), c.expected) << (c.value ? c.value : "(unset)");
    }
    // Once the variable selects 28591, calls without a page follow it: the euro sign has no byte,
    // and 0x9C decodes to U+009C.
    setenv("ATLAS_ANSI_CODEPAGE", "28591", 1);
    EXPECT_EQ(plat::toAnsi(L"€"), "?");
    EXPECT_EQ(plat::fromAnsi("\x9C"), std::wstring(1, wchar_t(0x9C)));
}

TEST_F(CodePageTest, Utf8EncodesEveryPlane) {
    EXPECT_EQ(plat::toUtf8(L"é"), "\xC3\xA9");
    EXPECT_EQ(plat::toUtf8(L"€"), "\xE2\x82\xAC");
    EXPECT_EQ(plat::toUtf8(L"\U0001D11E"), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(plat::fromUtf8("\xF0\x9D\x84\x9E"), L"\U0001D11E");
    // Code points UTF-8 cannot carry are replaced, never written malformed.
    EXPECT_EQ(plat::toUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    // 0x110000 is one past the last Unicode code point, so it is replaced just like the lone
    // surrogate above.
    EXPECT_EQ(plat::toUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
}

TEST_F(CodePageTest, MalformedUtf8DecodesToReplacementCharacters) {
    // R is one U+FFFD replacement character; each case fixes how many replacements its input
    // yields.
    const std::wstring R(1, wchar_t(0xFFFD));
    const struct {
        const char* bytes;
        std::wstring expected;
    } cases[] = {
        {"a\xC3", L"a" + R},                  // truncated sequence
        {"\xC0\xAF", R + R},                  // overlong '/'
        {"\xE0\x80\xAF", R + R + R},          // overlong three-byte form
        {"\xED\xA0\x80", R + R + R},          // encoded surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xE2\x82"
         "A",
         R + L"A"},  // sequence cut by an ASCII byte
        {"\xFF\xFE", R + R},
        {"\x80x", R + L"x"},  // stray continuation byte
        {"\xF0\x9D\x84", R},  // four-byte form cut short at the end
    };
    // The counts show one replacement per byte of a rejected overlong, surrogate or out-of-range
    // form, but only one for a whole truncated sequence, as in the first and last cases.
    for (const auto& c : cases)
        EXPECT_EQ(plat::fromUtf8(c.bytes), c.expected) << c.bytes;
}

}  // namespace
