#include <cstring>

#include "EngineFixture.h"

namespace {

SchemaRecord subtypeRec(const wchar_t* t, const wchar_t* s, short kind) {
    SchemaRecord r{};
    r.typeName = t;
    r.subtypeName = s;
    r.code = kind;
    return r;
}

SchemaRecord fieldRec(const wchar_t* t, const wchar_t* s, const wchar_t* f, short code) {
    // code already holds the field type, since subtypeRec stores its last argument there.
    SchemaRecord r = subtypeRec(t, s, code);
    r.fieldName = f;
    return r;
}

std::string subtypeName(XGOMAP map, short t, short s) {
    char buf[64];
    return XgoGetSubtypeName(map, t, s, buf, sizeof buf) >= 0 ? buf : "<none>";
}

}  // namespace

TEST_F(EngineTest, CreateSchemaFillsStatusesAndNumbers) {
    // A subtype made earlier with XgoCreateSubtype is found again by the batch,
    // as the atlas structure generation does.
    short first = XgoCreateSubtype(map, L"Atlas", L"P_Nord", XGO_KIND_POINT);
    ASSERT_EQ(first, 1);
    ASSERT_EQ(XgoCreateSubtypeLayer(map, L"Atlas", L"P_Nord", XGO_KIND_POINT), 1);

    SchemaRecord recs[] = {
        subtypeRec(L"Atlas", L"P_Nord", 1),           subtypeRec(L"Atlas", L"D_Nord", 4),
        fieldRec(L"Atlas", L"D_Nord", L"NumPage", 1), fieldRec(L"Atlas", L"D_Nord", L"Échelle", 2),
        fieldRec(L"Atlas", L"D_Nord", L"NumPage", 1),  // same again: kept
        fieldRec(L"Atlas", L"D_Nord", L"NumPage", 2),  // type clash
        fieldRec(L"Atlas", L"Absent", L"F", 1),        // no such subtype
        subtypeRec(L"Atlas", L"P_Nord", 4),            // kind clash
        fieldRec(L"Atlas", L"D_Nord", L"X", 3),        // reserved name
        fieldRec(L"Atlas", L"D_Nord", L"Bad", 7),      // unknown type code
    };
    for (auto& r : recs)
        r.status = 0;
    // The call answers 0 because some records were refused, yet the good ones are still applied.
    EXPECT_EQ(XgoCreateSchema(map, 10, recs), 0);

    // Packed members are read by value (+): never bind a reference to them.
    const int expectStatus[] = {0, 0, 0, 0, 0, 2, 2, 2, 2, 2};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(+recs[i].status, expectStatus[i]) << "record " << i;
    short atlas = XgoGetTypeNo(map, "Atlas");
    EXPECT_EQ(+recs[0].typeNo, atlas);
    // The batch finds P_Nord under the number XgoCreateSubtype gave it instead of making a new
    // subtype.
    EXPECT_EQ(+recs[0].subtypeNo, first);
    EXPECT_EQ(+recs[1].subtypeNo, 2);
    EXPECT_EQ(+recs[2].fieldNo, 1);
    EXPECT_EQ(+recs[3].fieldNo, 2);
    EXPECT_EQ(+recs[4].fieldNo, 1);

    // Lookups by narrow ANSI names, accents included.
    EXPECT_EQ(XgoGetSubtypeNo(map, "Atlas", "D_Nord"), 2);
    EXPECT_EQ(XgoGetFieldNo(map, atlas, 2,
                            "\xC9"
                            "chelle"),
              2);  // "Échelle" in Windows-1252
    EXPECT_EQ(XgoGetFieldType(map, atlas, 2, 2), XGO_FIELD_INTEGER);
    EXPECT_EQ(XgoGetFieldNo(map, atlas, 2, "X"), XGO_FIELD_X);
    EXPECT_EQ(XgoGetFieldNo(map, atlas, 2, "Nope"), 0);
    EXPECT_EQ(XgoGetSubtypeKind(map, atlas, 2), XGO_KIND_SURFACE);
    char buf[16];
    // 7 is the length of "Échelle" in single-byte characters, without the NUL.
    EXPECT_EQ(XgoGetFieldName(map, atlas, 2, 2, buf, sizeof buf), 7);
    EXPECT_STREQ(buf,
                 "\xC9"
                 "chelle");
}

