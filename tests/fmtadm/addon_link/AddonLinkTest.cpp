// fmtadm and the add-on share nothing but the registry: a format and a scale
// added in fmtadm's editor window must be offered by the add-on at its next
// start-up. The editor runs in its own process (EditorDriver.cpp) on the
// same registry file, as the two programs do on a workstation.
#include "addon/atlas/AtlFormat.h"
#include "addon/shell/CarroyageApp.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/ui/scripted/ScriptedUser.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// "Jésus" is a French paper size; the accent checks the name survives the
// trip through the registry file between the two programs.
const std::wstring kNewName = L"Jésus";
constexpr int32_t kNewWidth = 560, kNewHeight = 760, kNewBand = 18;
constexpr uint32_t kNewScale = 7500;  // not among the installed scales

class AddonLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_registry.emplace(true);
        ASSERT_TRUE(m_registry->settingsInstalled());
    }

    void TearDown() override {
        EndSession();
        m_registry.reset();
    }

    // A host session that loads the add-on: events 4 then 61. The lists are
    // emptied first so what they hold afterwards comes from this start-up.
    void StartSession() {
        ASSERT_TRUE(m_session.emplace(testsupport::ScopedSession::NoMap{}).created());
        ResetAddOnState();
        SetFormatList({});
        SetScaleList({});
        m_user = std::make_unique<testsupport::ScopedScriptedUser>();
        m_clock = std::make_unique<plat::ScopedVirtualClock>();
        m_processes = std::make_unique<plat::ScopedRecordingProcessSink>();
        ASSERT_TRUE(xgo::Services::current().addOns().add(L"ORVALISV47", &GeoConceptAdd));
        xgo::Services::current().startAddOns();
    }

    void EndSession() {
        if (!m_session) return;
        ResetAddOnState();
        m_session.reset();
        m_processes.reset();
        m_clock.reset();
        m_user.reset();
        plat::Registry::resetCurrent();
    }

    // Runs fmtadm's editor on the registry file; its exit status.
    int RunEditor(const std::wstring& name, int32_t width, int32_t height, int32_t band, uint32_t scale) {
        const std::string nameUtf8 = plat::toUtf8(name);
        std::vector<std::string> args = {EDITOR_DRIVER_PATH,    registryFile().string(), nameUtf8,
                                         std::to_string(width), std::to_string(height),  std::to_string(band),
                                         std::to_string(scale)};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::filesystem::path registryFile() const { return m_registry->path(); }

private:
    std::optional<testsupport::ScopedRegistry> m_registry;
    std::optional<testsupport::ScopedSession> m_session;
    std::unique_ptr<testsupport::ScopedScriptedUser> m_user;
    std::unique_ptr<plat::ScopedVirtualClock> m_clock;
    std::unique_ptr<plat::ScopedRecordingProcessSink> m_processes;
};

bool Offers(const std::vector<AtlFormat>& formats, const std::wstring& name) {
    return std::any_of(formats.begin(), formats.end(), [&](const AtlFormat& f) { return f.m_name == name; });
}

bool Offers(const std::vector<AtlScale>& scales, uint32_t denominator) {
    return std::any_of(scales.begin(), scales.end(), [&](const AtlScale& s) { return s.m_denominator == denominator; });
}

}  // namespace

TEST_F(AddonLinkTest, EntriesAddedInTheEditorAreOfferedAtTheNextStartUp) {
    StartSession();
    const std::vector<AtlFormat> formatsBefore = GetFormatList();
    const std::vector<AtlScale> scalesBefore = GetScaleList();
    ASSERT_FALSE(formatsBefore.empty()) << "first-run settings installed";
    ASSERT_FALSE(scalesBefore.empty());
    ASSERT_FALSE(Offers(formatsBefore, kNewName));
    ASSERT_FALSE(Offers(scalesBefore, kNewScale));

    ASSERT_EQ(RunEditor(kNewName, kNewWidth, kNewHeight, kNewBand, kNewScale), 0);

    // The running add-on read its lists once, when the host became ready.
    EXPECT_FALSE(Offers(GetFormatList(), kNewName));
    EXPECT_FALSE(Offers(GetScaleList(), kNewScale));
    EndSession();

    StartSession();
    const std::vector<AtlFormat> formats = GetFormatList();
    ASSERT_EQ(formats.size(), formatsBefore.size() + 1);
    for (size_t i = 0; i < formatsBefore.size(); ++i)
        EXPECT_EQ(formats[i].m_name, formatsBefore[i].m_name) << "entry " << i;
    const AtlFormat& added = formats.back();
    EXPECT_EQ(added.m_name, kNewName);
    EXPECT_EQ(added.m_width, kNewWidth);
    EXPECT_EQ(added.m_height, kNewHeight);
    EXPECT_EQ(added.m_bandThickness, kNewBand);

    const std::vector<AtlScale> scales = GetScaleList();
    ASSERT_EQ(scales.size(), scalesBefore.size() + 1);
    EXPECT_EQ(scales.back().m_denominator, kNewScale);
    EXPECT_EQ(scales.back().m_name, L"1/7500");
}
