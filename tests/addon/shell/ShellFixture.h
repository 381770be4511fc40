#pragma once
// A freshly loaded add-on in a host session: temporary registry with the
// installed settings, a scripted user, an empty map, virtual time and a
// recording process sink.
#include "addon/shell/CarroyageApp.h"
#include "addon/shell/KvExcept.h"
#include "platform/clock/Clock.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "platform/ui/scripted/ScriptedUser.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("atlas-shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_dir);
        ::setenv("ATLAS_REGISTRY", (m_dir / "registry.reg").c_str(), 1);
        ::unsetenv("ATLAS_REGISTRY_MACHINE");
        plat::Registry::resetCurrent();
        ASSERT_TRUE(plat::installFirstRunSettings());
        ASSERT_TRUE(XgoSessionCreate());
        ResetAddOnState();
        user = std::make_unique<plat::ui::ScriptedUser>();
        backend = std::make_unique<plat::ui::ScopedBackend>(*user);
        clock = std::make_unique<plat::ScopedVirtualClock>();
        processes = std::make_unique<plat::ScopedRecordingProcessSink>();
        ASSERT_TRUE(xgo::Services::current().addOns().add(L"ORVALISV47", &GeoConceptAdd));
        map = XgoHostNewMap("test");
        ASSERT_NE(map, nullptr);
    }

    void TearDown() override {
        ResetAddOnState();
        XgoSessionDestroy();
        processes.reset();
        clock.reset();
        backend.reset();
        user.reset();
        plat::Registry::resetCurrent();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    static long Event(long event, long param = 0) { return GeoConceptAdd(event, param); }

    // Load and host-ready events, as the host sends them at start-up.
    static void StartAddOn() { xgo::Services::current().startAddOns(); }
    static xgo::Services& Host() { return xgo::Services::current(); }

    static void SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
        plat::Registry::current().set(key, name, plat::RegValue::str(text));
    }

    std::filesystem::path TempPath(const std::string& name) const { return m_dir / name; }

    std::unique_ptr<plat::ui::ScriptedUser> user;
    std::unique_ptr<plat::ui::ScopedBackend> backend;
    std::unique_ptr<plat::ScopedVirtualClock> clock;
    std::unique_ptr<plat::ScopedRecordingProcessSink> processes;
    XGOMAP map = nullptr;

private:
    std::filesystem::path m_dir;
};
