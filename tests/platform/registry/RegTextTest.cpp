/*
 * Tests the .reg text format. formatRegText writes a hive's keys and values, and parseRegText
 * reads them back, including regedit exports in UTF-16 with CRLF line ends. Malformed input must
 * be refused with its line number and a reason, deletions must apply in file order, and key and
 * value names must compare without regard to case. parseOk wraps a parse that must succeed, and
 * user picks out the current-user hive, giving an empty one when the file has none.
 */
#include "platform/registry/RegKeyPath.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScopedRegistry.h"

#include <gtest/gtest.h>

using namespace plat;
using namespace testsupport;

namespace {

// On failure it records the parser's line and reason, then returns empty content so the caller's
// checks still run.
RegFileContent parseOk(const std::string& text, const RegParseOptions& options = {}) {
    RegParseError error;
    auto content = parseRegText(text, &error, options);
    EXPECT_TRUE(content) << "line " << error.line << ": " << error.reason;
    return content.value_or(RegFileContent{});
}

const RegHiveData& user(const RegFileContent& c) {
    // A static empty hive, so that a reference can still be returned when the hive is absent.
    static const RegHiveData empty;
    auto it = c.hives.find(Hive::CurrentUser);
    return it == c.hives.end() ? empty : it->second;
}

}  // namespace

TEST(RegText, EveryValueTypeSurvivesARoundTrip) {
    RegHiveData data;
    auto& values = data.keys[L"Software\\KV\\Test"].values;
    // The empty value name is the key's default value, written as '@'.
    values[L""] = RegValue::str(L"défaut");
    values[L"Accents"] = RegValue::str(L"é è à ç œ");
    values[L"Quotes \"and\" \\slashes\\"] = RegValue::str(L"C:\\Atlas\\\"x\"\\");
    values[L"Empty"] = RegValue::str(L"");
    // A string with line breaks or a control character is expected below as hex(1) data rather
    // than as a quoted string.
    values[L"Lines"] = RegValue::str(L"one\r\ntwo\nthree\x01");
    values[L"Tab"] = RegValue::str(L"a\tb");
    values[L"Expand"] =
        RegValue::expand(L"%HOME%\\Atlas é — suite très longue pour passer sur plusieurs lignes du fichier");
    values[L"ExpandEmpty"] = RegValue::expand(L"");
    // A character outside the BMP exercises the UTF-16 encoding of expand strings.
    values[L"Astral"] = RegValue::expand(L"\U0001F5FA map");
    values[L"Zero"] = RegValue::dword(0);
    values[L"Max"] = RegValue::dword(0xFFFFFFFFu);
    values[L"Ten"] = RegValue::dword(10);
    // Keys without values are added so that their empty sections must survive the round trip as
    // well.
    data.keys[L"Software"];
    data.keys[L"Software\\KV"];
    data.keys[L"Software\\KV\\Empty key"];

    const std::string text = formatRegText(Hive::CurrentUser, data);
    EXPECT_NE(text.find("\"Accents\"=\"é è à ç œ\"\n"), std::string::npos) << text;
    // DWORDs are written as eight lowercase hex digits, so 10 becomes 0000000a.
    EXPECT_NE(text.find("\"Ten\"=dword:0000000a\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"défaut\"\n"), std::string::npos);
    // Backslashes and quotes are escaped with a backslash, in the name and in the data alike.
    EXPECT_NE(text.find("\"Quotes \\\"and\\\" \\\\slashes\\\\\"=\"C:\\\\Atlas\\\\\\\"x\\\"\\\\\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"Lines\"=hex(1):"), std::string::npos);
    // Expand strings are written as hex(2): the UTF-16 little-endian bytes, two per character
    // here.
    EXPECT_NE(text.find("\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,"), std::string::npos);
    EXPECT_NE(text.find("\\\n  "), std::string::npos) << "long hex data goes on over indented lines";

    auto back = parseOk(text);
    EXPECT_EQ(user(back), data);
    // Formatting the parsed data again must give the same text byte for byte, so the output
    // depends only on the data.
    EXPECT_EQ(formatRegText(Hive::CurrentUser, user(back)), text);
}

