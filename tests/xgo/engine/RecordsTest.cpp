/*
 * Checks reading and writing object fields through records. Text round-trips with accents and
 * respects short buffers, and values are converted by field type. It also covers system fields,
 * records made before their object, commits that write only changed fields, and the one-walk
 * reading of a whole subtype. A record is opened on an object, or made new for a subtype, then
 * changed with the set calls. It is then either committed, which writes and closes it, or closed;
 * a second close or commit on it answers 0.
 */
#include "EngineFixture.h"

TEST_F(EngineTest, FieldTextRoundTripKeepsAccents) {
    auto [t, s] = makeSubtype(L"Voirie", L"Rues", XGO_KIND_LINE, {L"Nom"});
    XGOOBJECT* o = line(t, s, 0, 0, {10, 0});
    const wchar_t* name = L"Rue de l'Église — cœur « à » ça €";
    ASSERT_TRUE(setText(o, 1, name));

    XGORECORD r = XgoOpenObjectRecord(map, o);
    ASSERT_NE(r, nullptr);
    // A null buffer asks for the size needed, NUL included.
    long n = XgoGetFieldText(map, r, 1, nullptr, 0);
    EXPECT_EQ(n, long(wcslen(name)) + 1);  // buffer size, NUL included
    std::wstring buf(std::size_t(n), L'#');
    EXPECT_EQ(XgoGetFieldText(map, r, 1, buf.data(), n), n);
    EXPECT_EQ(std::wstring(buf.c_str()), name);
    // A short buffer is never overrun and stays terminated.
    wchar_t small[4] = {L'#', L'#', L'#', L'#'};
    // With room for 3 characters the call writes two and a NUL, leaving small[3] untouched.
    XgoGetFieldText(map, r, 1, small, 3);
    EXPECT_EQ(std::wstring(small), L"Ru");
    EXPECT_EQ(small[3], L'#');
    EXPECT_EQ(XgoCloseObjectRecord(map, r), 1);
    EXPECT_EQ(XgoCloseObjectRecord(map, r), 0);  // already closed

    // An empty value answers a size of 1.
    auto [t2, s2] = makeSubtype(L"Voirie", L"Vide", XGO_KIND_POINT, {L"Nom"});
    XGOOBJECT* p = XgoCreateObject(map, t2, s2, 0, 0, 0, nullptr);
    // p's field was never written, yet fieldText reads it as empty.
    EXPECT_EQ(fieldText(p, 1), L"");
}

TEST_F(EngineTest, FieldValuesFollowTheirType) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_POINT, {});
    SchemaRecord f[] = {{}, {}, {}};
    const wchar_t* names[] = {L"Entier", L"Reel", L"Texte"};
    // Field 1 is the integer field, 2 keeps fractions and 3 is text, as the cases below show.
    short codes[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        f[i].typeName = L"T";
        f[i].subtypeName = L"S";
        f[i].fieldName = names[i];
        f[i].code = codes[i];
    }
    ASSERT_EQ(XgoCreateSchema(map, 3, f), 1);
    XGOOBJECT* o = XgoCreateObject(map, t, s, 0, 0, 0, nullptr);

    struct Case {
        long field;
        const wchar_t* in;
        const wchar_t* text;
    } cases[] = {
        {1, L"12.9", L"12"},  {1, L"-7x", L"-7"},   {1, L"abc", L"0"}, {1, L"", L""},
        {2, L"3.50", L"3.5"}, {2, L"1e3", L"1000"}, {2, L"x", L"0"},   {3, L"0012", L"0012"},
    };
    // The integer field keeps a leading whole number ("12.9" gives 12, "-7x" gives -7) and stores
    // 0 when there is none, while empty input stays empty. The real field drops trailing zeros and
    // expands "1e3". The text field keeps "0012" as written.
    for (const Case& c : cases) {
        ASSERT_TRUE(setText(o, c.field, c.in));
        EXPECT_EQ(fieldText(o, c.field), c.text) << "field " << c.field << " from " << c.in;
    }

    XGORECORD r = XgoOpenObjectRecord(map, o);
    // -12.9 into the integer field is stored as -12, cut toward zero, and 42 is accepted by the
    // text field.
    EXPECT_EQ(XgoSetFieldNumber(map, r, 1, -12.9), 1);
    EXPECT_EQ(XgoSetFieldNumber(map, r, 2, 0.25), 1);
    EXPECT_EQ(XgoSetFieldNumber(map, r, 3, 42), 1);
    double v = 0;
    EXPECT_EQ(XgoGetFieldNumber(map, r, 1, &v), 1);
    EXPECT_EQ(v, -12);
    EXPECT_EQ(XgoGetFieldNumber(map, r, 2, &v), 1);
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(XgoSetFieldText(map, r, 3, L"pas un nombre"), 1);
    v = 99;
    // A text that is not a number makes the read fail and leaves v at 99.
    EXPECT_EQ(XgoGetFieldNumber(map, r, 3, &v), 0);
    EXPECT_EQ(v, 99);
    EXPECT_EQ(XgoSetFieldText(map, r, 9, L"x"), 0);            // unknown field
    EXPECT_EQ(XgoSetFieldText(map, r, XGO_FIELD_X, L"1"), 0);  // read-only
    // The commit writes the record into the object, so fieldText now sees the values set above.
    EXPECT_EQ(XgoCommitObjectRecord(map, r), 1);
    EXPECT_EQ(fieldText(o, 1), L"-12");
    EXPECT_EQ(fieldText(o, 3), L"pas un nombre");
}

