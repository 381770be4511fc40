// The batch host's view of progress runs, status texts and host messages.
#include "apps/xgorun/TranscriptHooks.h"
#include "platform/ui/UiBackend.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>

#include <gtest/gtest.h>

namespace {

class TranscriptHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(XgoSessionCreate());
        xgo::Services::current().setHooks(&hooks);
        map = XgoHostNewMap("test");
    }
    void TearDown() override {
        xgo::Services::current().setHooks(nullptr);
        XgoSessionDestroy();
    }

    // Steps a run of `total` until the host answers 0; the steps done.
    long Run(long total, bool cancellable) {
        XgoProgressBegin(map, total, "Tuile %ld sur %ld", cancellable ? 1 : 0);
        long done = 0;
        while (done < total) {
            ++done;
            if (!XgoProgressStep(map, 1)) break;
        }
        XgoProgressEnd(map);
        return done;
    }

    plat::ui::ScriptedUser user;
    plat::ui::ScopedBackend backend{user};
    xgorun::TranscriptHooks hooks{user};
    XGOMAP map = nullptr;
};

}  // namespace

TEST_F(TranscriptHooksTest, StopsTheNextCancellableRunAfterNSteps) {
    hooks.stopAfter = 3;
    EXPECT_EQ(Run(5, false), 5);  // not cancellable: never stopped, the request waits
    EXPECT_EQ(Run(10, true), 3);
    EXPECT_TRUE(user.transcriptContains(L"progress stop requested after 3 steps"));
    EXPECT_TRUE(user.transcriptContains(L"progress end after 3 steps"));
    EXPECT_FALSE(hooks.stopAfter.has_value());
    EXPECT_EQ(Run(10, true), 10);  // used once only
}

TEST_F(TranscriptHooksTest, StatusAndHostMessagesReachTheScript) {
    user.answerMessageBox(plat::ui::IDOK, L"Impression terminée");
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
