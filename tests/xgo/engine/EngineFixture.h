// A fresh host session with one empty map per test, driven through xgo.h
// as the add-on drives it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "xgo.h"
#include "tests/support/ScopedSession.h"
#include "xgo_host.h"
#include "xgo_scopes.h"

// Compiles and runs a query whose options memorize what it finds; the
// objects of the memorized list (-2), in order.
inline std::vector<XGOOBJECT*> runMemorizingQuery(XGOMAP map, const std::string& text) {
    long code = -1, pos = -1;
    // code and pos start at -1 and are printed with any compile failure.
    XGOQUERY q = XgoCompileQuery(map, text.c_str(), &code, &pos);
    EXPECT_NE(q, nullptr) << text << " code " << code << " at " << pos;
    if (!q) return {};
    EXPECT_EQ(XgoRunQuery(map, q), 1);
    EXPECT_EQ(XgoFreeQuery(q), 1);
    std::vector<XGOOBJECT*> out;
    // List positions start at 1, and XgoGetListItem answers null past the end, which ends the
    // loop.
    for (long i = 1; XGOOBJECT* o = XgoGetListItem(map, XGO_LIST_MEMORIZED, i); ++i)
        out.push_back(o);
    return out;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own session and map. The optional lets TearDown destroy the session
        // before the fixture itself goes.
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { session.reset(); }

    // Creates subtype + character fields in one XgoCreateSchema call; answers
    // {type, subtype}.
    std::pair<short, short> makeSubtype(const wchar_t* type, const wchar_t* subtype, short kind,
                                        std::vector<const wchar_t*> fields = {},
                                        short fieldType = XGO_FIELD_CHARACTER) {
        // Every named field gets the same fieldType. A zero subtype number means the schema call
        // was refused.
        std::vector<std::pair<const wchar_t*, short>> typed;
        for (const wchar_t* f : fields)
            typed.emplace_back(f, fieldType);
        const auto numbers = testsupport::createSubtype(map, type, subtype, kind, typed);
        EXPECT_NE(numbers.second, 0);
        return numbers;
    }

    // Closed axis-aligned rectangle from its south-west corner.
    XGOOBJECT* rect(short t, short s, int x, int y, int w, int h) {
        // The four relative moves go east w, north h, west w and south h, back to the start. For
        // example, w 5 and h 5 from (10, 0) visit (15,0), (15,5), (10,5) and (10,0).
        const int32_t moves[] = {w, 0, 0, h, -w, 0, 0, -h};
        return XgoCreateObject(map, t, s, x, y, 4, moves);
    }
    XGOOBJECT* line(short t, short s, int x, int y, std::vector<int32_t> moves) {
        // moves holds x,y pairs, so the move count is half the vector's length; integer division
        // drops an odd trailing value.
        return XgoCreateObject(map, t, s, x, y, long(moves.size() / 2), moves.data());
    }

    std::wstring fieldText(XGOOBJECT* o, long field) {
        const xgo::RecordScope r(map, o);
        if (!r) return L"<no record>";
        // The first call, with no buffer, answers the length including the terminating null, as
        // the later resize to n - 1 shows.
        long n = XgoGetFieldText(map, r.get(), field, nullptr, 0);
        // At least one character is allocated, so data() points at a buffer even when n is zero or
        // negative.
        std::wstring text(std::size_t(n > 0 ? n : 1), L'\0');
        XgoGetFieldText(map, r.get(), field, text.data(), n);
        if (n <= 0) return L"<error>";
        text.resize(std::size_t(n - 1));
        return text;
    }
    bool setText(XGOOBJECT* o, long field, const wchar_t* text) {
        xgo::RecordScope r(map, o);
        if (!r) return false;
        const int ok = XgoSetFieldText(map, r.get(), field, text);
        // commit runs first, whether or not setting succeeded. Both must succeed for true.
        return r.commit() && ok == 1;
    }

    std::vector<XGOOBJECT*> items(long list) {
        std::vector<XGOOBJECT*> out;
        for (long i = 1; XGOOBJECT* o = XgoGetListItem(map, list, i); ++i)
            out.push_back(o);
        return out;
    }

    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
};
