// Reading batch host scripts: words, quotes, steps and their answers.
#include "apps/xgorun/Script.h"

#include <gtest/gtest.h>

using namespace xgorun;

// The cases show the rules: words split at runs of spaces, a quoted word keeps its spaces,
// backslash escapes a quote, a backslash, n or t, an empty pair of quotes is an empty word, and a
// trailing carriage return is dropped.
TEST(ScriptTokens, QuotesAndEscapes) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"menu 1370", {"menu", "1370"}},
        {"  expect   \"a b\"  ", {"expect", "a b"}},
        {R"(expect "l'atlas \"Nord\" ?")", {"expect", "l'atlas \"Nord\" ?"}},
        {R"(note "C:\\Atlas\\x" "a\nb\tc")", {"note", "C:\\Atlas\\x", "a\nb\tc"}},
        {"note \"\"", {"note", ""}},
        {"map new Ville\r", {"map", "new", "Ville"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string reason;
        ASSERT_TRUE(tokenizeLine(c.line, words, reason)) << c.line << ": " << reason;
        EXPECT_EQ(words, c.words) << c.line;
    }
    // Each of these must fail with a reason: an unclosed quote, an unknown escape, text right
    // after a closing quote, a quote inside a bare word, and a backslash ending the line.
    for (const char* bad : {"expect \"open", "expect \"a\\q\"", "expect \"a\"b", "ex\"pect", "note \"a\\"}) {
        std::vector<std::string> words;
        std::string reason;
        EXPECT_FALSE(tokenizeLine(bad, words, reason)) << bad;
        EXPECT_FALSE(reason.empty());
    }
}

// An answer line before the first command goes to a made-up "start" step, and each later answer
// goes to the last command above it.
TEST(ScriptSteps, AnswersBelongToTheCommandBeforeThem) {
    const std::string text =
        "# comment\n"
        "  @195 clickdialog\n"  // before any command: start-up
        "map new \"Ville\"\r\n"
        "\n"
        "MENU 1375\n"
        "  @168 select 1047 \"Nord\"\n"
        "  answer IDYES \"x\"\n"
        "expect \"done\"";
    ScriptError error;
    auto steps = parseScript(text, error);
    ASSERT_TRUE(steps) << error.line << ": " << error.reason;
    ASSERT_EQ(steps->size(), 4u);
    EXPECT_EQ((*steps)[0].command.verb, "start");
    ASSERT_EQ((*steps)[0].answers.size(), 1u);
    EXPECT_EQ((*steps)[0].answers[0].number, 2);
    EXPECT_EQ((*steps)[1].command.args, (std::vector<std::string>{"new", "Ville"}));
    EXPECT_EQ((*steps)[2].command.verb, "menu");
    EXPECT_EQ((*steps)[2].command.number, 5);
    ASSERT_EQ((*steps)[2].answers.size(), 2u);
    EXPECT_EQ((*steps)[2].answers[0].text, "@168 select 1047 \"Nord\"");
    EXPECT_EQ((*steps)[2].answers[1].number, 7);
    EXPECT_EQ((*steps)[3].command.args, (std::vector<std::string>{"done"}));
}

TEST(ScriptSteps, ErrorsNameTheLine) {
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"map new\nfly away\n", 2},
        {"menu\n", 1},
        {"menu 1 2\n", 1},
        {"map new\n\n\nexpect \"unterminated\n", 4},
        {"expect \"a\"\nexpect-box \"only caption\"\n", 2},
        {std::string("note \"a\0b\"\n", 11), 1},
    };
    for (const Case& c : cases) {
        ScriptError error;
        EXPECT_FALSE(parseScript(c.text, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.reason.empty());
    }
}

TEST(ScriptSteps, EmptyScriptHasNoStep) {
    ScriptError error;
    auto steps = parseScript("", error);
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->empty());
    // Blank lines made only of vertical tabs, form feeds or a carriage return count as empty, and
    // so does a comment, so none of them makes a step.
    steps = parseScript("# nothing\n\n   \n\v\v\n\f \r\n", error);
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->empty());
}
