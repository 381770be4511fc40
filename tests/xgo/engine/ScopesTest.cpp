// The guards of xgo_scopes.h close what they opened on every path, once.
#include <stdexcept>

#include "EngineFixture.h"
#include "xgo_scopes.h"

namespace {

TEST_F(EngineTest, ScopesCloseTheirBracketsOnEveryPath) {
    // Update brackets: closed on leaving, also through an exception; an end
    // without a begin answers 0, so nothing is left open.
    try {
        xgo::UpdateScope outer(map);
        xgo::UpdateScope inner(map);
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(XgoEndUpdate(map), 0);

    // Records: discarded unless committed, closed once.
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE, {L"Nom"});
    XGOOBJECT* o = rect(t, s, 0, 0, 10, 10);
    {
        xgo::RecordScope record(map, o);
        ASSERT_TRUE(record);
        ASSERT_TRUE(XgoSetFieldText(map, record.get(), 1, L"jamais écrit"));
    }
    EXPECT_EQ(fieldText(o, 1), L"");
    {
        xgo::RecordScope record(map, o);
        ASSERT_TRUE(XgoSetFieldText(map, record.get(), 1, L"Nord"));
        EXPECT_TRUE(record.commit());
        EXPECT_FALSE(record);
        EXPECT_FALSE(record.commit());  // already written and closed
    }
    EXPECT_EQ(fieldText(o, 1), L"Nord");
    EXPECT_FALSE(xgo::RecordScope(map, nullptr));

    // Lists: freed on leaving unless released to a new owner.
    long freed = 0, kept = 0;
    {
        xgo::ListScope a(map, XgoCreateList(map));
        xgo::ListScope b(map, XgoCreateList(map));
        ASSERT_TRUE(a && b);
        freed = a.get();
        kept = b.release();
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(XgoGetListCount(map, freed), -1);
    EXPECT_EQ(XgoGetListCount(map, kept), 0);
    EXPECT_NE(XgoFreeList(map, kept), 0);

    // Queries: freed on leaving (a second free of the same handle fails).
    XGOQUERY handle = nullptr;
    {
        long code = 0, position = 0;
        xgo::QueryScope query(XgoCompileQuery(
            map, "Select From \"T\", \"S\" Where (\"Nom\" = \"Nord\") Options (Memorize, NoMenu);", &code, &position));
        ASSERT_TRUE(query) << code << " at " << position;
        handle = query.get();
    }
    EXPECT_EQ(XgoFreeQuery(handle), 0);
}

}  // namespace
