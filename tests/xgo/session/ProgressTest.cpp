#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "xgo/session/ProgressText.h"

namespace {

TEST(ProgressText, FillsUpToTwoIntegerConversionsSafely) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Tuile %ld sur %ld", "Tuile 3 sur 10"},
        {"%d / %i", "3 / 10"},
        {"%ld %ld %ld", "3 10 %ld"},     // a third conversion has nothing to show
        {"%s %n %p %ld", "%s %n %p 3"},  // never handed to printf
        {"100%% fait, %ld", "100% fait, 3"},
        {"[%5ld|%-4ld]", "[    3|10  ]"},
        {"%05ld", "00003"},
        {"fin %", "fin %"},
        {"%l", "%l"},
        {"%lld %lu", "3 10"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xgo::formatProgressText(c.text, 3, 10), c.expected) << c.text;
    EXPECT_EQ(xgo::formatProgressText(std::wstring(L"Création %ld/%ld"), -1, 2), L"Création -1/2");
}

// Records what the progress display shows; stops after a number of steps.
struct ScriptedProgress : xgo::HostHooks {
    long stopAfter = -1;
    long steps = 0;
    std::vector<std::wstring> lines;
    void progressBegin(long total, const std::wstring& text, bool cancellable) override {
        lines.push_back(L"begin " + std::to_wstring(total) + L" " + text + (cancellable ? L" (stop)" : L""));
    }
    void progressStep(long, long, const std::wstring& text) override {
        ++steps;
        lines.push_back(L"step " + text);
    }
    void progressEnd() override { lines.push_back(L"end"); }
    bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
    void statusText(const std::wstring& text) override { lines.push_back(L"status " + text); }
};

using ProgressTest = SessionTest;

TEST_F(ProgressTest, StepAnswersZeroOnceAStopWasRequested) {
    ScriptedProgress ui;
    ui.stopAfter = 3;
    xgo::Services::setHooks(&ui);

    ASSERT_TRUE(XgoProgressBegin(map, 5, "Mise \xE0 jour %ld sur %ld", 1));
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 0);  // third step: the user stopped
    EXPECT_EQ(XgoProgressStep(map, 0), 0);  // polling keeps answering 0
    EXPECT_TRUE(XgoProgressEnd(map));
    EXPECT_EQ(ui.lines.front(), L"begin 5 Mise à jour 0 sur 5 (stop)");
    EXPECT_EQ(ui.lines[3], L"step Mise à jour 3 sur 5");
    EXPECT_EQ(ui.lines.back(), L"end");

    // A new run starts unstopped; a display without a stop button cannot be stopped.
    ui.steps = 0;
    ui.stopAfter = 1;
    ASSERT_TRUE(XgoProgressBegin(map, 0, "", 0));
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    XgoProgressEnd(map);

    // The host may also stop a run directly (stop button, script).
    ui.stopAfter = -1;
    XgoProgressBegin(map, 2, "x", 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    services().requestStop();
    EXPECT_EQ(XgoProgressStep(map, 1), 0);
    XgoProgressEnd(map);
    // Steps and ends without a display are harmless.
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_TRUE(XgoProgressEnd(map));
}

TEST_F(ProgressTest, StatusTextsAndMessagesReachTheHost) {
    ScriptedProgress ui;
    xgo::Services::setHooks(&ui);
    EXPECT_TRUE(XgoSetStatusText(map,
                                 "Cr\xE9"
                                 "ation de la tuile 1 sur 4"));
    EXPECT_TRUE(XgoShowMessage(map, "Termin\xE9"));
    EXPECT_EQ(ui.lines.back(), L"status Création de la tuile 1 sur 4");
    EXPECT_EQ(services().activity().messages.back(), L"Terminé");
    EXPECT_EQ(services().activity().statusTexts.size(), 1u);
}

}  // namespace

// A host's C hooks: texts in UTF-8, members left null show nothing.
TEST_F(ProgressTest, HostHooksOfTheCInterfaceMayLeaveMembersOut) {
    struct Seen {
        std::vector<std::string> lines;
        long stopAfter = 2;
        long steps = 0;
    } seen;
    XgoHostHooks hooks{};
    hooks.context = &seen;
    hooks.progressBegin = [](void* c, long total, const char* text, int cancellable) {
        static_cast<Seen*>(c)->lines.push_back("begin " + std::to_string(total) + " " + text +
                                               (cancellable ? " (stop)" : ""));
    };
    hooks.progressStep = [](void* c, long, long, const char*) { ++static_cast<Seen*>(c)->steps; };
    hooks.stopRequested = [](void* c) {
        auto* s = static_cast<Seen*>(c);
        return s->steps >= s->stopAfter ? 1 : 0;
    };
    hooks.statusText = [](void* c, const char* text) {
        static_cast<Seen*>(c)->lines.push_back("status " + std::string(text));
    };
    XgoHostSetHooks(&hooks);

    ASSERT_TRUE(XgoProgressBegin(map, 4, "Tuile %ld sur %ld \xE9", 1));
    EXPECT_EQ(XgoProgressStep(map, 1), 1);
    EXPECT_EQ(XgoProgressStep(map, 1), 0);  // stopped by the host
    EXPECT_TRUE(XgoProgressEnd(map));       // no progressEnd member: nothing shown
    EXPECT_TRUE(XgoSetStatusText(map, "Cr\xE9\x61tion"));
    EXPECT_TRUE(XgoShowMessage(map, "sans effet"));  // no showMessage member
    EXPECT_EQ(XgoRunHostCommand(60), 1);             // no tab chooser: none picked
    EXPECT_EQ(seen.lines,
              (std::vector<std::string>{"begin 4 Tuile 0 sur 4 \xC3\xA9 (stop)", "status Cr\xC3\xA9\x61tion"}));

    XgoHostSetHooks(nullptr);  // removed: nothing reaches the old context
    EXPECT_TRUE(XgoSetStatusText(map, "plus rien"));
    EXPECT_EQ(seen.lines.size(), 2u);
}