TEST_F(EngineTest, SystemFieldsGiveStartPointAndIdentifier) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE, {L"Nom"});
    // At precision 2 stored coordinates are hundredths, so the start point (12345, -678) reads
    // back as X 123.45 and Y -6.78.
    ASSERT_EQ(XgoHostSetMapPrecision(map, 2), 1);
    XGOOBJECT* a = rect(t, s, 12345, -678, 100, 100);
    XGOOBJECT* b = rect(t, s, 0, 0, 1, 1);
    XGORECORD r = XgoOpenObjectRecord(map, a);
    double x = 0, y = 0, id = 0, idb = 0;
    EXPECT_EQ(XgoGetFieldNumber(map, r, XgoGetFieldNo(map, t, s, "X"), &x), 1);
    EXPECT_EQ(XgoGetFieldNumber(map, r, XgoGetFieldNo(map, t, s, "Y"), &y), 1);
    EXPECT_EQ(XgoGetFieldNumber(map, r, XGO_FIELD_IDENTIFIER, &id), 1);
    XgoCloseObjectRecord(map, r);
    EXPECT_DOUBLE_EQ(x, 123.45);
    EXPECT_DOUBLE_EQ(y, -6.78);
    r = XgoOpenObjectRecord(map, b);
    XgoGetFieldNumber(map, r, XGO_FIELD_IDENTIFIER, &idb);
    XgoCloseObjectRecord(map, r);
    // Identifiers are positive, differ between objects, and read as text in the same whole-number
    // form.
    EXPECT_GT(id, 0);
    EXPECT_NE(id, idb);
    EXPECT_EQ(fieldText(a, XGO_FIELD_IDENTIFIER), std::to_wstring(long(id)));
}

TEST_F(EngineTest, NewRecordCreatesPointObjectCarryingIt) {
    auto [t, s] = makeSubtype(L"Atlas", L"P", XGO_KIND_POINT, {L"NomAtlas", L"Echelle"});
    // The record exists before any object; XgoCreatePointObject takes its values, and the record
    // must still be closed afterwards.
    XGORECORD r = XgoNewObjectRecord(map, t, s);
    ASSERT_NE(r, nullptr);
    XgoSetFieldText(map, r, 1, L"Nord");
    XgoSetFieldNumber(map, r, 2, 25000);
    XGOOBJECT* p = XgoCreatePointObject(map, t, s, 100, 200, r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(XgoCloseObjectRecord(map, r), 1);
    EXPECT_EQ(fieldText(p, 1), L"Nord");
    EXPECT_EQ(fieldText(p, 2), L"25000");
    EXPECT_EQ(XgoGetObjectKind(map, p), XGO_KIND_POINT);
    int32_t x1, y1, x2, y2;
    ASSERT_EQ(XgoGetObjectBox(map, p, &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{100, 200, 100, 200}));

    // A record of another subtype is refused.
    auto [t2, s2] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE);
    XGORECORD other = XgoNewObjectRecord(map, t2, s2);
    // other was made for Atlas/D, not Atlas/P, so it is refused.
    EXPECT_EQ(XgoCreatePointObject(map, t, s, 0, 0, other), nullptr);
    XgoCloseObjectRecord(map, other);
}