TEST(RegText, ReadsRegeditExportsInUtf16AndCrlf) {
    // Builds UTF-16LE bytes behind a byte order mark; each wchar_t is cut to 16 bits, which is
    // enough for the text used here.
    auto utf16 = [](const std::wstring& wide) {
        std::string bytes = "\xFF\xFE";
        for (wchar_t c : wide) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        return bytes;
    };
    auto exportText = [](const std::wstring& colSep) {
        return L"Windows Registry Editor Version 5.00\r\n\r\n"
               L"; exported by hand\r\n"
               L"[HKEY_CURRENT_USER\\Software\\KV\\Index]\r\n"
               L"\"ColSep\"=\"" +
               colSep +
               L"\"\r\n"
               L"\"Path\"=hex(2):25,00,41,00,\\\r\n"
               L"  25,00,00,00\r\n"
               L"\"Count\"=DWORD:FF\r\n"
               L"\"Four\"=hex(4):0a,00,00,01\r\n"
               L"@=\"d\u00e9faut\"\r\n";
    };
    // "\t" is not an escape of the format: the line is refused.
    RegParseError error;
    EXPECT_FALSE(parseRegText(utf16(exportText(L"\\t")), &error));
    EXPECT_EQ(error.line, 5);

    auto content = parseOk(utf16(exportText(L";")));
    const auto& key = user(content).keys.at(L"Software\\KV\\Index");
    // Looked up as colsep because value names match without regard to case.
    EXPECT_EQ(key.values.at(L"colsep"), RegValue::str(L";"));
    // The hex(2) data continues onto a second line through a trailing backslash and ends with a
    // UTF-16 NUL that is dropped.
    EXPECT_EQ(key.values.at(L"Path"), RegValue::expand(L"%A%"));
    // Uppercase DWORD is accepted, and so are fewer than eight digits.
    EXPECT_EQ(key.values.at(L"Count"), RegValue::dword(255));
    // hex(4) bytes are little-endian, so 0a,00,00,01 gives 0x0100000A.
    EXPECT_EQ(key.values.at(L"Four"), RegValue::dword(0x0100000A));
    EXPECT_EQ(key.values.at(L""), RegValue::str(L"d\u00e9faut"));
    // software\kv never appears as a section, yet it exists because one of its subkeys does.
    EXPECT_TRUE(user(content).keys.count(L"software\\kv")) << "parent keys are present";

    // The same in UTF-8 with a BOM and CRLF line ends.
    auto utf8 =
        parseOk("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"é\"\r\n");
    EXPECT_EQ(user(utf8).keys.at(L"A").values.at(L"x"), RegValue::str(L"é"));
}

