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

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        map = session.emplace().map();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { session.reset(); }

    // Creates subtype + character fields in one XgoCreateSchema call; answers
    // {type, subtype}.
    std::pair<short, short> makeSubtype(const wchar_t* type, const wchar_t* subtype, short kind,
                                        std::vector<const wchar_t*> fields = {},
                                        short fieldType = XGO_FIELD_CHARACTER) {
        std::vector<SchemaRecord> recs(fields.size() + 1);
        recs[0].typeName = type;
        recs[0].subtypeName = subtype;
        recs[0].code = kind;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            recs[i + 1].typeName = type;
            recs[i + 1].subtypeName = subtype;
            recs[i + 1].fieldName = fields[i];
            recs[i + 1].code = fieldType;
        }
        EXPECT_EQ(XgoCreateSchema(map, long(recs.size()), recs.data()), 1);
        return {recs[0].typeNo, recs[0].subtypeNo};
    }

    // Closed axis-aligned rectangle from its south-west corner.
    XGOOBJECT* rect(short t, short s, int x, int y, int w, int h) {
        const int32_t moves[] = {w, 0, 0, h, -w, 0, 0, -h};
        return XgoCreateObject(map, t, s, x, y, 4, moves);
    }
    XGOOBJECT* line(short t, short s, int x, int y, std::vector<int32_t> moves) {
        return XgoCreateObject(map, t, s, x, y, long(moves.size() / 2), moves.data());
    }

    std::wstring fieldText(XGOOBJECT* o, long field) {
        XGORECORD r = XgoOpenObjectRecord(map, o);
        if (!r) return L"<no record>";
        long n = XgoGetFieldText(map, r, field, nullptr, 0);
        std::wstring text(std::size_t(n > 0 ? n : 1), L'\0');
        XgoGetFieldText(map, r, field, text.data(), n);
        XgoCloseObjectRecord(map, r);
        if (n <= 0) return L"<error>";
        text.resize(std::size_t(n - 1));
        return text;
    }
    bool setText(XGOOBJECT* o, long field, const wchar_t* text) {
        XGORECORD r = XgoOpenObjectRecord(map, o);
        if (!r) return false;
        int ok = XgoSetFieldText(map, r, field, text);
        return XgoCommitObjectRecord(map, r) == 1 && ok == 1;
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
