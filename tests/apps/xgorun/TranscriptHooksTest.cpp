// The batch host's view of progress runs, status texts and host messages.
#include "apps/xgorun/TranscriptHooks.h"
#include "platform/ui/UiBackend.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/include/xgo.h"

#include <xgo_host.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Each test gets a session with no map, then the scripted user's hooks are put in place, and then
// a map named "test" is made through the host.
class TranscriptHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.emplace(testsupport::ScopedSession::NoMap{}).created());
        const XgoHostHooks hostHooks = hooks.hostHooks();
        XgoHostSetHooks(&hostHooks);
        map = XgoHostNewMap("test");
    }
    void TearDown() override {
        // Hooks are removed before the session is destroyed, the reverse of the order in SetUp.
        XgoHostSetHooks(nullptr);
        session.reset();
    }

    // Steps a run of `total` until the host answers 0; the steps done.
    long Run(long total, bool cancellable) {
        XgoProgressBegin(map, total, "Tuile %ld sur %ld", cancellable ? 1 : 0);
        // done is raised before each step call, so a stop answered on the third step returns 3.
        // The run is ended even when stopped early.
        long done = 0;
        while (done < total) {
            ++done;
            if (!XgoProgressStep(map, 1)) break;
        }
        XgoProgressEnd(map);
        return done;
    }

    // What the host did, as its activity lines tell.
    static std::vector<std::string> Activity() {
        std::vector<std::string> lines;
        // Activity lines are numbered from 1. The buffer starts empty, so a line that is not read
        // comes back as "".
        for (long i = 1; i <= XgoHostGetActivityCount(); ++i) {
            char line[128] = "";
            XgoHostGetActivityLine(i, line, sizeof line);
            lines.emplace_back(line);
        }
        return lines;
    }
    static long MapRedraws() {
        const auto lines = Activity();
        // Only lines exactly equal to "redraw map" count, and tests compare the count before and
        // after a command.
        return static_cast<long>(std::count(lines.begin(), lines.end(), "redraw map"));
    }

    testsupport::ScopedScriptedUser user;
    // hooks is built from user, so user must be declared above it, because members are built in
    // the order they are declared.
    xgorun::TranscriptHooks hooks{user};
    // The session is held in an optional so SetUp can create it under an assertion and TearDown
    // can destroy it after the hooks are gone.
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};

}  // namespace

TEST_F(TranscriptHooksTest, StopsTheNextCancellableRunAfterNSteps) {
    // The stop request waits for a cancellable run. The run of 5 is not cancellable and completes,
    // the run of 10 stops at step 3 and clears stopAfter, and a later run of 10 completes.
    hooks.stopAfter = 3;
    EXPECT_EQ(Run(5, false), 5);  // not cancellable: never stopped, the request waits
    EXPECT_EQ(Run(10, true), 3);
    EXPECT_TRUE(user.transcriptContains(L"progress stop requested after 3 steps"));
    EXPECT_TRUE(user.transcriptContains(L"progress end after 3 steps"));
    EXPECT_FALSE(hooks.stopAfter.has_value());
    EXPECT_EQ(Run(10, true), 10);  // used once only
}

TEST_F(TranscriptHooksTest, StatusAndHostMessagesReachTheScript) {
    // The answer is queued before the message is shown, and an empty failure() shows the box found
    // it.
    user.answerMessageBox(plat::ui::IDOK, L"Impression terminée");
    // The literals are split after \xE9 because a hex escape would otherwise swallow the following
    // hex digit 'a'. The Latin-1 é reaches the wide transcript as é.
    XgoSetStatusText(map,
                     "Cr\xE9"
                     "ation de la tuile 1 sur 6");
    XgoShowMessage(map,
                   "Impression termin\xE9"
                   "e");
    EXPECT_FALSE(user.failure().has_value());
    EXPECT_TRUE(user.transcriptContains(L"status \"Création de la tuile 1 sur 6\""));
    EXPECT_TRUE(user.transcriptContains(L"message box \"xgorun\""));
}

TEST_F(TranscriptHooksTest, PicksTheDisplayTabAndAnswersTheAppearanceEditor) {
    // Host command 60: the user picks a display tab, which is then applied.
    const short st = XgoCreateSubtype(map, L"T", L"Pages", XGO_KIND_SURFACE);
    const short type = XgoGetTypeNo(map, "T");
    const long tab = XgoCreateTab(map, "Page_Nord", 1);
    XgoStoreTab(map, tab);
    // The subtype starts hidden, so becoming visible after command 60 shows the chosen tab was
    // applied, followed by exactly one redraw.
    XgoSetSubtypeVisible(map, type, st, 0);
    hooks.tabToChoose = L"Page_Nord";
    const long redraws = MapRedraws();
    EXPECT_TRUE(XgoRunHostCommand(60));
    EXPECT_EQ(XgoGetSubtypeVisible(map, type, st), 1);
    EXPECT_EQ(MapRedraws(), redraws + 1);

    // Host command 50: the appearance editor; the map is redrawn when it changed something.
    hooks.appearanceEdited = true;
    EXPECT_TRUE(XgoRunHostCommand(50));
    EXPECT_EQ(MapRedraws(), redraws + 2);
    EXPECT_TRUE(user.transcriptContains(L"tabs) -> \"Page_Nord\""));
    EXPECT_TRUE(user.transcriptContains(L"host appearance editor -> changed"));
    auto commands = Activity();
    // Keeping only the "host command" lines checks that both commands were logged, in the order
    // they ran.
    std::erase_if(commands, [](const std::string& line) { return !line.starts_with("host command"); });
    EXPECT_EQ(commands, (std::vector<std::string>{"host command 60", "host command 50"}));

    // Without a scripted choice nothing is picked nor changed.
    hooks.tabToChoose.clear();
    hooks.appearanceEdited = false;
    EXPECT_TRUE(XgoRunHostCommand(60));
    EXPECT_TRUE(XgoRunHostCommand(50));
    EXPECT_EQ(MapRedraws(), redraws + 2);
    EXPECT_TRUE(user.transcriptContains(L"tabs) -> none"));
    EXPECT_TRUE(user.transcriptContains(L"host appearance editor -> unchanged"));
}
