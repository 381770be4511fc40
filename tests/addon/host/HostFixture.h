#pragma once
// Fixture for tests that need the host: a fresh host session with one empty
// map (decimetre, precision 0), the installed settings in a temporary
// registry, and a recording user interface.
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { session.reset(); }

    short typeNo() const { return GetAtlasTypeNumber(); }
    short subtypeNo(const std::wstring& atlas, const wchar_t* setting) const {
        return GetAtlasSubTypeNumber(atlas, setting);
    }

    // A square surface object of subtype `setting` of `atlas` with the given
    // fields (field settings -> texts).
    XGOOBJECT* createSquare(const std::wstring& atlas, const wchar_t* setting, int32_t x, int32_t y, int32_t side,
                            std::initializer_list<std::pair<const wchar_t*, std::wstring>> fields = {}) {
        const int32_t moves[] = {side, 0, 0, -side, -side, 0, 0, side};
        XGOOBJECT* o = XgoCreateObject(map, typeNo(), subtypeNo(atlas, setting), x, y, 4, moves);
        for (const auto& [fieldSetting, text] : fields)
            SetObjectField(map, o, fieldSetting, text);
        return o;
    }

    std::wstring field(XGOOBJECT* o, const wchar_t* setting) const {
        std::wstring text;
        GetObjectField(map, o, setting, text);
        return text;
    }

    long memorizedCount() const { return XgoGetListCount(map, XGO_LIST_MEMORIZED); }

    testsupport::ScopedRegistry reg{true};
    testsupport::RecordingUi ui;
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};
