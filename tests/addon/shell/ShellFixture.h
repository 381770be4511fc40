#pragma once
// A freshly loaded add-on in a host session: temporary registry with the
// installed settings, a scripted user, an empty map, virtual time and a
// recording process sink.
#include "addon/base/KvExcept.h"
#include "addon/shell/CarroyageApp.h"
#include "platform/clock/Clock.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        registry.emplace(true);
        ASSERT_TRUE(registry->settingsInstalled());
        ASSERT_TRUE(session.emplace(testsupport::ScopedSession::NoMap{}).created());
        ResetAddOnState();
        user = std::make_unique<testsupport::ScopedScriptedUser>();
        clock = std::make_unique<plat::ScopedVirtualClock>();
        processes = std::make_unique<plat::ScopedRecordingProcessSink>();
        ASSERT_TRUE(xgo::Services::current().addOns().add(L"ORVALISV47", &GeoConceptAdd));
        map = XgoHostNewMap("test");
        ASSERT_NE(map, nullptr);
    }

    void TearDown() override {
        ResetAddOnState();
        session.reset();
        processes.reset();
        clock.reset();
        user.reset();
        registry.reset();
    }

    static long Event(long event, long param = 0) { return GeoConceptAdd(event, param); }

    // Load and host-ready events, as the host sends them at start-up.
    static void StartAddOn() { xgo::Services::current().startAddOns(); }
    static xgo::Services& Host() { return xgo::Services::current(); }

    static void SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
        plat::Registry::current().set(key, name, plat::RegValue::str(text));
    }

    // A file in the test's private folder (beside its registry).
    std::filesystem::path TempPath(const std::string& name) const { return registry->folder() / name; }

    std::unique_ptr<testsupport::ScopedScriptedUser> user;
    std::unique_ptr<plat::ScopedVirtualClock> clock;
    std::unique_ptr<plat::ScopedRecordingProcessSink> processes;
    XGOMAP map = nullptr;

private:
    std::optional<testsupport::ScopedRegistry> registry;
    std::optional<testsupport::ScopedSession> session;
};