TEST_F(EngineTest, CreateSchemaRefusesBadCalls) {
    SchemaRecord r = subtypeRec(L"T", L"S", 1);
    EXPECT_EQ(XgoCreateSchema(nullptr, 1, &r), 0);
    EXPECT_EQ(XgoCreateSchema(map, -1, &r), 0);
    EXPECT_EQ(XgoCreateSchema(map, 1, nullptr), 0);
    // Zero records with a null array has nothing to do and succeeds.
    EXPECT_EQ(XgoCreateSchema(map, 0, nullptr), 1);
    SchemaRecord noNames{};
    noNames.code = XGO_KIND_POINT;
    EXPECT_EQ(XgoCreateSchema(map, 1, &noNames), 0);
    EXPECT_EQ(+noNames.status, 2);
    // The refused record created no type.
    EXPECT_EQ(XgoGetFirstType(map), 0);
}

TEST_F(EngineTest, SchemaIteratesInCreationOrder) {
    makeSubtype(L"B", L"b1", XGO_KIND_LINE);
    makeSubtype(L"A", L"a2", XGO_KIND_SURFACE);
    makeSubtype(L"A", L"a1", XGO_KIND_POINT);
    std::vector<std::string> seen;
    for (short t = XgoGetFirstType(map); t; t = XgoGetNextType(map, t)) {
        char tn[16];
        XgoGetTypeName(map, t, tn, sizeof tn);
        for (short s = XgoGetFirstSubtype(map, t); s; s = XgoGetNextSubtype(map, t, s)) {
            seen.push_back(std::string(tn) + "/" + subtypeName(map, t, s));
        }
    }
    // Types and subtypes come back in the order they were made, not sorted by name.
    EXPECT_EQ(seen, (std::vector<std::string>{"B/b1", "A/a2", "A/a1"}));
}

TEST_F(EngineTest, DeleteSchemaRemovesSubtypesOrWholeTypeWithObjects) {
    auto [t, s1] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE);
    auto [t2, s2] = makeSubtype(L"Atlas", L"B", XGO_KIND_SURFACE);
    auto [other, so] = makeSubtype(L"Autre", L"X1", XGO_KIND_POINT);
    XGOOBJECT* a = rect(t, s1, 0, 0, 10, 10);
    XGOOBJECT* b = rect(t, s2, 0, 0, 10, 10);
    XGOOBJECT* keep = XgoCreateObject(map, other, so, 5, 5, 0, nullptr);
    XgoHostSelectObject(map, a, 1);

    static_assert(sizeof(SchemaDeletionRecord) == 8);
    // A record naming a missing subtype makes the whole call fail, changing nothing.
    SchemaDeletionRecord bad[] = {{t, s1, 0}, {t, 99, 0}};
    // Subtype 99 does not exist, so the call answers 0 and s1 keeps both its kind and its object.
    EXPECT_EQ(XgoDeleteSchema(map, 2, bad), 0);
    EXPECT_EQ(XgoGetSubtypeKind(map, t, s1), XGO_KIND_SURFACE);
    EXPECT_EQ(XgoGetObjectKind(map, a), XGO_KIND_SURFACE);

    SchemaDeletionRecord one[] = {{t, s1, 0}};
    EXPECT_EQ(XgoDeleteSchema(map, 1, one), 1);
    EXPECT_EQ(XgoGetSubtypeNo(map, "Atlas", "D"), 0);
    // Deleting a subtype also deletes its objects and drops them from the selection.
    EXPECT_EQ(XgoGetObjectKind(map, a), 0);  // tombstoned
    EXPECT_EQ(XgoGetSelectionCount(map), 0);
    EXPECT_EQ(XgoGetObjectKind(map, b), XGO_KIND_SURFACE);
    EXPECT_EQ(XgoGetFirstSubtype(map, t), s2);

    // The 8-byte record as raw bytes: type, subtype 0 = the whole type.
    unsigned char raw[8] = {};
    std::memcpy(raw, &t, 2);
    // Only the first two bytes hold t; the subtype number left at 0 deletes the whole type with
    // all its subtypes.
    EXPECT_EQ(XgoDeleteSchema(map, 1, reinterpret_cast<const SchemaDeletionRecord*>(raw)), 1);
    EXPECT_EQ(XgoGetTypeNo(map, "Atlas"), 0);
    EXPECT_EQ(XgoGetObjectKind(map, b), 0);
    EXPECT_EQ(XgoGetObjectKind(map, keep), XGO_KIND_POINT);
    // Only keep, of type Autre, remains.
    EXPECT_EQ(XgoHostGetObjectCount(map), 1);
    (void)t2;
}
