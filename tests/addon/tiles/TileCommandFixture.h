#pragma once
// Fixture for the tile management commands run through their dialogs: a host session with one empty
// decimetre map, the installed settings in a temporary registry, a scripted
// user, and host hooks that can ask a progress run to stop.
#include "addon/atlas/AtlasList.h"
#include "addon/base/KvExcept.h"
#include "platform/clock/Clock.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/ScriptedUser.h"
#include "xgo/session/HostHooks.h"
#include "xgo/session/Services.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Stops a cancellable progress run once it has been polled `stopAfter` times;
// keeps the status texts.
struct StoppingHooks : xgo::HostHooks {
    long stopAfter = -1;
    long steps = 0;
    std::vector<std::wstring> statusTexts;
    void statusText(const std::wstring& text) override { statusTexts.push_back(text); }
    void progressBegin(long, const std::wstring&, bool) override { steps = 0; }
    void progressStep(long, long, const std::wstring&) override { ++steps; }
    bool stopRequested() override { return stopAfter >= 0 && steps >= stopAfter; }
};

// A scripted user that can look into (and act on) a modal dialog as soon as
// it is open, before the queued steps answer it.
struct ProbingUser : testsupport::ScopedScriptedUser {
    std::function<void(plat::ui::Dialog&)> probe;
    void runModal(plat::ui::Dialog& dialog) override {
        if (auto p = std::exchange(probe, nullptr)) p(dialog);
        ScriptedUser::runModal(dialog);
    }
};

class TileCommandFixture : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
        xgo::Services::setHooks(&hooks);
        SetAddOnTitle(L"Orvalis 4.x");
    }
    void TearDown() override {
        xgo::Services::setHooks(nullptr);
        ClearActiveAtlasRecord();
        SetAddOnTitle(L"Exception");
        session.reset();
    }

    // Objects of a subtype, in creation order (memorized query result).
    std::vector<XGOOBJECT*> objectsOf(const std::string& type, const std::string& subtype) const {
        const std::string text = "Select From \"" + type + "\", \"" + subtype + "\" Options (Memorize)";
        std::vector<XGOOBJECT*> out;
        long code = 0, position = 0;
        XGOQUERY query = XgoCompileQuery(map, text.c_str(), &code, &position);
        if (!query) return out;
        if (XgoRunQuery(map, query))
            for (long i = 1; i <= XgoGetListCount(map, XGO_LIST_MEMORIZED); ++i)
                out.push_back(XgoGetListItem(map, XGO_LIST_MEMORIZED, i));
        XgoFreeQuery(query);
        return out;
    }

    // Text of a field of an object, by field name.
    std::wstring fieldText(XGOOBJECT* object, const char* fieldName) const {
        const short type = XgoGetObjectTypeNo(map, object), subtype = XgoGetObjectSubtypeNo(map, object);
        const long field = XgoGetFieldNo(map, type, subtype, fieldName);
        XGORECORD record = XgoOpenObjectRecord(map, object);
        wchar_t buffer[256] = {};
        XgoGetFieldText(map, record, field, buffer, 256);
        XgoCloseObjectRecord(map, record);
        return buffer;
    }

    XGORECT box(XGOOBJECT* object) const {
        XGORECT r{};
        XgoGetObjectBox(map, object, &r.x1, &r.y1, &r.x2, &r.y2);
        return r;
    }

    std::vector<std::wstring> boxTexts() const { return user.boxTexts(); }

    testsupport::ScopedRegistry reg{true};
    plat::ScopedVirtualClock clock;
    ProbingUser user;
    StoppingHooks hooks;
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};
