/*
 * Checks the engine's query language. It runs field equality lookups on text, integer and
 * identifier fields. It checks that the index built by a first lookup follows later text changes,
 * deletions and new objects. It also checks that compile errors report a code, a position inside
 * the text and a message. The find helper wraps a where clause in a memorizing query on subtype
 * Atlas/D and returns the objects found, in the order the query yields them.
 */
#include "EngineFixture.h"

namespace {

std::vector<XGOOBJECT*> find(XGOMAP map, const std::string& where) {
    return runMemorizingQuery(map, "Select From \"Atlas\", \"D\" Where (" + where + ") Options (Memorize, NoMenu);");
}

}  // namespace

TEST_F(EngineTest, FieldEqualityFollowsUpdatesAndDeletions) {
    auto [t, s] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE, {L"NumPage"});
    // Called again on the same subtype, createSubtype adds the integer field Rang as field 2 and
    // must answer the same subtype number.
    ASSERT_EQ(testsupport::createSubtype(map, L"Atlas", L"D", XGO_KIND_SURFACE, {{L"Rang", XGO_FIELD_INTEGER}}).second,
              s);
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < 50; ++i) {
        o.push_back(rect(t, s, i * 10, 0, 10, 10));
        // Objects i and i + 10 share NumPage i % 10, so "3" matches o[3], o[13], o[23], o[33] and
        // o[43].
        setText(o.back(), 1, std::to_wstring(i % 10).c_str());
        setText(o.back(), 2, std::to_wstring(i).c_str());
    }
    EXPECT_EQ(find(map, "\"NumPage\" = \"3\""), (std::vector<XGOOBJECT*>{o[3], o[13], o[23], o[33], o[43]}));
    // The index built by that lookup must follow later changes.
    setText(o[13], 1, L"Église");
    XgoDeleteObject(map, o[23]);
    XGOOBJECT* fresh = rect(t, s, 0, 50, 10, 10);
    setText(fresh, 1, L"3");
    // o[13] left by rename and o[23] by deletion; fresh, made last, follows the older matches.
    EXPECT_EQ(find(map, "\"NumPage\" = \"3\""), (std::vector<XGOOBJECT*>{o[3], o[33], o[43], fresh}));
    // The query text is narrow, so "Église" is written with the single byte \xC9.
    EXPECT_EQ(find(map, "\"NumPage\" = \"\xC9glise\""), (std::vector<XGOOBJECT*>{o[13]}));
    EXPECT_EQ(find(map, "\"Rang\" = 42"), (std::vector<XGOOBJECT*>{o[42]}));
    // Rang is an integer field, so 42.5 equals no stored value.
    EXPECT_EQ(find(map, "\"Rang\" = 42.5"), (std::vector<XGOOBJECT*>{}));
    // Every object so far has NumPage set, so the empty value finds nothing until blank is made.
    EXPECT_EQ(find(map, "\"NumPage\" = \"\""), (std::vector<XGOOBJECT*>{}));
    // Empty values are found too (an object whose field was never written).
    XGOOBJECT* blank = rect(t, s, 0, 70, 10, 10);
    EXPECT_EQ(find(map, "\"NumPage\" = \"\""), (std::vector<XGOOBJECT*>{blank}));

    double id = 0;
    XGORECORD r = XgoOpenObjectRecord(map, o[7]);
    XgoGetFieldNumber(map, r, XGO_FIELD_IDENTIFIER, &id);
    XgoCloseObjectRecord(map, r);
    // The identifier is read through the object's record as a double and written into the query as
    // a whole number.
    EXPECT_EQ(find(map, "Identifier = " + std::to_string(long(id))), (std::vector<XGOOBJECT*>{o[7]}));
    // A value holding quotes stays a value.
    setText(o[8], 1, L"a\"b");
    EXPECT_EQ(find(map, "\"NumPage\" = \"a\\\"b\""), (std::vector<XGOOBJECT*>{o[8]}));
}

// Thousands of distinct values, most of them removed again in an order that
// leaves holes all over the index: every value left is still found, and only
// where it is.
TEST_F(EngineTest, FieldEqualitySurvivesManyDistinctValuesComingAndGoing) {
    auto [t, s] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE, {L"NumPage"});
    constexpr int kCount = 3000;
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < kCount; ++i) {
        o.push_back(rect(t, s, i * 10, 0, 10, 10));
        setText(o.back(), 1, std::to_wstring(i).c_str());
    }
    EXPECT_EQ(find(map, "\"NumPage\" = \"17\""), (std::vector<XGOOBJECT*>{o[17]}));  // builds the index
    for (int i = 0; i < kCount; ++i) {
        if (i % 3 == 0) XgoDeleteObject(map, o[i]);
        if (i % 3 == 1) setText(o[i], 1, (L"x" + std::to_wstring(i)).c_str());
    }
    int wrong = 0;
    for (int i = 0; i < kCount; ++i) {
        // Deleted objects (i % 3 == 0) must match neither value, renamed ones (i % 3 == 1) only
        // their "x" value, and kept ones (i % 3 == 2) only their number.
        const std::vector<XGOOBJECT*> kept = i % 3 == 2 ? std::vector<XGOOBJECT*>{o[i]} : std::vector<XGOOBJECT*>{};
        const std::vector<XGOOBJECT*> renamed = i % 3 == 1 ? std::vector<XGOOBJECT*>{o[i]} : std::vector<XGOOBJECT*>{};
        if (find(map, "\"NumPage\" = \"" + std::to_string(i) + "\"") != kept) ++wrong;
        if (find(map, "\"NumPage\" = \"x" + std::to_string(i) + "\"") != renamed) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(EngineTest, CompileErrorsCarryCodePositionAndText) {
    makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE, {L"NumPage"});
    struct Case {
        const char* text;
        bool typeError;
    } cases[] = {
        {"Select From \"Inconnu\", \"D\";", true},
        {"Select From \"Atlas\", \"D\" Where (\"NumPage\" = \"1\"", false},
        {"Selec From", false},
    };
    for (const Case& c : cases) {
        long code = 0, pos = -1;
        EXPECT_EQ(XgoCompileQuery(map, c.text, &code, &pos), nullptr) << c.text;
        EXPECT_NE(code, 0) << c.text;
        EXPECT_GE(pos, 0);
        EXPECT_LE(pos, long(std::string(c.text).size()));
        // A null buffer asks for the size with the NUL included, so n > 1 means a non-empty
        // message; the later resize drops that NUL.
        long n = XgoGetQueryError(code, pos, nullptr, 0);
        ASSERT_GT(n, 1) << c.text;
        std::string msg(std::size_t(n), '\0');
        EXPECT_EQ(XgoGetQueryError(code, pos, msg.data(), n), n);
        msg.resize(std::size_t(n - 1));
        if (c.typeError) {
            EXPECT_NE(msg.find("Inconnu"), std::string::npos) << msg;
            // "Select From " is 12 characters long, so the error position points at the unknown
            // type name.
            EXPECT_EQ(pos, 12);
        }
    }
    EXPECT_EQ(XgoGetQueryError(0, 0, nullptr, 0), 0);
    long code = 0;
    // Without a map, compilation fails but still sets an error code; a null query, whether run or
    // freed, answers 0.
    EXPECT_EQ(XgoCompileQuery(nullptr, "Select From \"Atlas\", \"D\";", &code, nullptr), nullptr);
    EXPECT_NE(code, 0);
    EXPECT_EQ(XgoRunQuery(map, nullptr), 0);
    EXPECT_EQ(XgoFreeQuery(nullptr), 0);
}
