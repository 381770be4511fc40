// Chunked object storage: field columns past a chunk boundary, fields added
// to a subtype that already holds objects, and columns moved as they grow.
#include <string>
#include <utility>

#include "EngineFixture.h"
#include "xgo/engine/ChunkedStorage.h"
#include "xgo/engine/CompactText.h"

TEST(ChunkedVectorTest, MovedFromVectorIsEmptyAndReusable) {
    using Column = xgo::ChunkedVector<std::string, 2>;  // chunks of 4
    Column a(6);
    a[5] = "last";
    Column b(std::move(a));
    EXPECT_EQ(b.size(), 6u);
    EXPECT_EQ(b[5], "last");
    EXPECT_EQ(a.size(), 0u);  // the moved-from state is the point
    a.emplace_back() = "again";
    EXPECT_EQ(a[0], "again");

    Column c;
    c = std::move(b);
    EXPECT_EQ(c.size(), 6u);
    EXPECT_EQ(c[5], "last");
    EXPECT_TRUE(b.empty());
}

// Values live in place up to 15 bytes and on the heap beyond: every way of
// filling, copying, moving and overwriting one must keep the text whole
// (the sanitizer build catches a double free or a leak of the heap form).
TEST(CompactTextTest, TextsOfEveryLengthSurviveCopiesMovesAndOverwrites) {
    const std::string texts[] = {"",
                                 "A",
                                 std::string(14, 'b'),
                                 std::string(15, 'c'),
                                 std::string(16, 'd'),
                                 "Création de la tuile 1 sur 1000",
                                 std::string(1000, 'e')};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            SCOPED_TRACE(a.size() * 10000 + b.size());
            xgo::CompactText t(a);
            EXPECT_EQ(t.view(), a);
            EXPECT_EQ(std::string_view(t.c_str()), a);
            xgo::CompactText copy(t);
            t = b;
            EXPECT_EQ(t.view(), b);
            EXPECT_EQ(copy.view(), a);
            xgo::CompactText moved(std::move(copy));
            EXPECT_EQ(moved.view(), a);
            EXPECT_TRUE(copy.empty());
            copy = std::move(t);
            EXPECT_EQ(copy.view(), b);
            EXPECT_TRUE(t.empty());
            // A part of itself, then the same text.
            copy.assign(copy.view().substr(copy.size() / 2));
            EXPECT_EQ(copy.view(), std::string_view(b).substr(b.size() / 2));
            const xgo::CompactText& same = moved;
            moved = same;
            EXPECT_EQ(moved.view(), a);
            moved.clear();
            EXPECT_TRUE(moved.empty());
            EXPECT_STREQ(moved.c_str(), "");
        }
    }
}

TEST_F(EngineTest, FieldColumnsHoldAcrossChunksAndLateFields) {
    auto [t, s] = makeSubtype(L"Repères", L"Bornes", XGO_KIND_POINT, {L"A"});
    // One more object than a chunk holds, and a little more.
    const int count = (1 << 16) + 3;
    XGOOBJECT* first = nullptr;
    XGOOBJECT* last = nullptr;
    for (int i = 0; i < count; ++i) {
        last = XgoCreatePointObject(map, t, s, i, -i, nullptr);
        ASSERT_NE(last, nullptr) << i;
        if (i == 0) first = last;
    }
    ASSERT_TRUE(setText(first, 1, L"premier"));
    ASSERT_TRUE(setText(last, 1, L"dernier"));

    // Fields added one at a time once the rows exist: each new column spans
    // both chunks, and the older columns move as the column table grows.
    const wchar_t* late[] = {L"B", L"C", L"D", L"E", L"F"};
    for (const wchar_t* name : late) {
        SchemaRecord r{};
        r.typeName = L"Repères";
        r.subtypeName = L"Bornes";
        r.fieldName = name;
        r.code = XGO_FIELD_CHARACTER;
        ASSERT_EQ(XgoCreateSchema(map, 1, &r), 1);
        ASSERT_TRUE(setText(last, r.fieldNo, name));
    }
    EXPECT_EQ(fieldText(first, 1), L"premier");
    EXPECT_EQ(fieldText(last, 1), L"dernier");
    EXPECT_EQ(fieldText(first, 2), L"");
    for (long f = 2; f <= 6; ++f)
        EXPECT_EQ(fieldText(last, f), late[f - 2]);

    // A point created with a record fills the new row of every column.
    XGORECORD rec = XgoNewObjectRecord(map, t, s);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(XgoSetFieldText(map, rec, 6, L"neuf"), 1);
    XGOOBJECT* p = XgoCreatePointObject(map, t, s, 7, 7, rec);
    ASSERT_NE(p, nullptr);
    XgoCloseObjectRecord(map, rec);
    EXPECT_EQ(fieldText(p, 6), L"neuf");
    EXPECT_EQ(fieldText(p, 1), L"");
}