TEST(RegText, BadLinesAreRejectedWithTheirLineNumber) {
    const std::string key = kRegFileHeader + "[HKEY_CURRENT_USER\\Software\\Test]\n";  // lines 1-3
    // Each case gives the text, the line the error must be reported on, and a fragment the reason
    // must contain.
    struct Case {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"", 1, "missing header"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n", 1, "missing header"},
        {"\n\n; comment\nhello\n", 3, "missing header"},
        {kRegFileHeader + "\"a\"=\"x\"\n", 3, "outside of a key"},
        {kRegFileHeader + "[HKEY_CURRENT_USER\\A\n", 3, "closing"},
        {kRegFileHeader + "[HKEY_CLASSES_ROOT\\A]\n", 3, "unsupported hive"},
        {kRegFileHeader + "[HKEY_CURRENT_USER\\A\\\\B]\n", 3, "invalid key name"},
        {kRegFileHeader + "[HKEY_CURRENT_USER\\A\\]\n", 3, "invalid key name"},
        {kRegFileHeader + "[HKEY_CURRENT_USER\\]\n", 3, "empty key name"},
        {kRegFileHeader + "[-HKEY_CURRENT_USER]\n", 3, "whole hive"},
        {key + "\"a\"=\"x\n", 4, "unterminated"},
        {key + "\"a=\"x\"\n", 4, "expected '='"},
        {key + "\"a\"=\"x\\n\"\n", 4, "unknown escape"},
        {key + "\"a\"=\"x\" trailing\n", 4, "after the closing quote"},
        {key + "\"a\"=dword:123456789\n", 4, "1 to 8 hex digits"},
        {key + "\"a\"=dword:\n", 4, "1 to 8 hex digits"},
        {key + "\"a\"=dword:12g4\n", 4, "invalid hex digit"},
        {key + "\"a\"=hex:01,02\n", 4, "unsupported value type"},
        {key + "\"a\"=hex(7):01,00\n", 4, "unsupported value type"},
        {key + "\"a\"=hex(2):41,00,42\n", 4, "UTF-16"},
        {key + "\"a\"=hex(2):41,,00\n", 4, "expected a hex byte"},
        {key + "\"a\"=hex(2):41,00,\n", 4, "expected a hex byte"},
        {key + "\"a\"=hex(2):411,00\n", 4, "more than two digits"},
        {key + "\"a\"=hex(2):41 00\n", 4, "expected ','"},
        {key + "\"a\"=hex(2):41,00,\\\n  zz,00\n", 5, "expected a hex byte"},
        {key + "\"a\"=hex(2):41,00,\\", 4, "past the end"},
        {key + "\"a\"=hex(2):41,00,\\\n", 5, "expected a hex byte"},
        {key + "\"a\"=hex(4):01,02\n", 4, "exactly 4 bytes"},
        {key + "\"a\"=hex(2):00,d8,41,00\n", 4, "UTF-16"},
        {key + "\"a\"=\"\xC3\x28\"\n", 4, "invalid UTF-8"},
        {key + "\"a\"=\"\xE0\x80\xAF\"\n", 4, "invalid UTF-8"},
        {key + "\"a\"=\"\xED\xA0\x80\"\n", 4, "invalid UTF-8"},
        {key + "\"a\"=42\n", 4, "unrecognised value data"},
        {key + "\"a\"\n", 4, "expected '='"},
        {key + "junk\n", 4, "unrecognised line"},
        {key + "\n\n\n\"ok\"=\"1\"\n@\n", 8, "expected '='"},
        {"\xFE\xFFxx", 1, "big-endian"},
        {"\xFF\xFE"
         "W",
         1, "odd number of bytes"},
        {kRegFileHeader + "[-HKEY_CURRENT_USER\\A]\n\"a\"=\"x\"\n", 4, "deleted key"},
    };
    // A continuation backslash at the very end of the text is reported on its own line, but one
    // followed by an empty line is reported on the next line, as two of the cases show.
    for (const auto& c : cases) {
        RegParseError error;
        EXPECT_FALSE(parseRegText(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.reason;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.text << " -> " << error.reason;
    }
}

// In file order, deleting A removes A\B added before it, and "y"=- removes the y set just above;
// the deletions are also kept in deletedKeys and deletedValues, and the HKLM section is accepted.
TEST(RegText, DeletionsFollowTheOrderOfTheFile) {
    auto content = parseOk(kRegFileHeader +
                           "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n"
                           "[-HKEY_CURRENT_USER\\A]\n"
                           "[HKEY_CURRENT_USER\\C]\n\"y\"=\"1\"\n\"z\"=\"1\"\n\"y\"=-\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\M]\n\"m\"=dword:1\n");
    EXPECT_FALSE(user(content).keys.count(L"A\\B"));
    EXPECT_FALSE(user(content).keys.at(L"C").values.count(L"y"));
    EXPECT_TRUE(user(content).keys.at(L"C").values.count(L"z"));
    ASSERT_EQ(content.deletedKeys.size(), 1u);
    EXPECT_EQ(content.deletedKeys[0].second, L"A");
    ASSERT_EQ(content.deletedValues.size(), 1u);
    EXPECT_EQ(content.hives.at(Hive::LocalMachine).keys.at(L"Software\\M").values.at(L"m"), RegValue::dword(1));

    RegParseError error;
    RegParseOptions noDeletions;
    noDeletions.allowDeletions = false;
    EXPECT_FALSE(parseRegText(kRegFileHeader + "[HKEY_CURRENT_USER\\C]\n\"y\"=-\n", &error, noDeletions));
    EXPECT_EQ(error.line, 4);
    RegParseOptions userOnly;
    userOnly.currentUserOnly = true;
    EXPECT_FALSE(parseRegText(kRegFileHeader + "[HKCU\\C]\n[HKLM\\D]\n", &error, userOnly));
    EXPECT_EQ(error.line, 4);
}

TEST(RegText, KeyOrderAndNamesIgnoreCase) {
    RegLess less;
    // Neither order is less, so the two spellings name the same key.
    EXPECT_FALSE(less(L"software\\kv", L"SOFTWARE\\KV"));
    EXPECT_FALSE(less(L"SOFTWARE\\KV", L"software\\kv"));
    // Backslash is ordered ahead of the blank even though the blank has the lower character code.
    EXPECT_TRUE(less(L"A\\B", L"A B")) << "a key's subkeys follow it directly";
    EXPECT_TRUE(regEqualNoCase(L"Échelle œuvre", L"éCHELLE ŒUVRE"));
    // Folding case does not strip accents, so e and é stay different.
    EXPECT_FALSE(regEqualNoCase(L"e", L"é"));

    // Hive names are accepted in short form and in any case, and a trailing backslash is dropped
    // from the path.
    auto ref = parseKeyArgument(L"hkcu\\Software\\KV\\");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->hive, Hive::CurrentUser);
    EXPECT_EQ(ref->path, L"Software\\KV");
    ref = parseKeyArgument(L"HKEY_LOCAL_MACHINE\\Software");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->hive, Hive::LocalMachine);
    // An unknown hive prefix is not an error: the whole text is kept as the path.
    EXPECT_EQ(parseKeyArgument(L"HKCUX\\A")->path, L"HKCUX\\A");
    // A doubled backslash makes an empty component, so the argument is refused.
    EXPECT_FALSE(parseKeyArgument(L"A\\\\B"));
}