TEST_F(EngineTest, CommitWritesOnlyTheFieldsItChanged) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_POINT, {L"A", L"B"});
    XGOOBJECT* o = XgoCreateObject(map, t, s, 0, 0, 0, nullptr);
    // Two records are open on one object at the same time.
    XGORECORD r1 = XgoOpenObjectRecord(map, o);
    XGORECORD r2 = XgoOpenObjectRecord(map, o);
    XgoSetFieldText(map, r1, 1, L"un");
    XgoSetFieldText(map, r2, 2, L"deux");
    EXPECT_EQ(XgoCommitObjectRecord(map, r1), 1);
    // r2's commit writes only field 2, so field 1 keeps "un" from r1 rather than being reset.
    EXPECT_EQ(XgoCommitObjectRecord(map, r2), 1);
    EXPECT_EQ(fieldText(o, 1), L"un");
    EXPECT_EQ(fieldText(o, 2), L"deux");
    EXPECT_EQ(XgoCommitObjectRecord(map, r2), 0);  // closed by the commit

    // A record whose object was deleted meanwhile cannot be committed.
    XGORECORD r3 = XgoOpenObjectRecord(map, o);
    XgoSetFieldText(map, r3, 1, L"trois");
    ASSERT_EQ(XgoDeleteObject(map, o), 1);
    EXPECT_EQ(XgoCommitObjectRecord(map, r3), 0);
    EXPECT_EQ(XgoCloseObjectRecord(map, r3), 0);  // the failed commit closed it
}

// The one-walk reading of a subtype answers, object after object, what the
// per-object reading answers, for the objects and in the order a query on the
// subtype finds.
TEST_F(EngineTest, SubtypeFieldsReadInOneWalkAsObjectByObject) {
    auto [t, s] = makeSubtype(L"Atlas", L"Pages", XGO_KIND_SURFACE, {L"Num", L"Nord"});
    auto [t2, s2] = makeSubtype(L"Atlas", L"Bandeaux", XGO_KIND_SURFACE, {L"Num"});
    const std::wstring longText(150, L'7');
    const wchar_t* values[][2] = {{L"12", L"11;13"},        {L"Église", L""}, {L"", L"x"},
                                  {longText.c_str(), L"9"}, {L"14", L"ç€"},   {L"15", L"16"}};
    std::vector<XGOOBJECT*> pages;
    for (int i = 0; i < 6; ++i) {
        pages.push_back(rect(t, s, 10 * i, 0, 5, 5));
        ASSERT_TRUE(setText(pages.back(), 1, values[i][0]));
        ASSERT_TRUE(setText(pages.back(), 2, values[i][1]));
        rect(t2, s2, 10 * i, 0, 5, 5);  // another subtype's objects between
    }
    // Deleting pages[2] leaves five pages, so the walk and the query both see five objects, and
    // pages[3], holding longText, comes third.
    ASSERT_EQ(XgoDeleteObject(map, pages[2]), 1);

    struct Seen {
        std::vector<XGOOBJECT*> objects;
        std::vector<std::vector<std::wstring>> texts;
        long stopAfter = -1;
    } seen;
    // The walk goes on while the callback answers non-zero; with stopAfter at -1 the count never
    // equals it, so every object is visited.
    auto collect = [](XGOOBJECT* o, const wchar_t* const* texts, void* data) -> int {
        Seen& seen = *static_cast<Seen*>(data);
        seen.objects.push_back(o);
        seen.texts.push_back({texts[0], texts[1], texts[2], texts[3], texts[4]});
        return long(seen.objects.size()) != seen.stopAfter;
    };
    const long fields[] = {2, 0, 1, 7, XGO_FIELD_IDENTIFIER};  // 0 and 7: no such field
    // The answer is the number of objects handed to the callback.
    EXPECT_EQ(XgoReadSubtypeFields(map, t, s, fields, 5, collect, &seen), 5);
    EXPECT_EQ(seen.objects, runMemorizingQuery(map, "Select From \"Atlas\", \"Pages\" Options (Memorize, NoMenu);"));
    // Field numbers 0 and 7 (k = 1 and 3) read as empty; the other columns must equal the
    // per-object reading.
    for (std::size_t i = 0; i < seen.objects.size(); ++i) {
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(seen.texts[i][k], k == 1 || k == 3 ? L"" : fieldText(seen.objects[i], fields[k]))
                << i << " " << k;
    }
    EXPECT_EQ(seen.texts[2][2], longText);

    seen = Seen{};
    seen.stopAfter = 2;  // answering 0 ends the walk
    EXPECT_EQ(XgoReadSubtypeFields(map, t, s, fields, 5, collect, &seen), 2);
    EXPECT_EQ(seen.objects.size(), 2u);

    // A non-positive field count, null fields, a null callback, an unknown subtype or a null map
    // each answer -1.
    for (long bad : {0L, -1L})
        EXPECT_EQ(XgoReadSubtypeFields(map, t, s, fields, bad, collect, &seen), -1);
    EXPECT_EQ(XgoReadSubtypeFields(map, t, s, nullptr, 1, collect, &seen), -1);
    EXPECT_EQ(XgoReadSubtypeFields(map, t, s, fields, 1, nullptr, &seen), -1);
    EXPECT_EQ(XgoReadSubtypeFields(map, t, short(s + 9), fields, 1, collect, &seen), -1);
    EXPECT_EQ(XgoReadSubtypeFields(nullptr, t, s, fields, 1, collect, &seen), -1);
}
