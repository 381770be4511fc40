#pragma once
// A fresh host session with one empty map per test.

#include <gtest/gtest.h>

#include <optional>

#include "xgo.h"
#include "tests/support/ScopedSession.h"
#include "xgo/session/Services.h"
#include "xgo_host.h"

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        xgo::Services::setHooks(nullptr);
        session.reset();
    }
    xgo::Services& services() { return xgo::Services::current(); }

    // A subtype of the given kind in type "T" (created on demand).
    short subtype(const wchar_t* name, short kind = XGO_KIND_SURFACE) {
        return XgoCreateSubtype(map, L"T", name, kind);
    }
    short typeT() { return XgoGetTypeNo(map, "T"); }

    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};
