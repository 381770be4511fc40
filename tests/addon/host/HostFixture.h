#pragma once
// Fixture for tests that need the host: a fresh host session with one empty
// map (decimetre, precision 0), the installed settings in a temporary
// registry, and a recording user interface.
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "tests/addon/host/RecordingUi.h"
#include "tests/addon/host/TempRegistry.h"
#include "xgo/include/xgo_host.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(XgoSessionCreate(), 0);
        map = XgoHostNewMap("test");
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { XgoSessionDestroy(); }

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

    TempRegistry reg{true};
    RecordingUi ui;
    XGOMAP map = nullptr;
};
