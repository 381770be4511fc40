/*
 * Exercises the host's object lists through the EngineTest fixture. The tests cover order,
 * duplicates and 1-based item access; removing and appending whole lists; which lists can be
 * freed; walks whose callbacks delete, edit or create objects; the selection; the memorized list
 * (-2) around queries; and named lists. The two callbacks share a Walk record, whose address
 * travels in the long data argument of the enumeration calls.
 */
#include "EngineFixture.h"

namespace {

// Shared state of a walk: the objects visited, extra objects to delete partway through, and the
// visit count at which to stop. The default -1 never matches a count.
struct Walk {
    XGOMAP map = nullptr;
    std::vector<XGOOBJECT*> seen;
    std::vector<XGOOBJECT*> toDelete;  // deleted when the walk reaches seen.size() == 2
    long stopAfter = -1;
};

int deleteWhileWalking(XGOOBJECT* o, long data) {
    auto* w = reinterpret_cast<Walk*>(data);
    w->seen.push_back(o);
    // Delete the object received, as the add-on's deletion callback does.
    XgoDeleteObject(w->map, o);
    // At the second visit, the objects in toDelete are deleted as well, before the walk reaches
    // them.
    if (w->seen.size() == 2) {
        for (XGOOBJECT* d : w->toDelete)
            XgoDeleteObject(w->map, d);
    }
    // Answering 0 ends the walk. With stopAfter 2, the second call answers 0.
    return long(w->seen.size()) == w->stopAfter ? 0 : 1;
}

int renameWhileWalking(XGOOBJECT* o, long data) {
    auto* w = reinterpret_cast<Walk*>(data);
    w->seen.push_back(o);
    XGORECORD r = XgoOpenObjectRecord(w->map, o);
    XgoSetFieldText(w->map, r, 1, L"renommé");
    XgoCommitObjectRecord(w->map, r);
    // Growing the map during the walk must not disturb it.
    const int32_t mv[] = {1, 0, 0, 1, -1, 0};
    // Each visit adds one object of the visited object's type and subtype, so three selected
    // objects leave six on the map.
    XgoCreateObject(w->map, XgoGetObjectTypeNo(w->map, o), XgoGetObjectSubtypeNo(w->map, o), 0, 0, 3, mv);
    return 1;
}

}  // namespace

TEST_F(EngineTest, ListsKeepOrderAndEachObjectOnce) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE);
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < 40; ++i)
        o.push_back(rect(t, s, i * 10, 0, 5, 5));
    long a = XgoCreateList(map);
    long b = XgoCreateList(map);
    ASSERT_GT(a, 0);
    ASSERT_NE(a, b);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(XgoAddToList(map, a, o[i]), 1);
    EXPECT_EQ(XgoAddToList(map, a, o[3]), 1);  // already there: kept once
    EXPECT_EQ(XgoGetListCount(map, a), 40);
    EXPECT_EQ(XgoGetListItem(map, a, 1), o[0]);
    EXPECT_EQ(XgoGetListItem(map, a, 40), o[39]);
    // Valid positions run from 1 to the count; 0 and count + 1 give null.
    EXPECT_EQ(XgoGetListItem(map, a, 0), nullptr);
    EXPECT_EQ(XgoGetListItem(map, a, 41), nullptr);

    XgoAddToList(map, b, o[39]);
    XgoAddToList(map, b, o[0]);
    // Removing b's two objects (o[39] and o[0]) from a leaves 38, with o[1] now first.
    EXPECT_EQ(XgoRemoveListFromList(map, a, b), 1);
    EXPECT_EQ(XgoGetListCount(map, a), 38);
    EXPECT_EQ(XgoGetListItem(map, a, 1), o[1]);
    // a's 38 objects follow b's o[39] and o[0], giving 40 with o[1] at position 3.
    EXPECT_EQ(XgoAppendList(map, b, a), 1);
    EXPECT_EQ(XgoGetListCount(map, b), 40);
    EXPECT_EQ(XgoGetListItem(map, b, 3), o[1]);
    EXPECT_EQ(XgoRemoveFromList(map, b, o[1]), 1);
    // The second removal finds nothing and answers 0.
    EXPECT_EQ(XgoRemoveFromList(map, b, o[1]), 0);

    // Freeing keeps the objects; a freed list is gone; host lists cannot be freed.
    EXPECT_EQ(XgoFreeList(map, a), 1);
    EXPECT_EQ(XgoFreeList(map, a), 0);
    // A freed list counts -1, as an unknown list does.
    EXPECT_EQ(XgoGetListCount(map, a), -1);
    EXPECT_EQ(XgoGetObjectKind(map, o[5]), XGO_KIND_SURFACE);
    EXPECT_EQ(XgoFreeList(map, XGO_LIST_SELECTION), 0);
    EXPECT_EQ(XgoFreeList(map, XGO_LIST_MEMORIZED), 0);

    // A list of another map is foreign here.
    XGOMAP other = XgoHostNewMap("other");
    EXPECT_EQ(XgoGetListCount(other, b), -1);
    EXPECT_EQ(XgoFreeList(other, b), 0);
}

TEST_F(EngineTest, EnumListSurvivesDeletionsInsideTheCallback) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE);
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < 6; ++i)
        o.push_back(rect(t, s, i, 0, 1, 1));
    long list = XgoCreateList(map);
    for (XGOOBJECT* x : o)
        XgoAddToList(map, list, x);

    Walk w;
    w.map = map;
    w.toDelete = {o[3], o[4]};  // not reached yet: must be skipped
    EXPECT_EQ(XgoEnumList(map, list, deleteWhileWalking, reinterpret_cast<long>(&w)), 1);
    // o[3] and o[4] were deleted at the second visit, so the walk goes from o[2] straight to o[5].
    EXPECT_EQ(w.seen, (std::vector<XGOOBJECT*>{o[0], o[1], o[2], o[5]}));
    // All six are gone: four by the callback's own deletion and two from toDelete.
    EXPECT_EQ(XgoHostGetObjectCount(map), 0);
    // The list keeps its tombstoned handles, which fail cleanly.
    EXPECT_EQ(XgoGetListCount(map, list), 6);
    EXPECT_EQ(XgoGetObjectKind(map, XgoGetListItem(map, list, 1)), 0);

    // Stopping: the callback's 0 ends the walk and the call answers 0.
    for (int i = 0; i < 4; ++i)
        XgoAddToList(map, list, rect(t, s, i, 0, 1, 1));
    Walk stop;
    stop.map = map;
    stop.stopAfter = 2;
    EXPECT_EQ(XgoEnumList(map, list, deleteWhileWalking, reinterpret_cast<long>(&stop)), 0);
    EXPECT_EQ(stop.seen.size(), 2u);
    // A null callback makes the call answer 0.
    EXPECT_EQ(XgoEnumList(map, list, nullptr, 0), 0);
}

TEST_F(EngineTest, EnumSelectionMayChangeFieldsAndCreateObjects) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE, {L"Nom"});
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < 3; ++i) {
        o.push_back(rect(t, s, i, 0, 1, 1));
        XgoHostSelectObject(map, o.back(), 1);
    }
    Walk w;
    w.map = map;
    EXPECT_EQ(XgoEnumSelection(map, renameWhileWalking, reinterpret_cast<long>(&w)), 1);
    // Each selected object is visited once, in selection order, even though every visit adds an
    // object to the map.
    EXPECT_EQ(w.seen, o);
    for (XGOOBJECT* x : o)
        EXPECT_EQ(fieldText(x, 1), L"renommé");
    EXPECT_EQ(XgoHostGetObjectCount(map), 6);
}

TEST_F(EngineTest, SelectionDropsDeletedObjects) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE);
    std::vector<XGOOBJECT*> o;
    long list = XgoCreateList(map);
    for (int i = 0; i < 4; ++i) {
        o.push_back(rect(t, s, i, 0, 1, 1));
        XgoAddToList(map, list, o.back());
    }
    // Adds the whole list to the selection in one call.
    ASSERT_EQ(XgoAddToHostList(map, XGO_LIST_SELECTION, list), 1);
    EXPECT_EQ(XgoGetSelectionCount(map), 4);
    EXPECT_EQ(XgoGetSelectedObject(map, 2), o[1]);
    XgoDeleteObject(map, o[1]);
    EXPECT_EQ(XgoGetSelectionCount(map), 3);
    // Deleting o[1] removes it from the selection and shifts the later entries up, so position 2
    // now holds o[2].
    EXPECT_EQ(XgoGetSelectedObject(map, 2), o[2]);

    long copy = XgoGetSelectionList(map);
    ASSERT_GT(copy, 0);
    EXPECT_EQ(XgoClearSelection(map), 1);
    EXPECT_EQ(XgoGetSelectionCount(map), 0);
    EXPECT_EQ(XgoGetListCount(map, copy), 3);  // a copy, not a view
    EXPECT_EQ(XgoRemoveFromList(map, XGO_LIST_SELECTION, o[0]), 0);
    // Reselecting after deselecting gives one entry.
    XgoHostSelectObject(map, o[0], 1);
    XgoHostSelectObject(map, o[0], 0);
    XgoHostSelectObject(map, o[0], 1);
    EXPECT_EQ(items(XGO_LIST_SELECTION), (std::vector<XGOOBJECT*>{o[0]}));
    XgoFreeList(map, copy);
}

TEST_F(EngineTest, MemorizedListSavedAndRestoredAroundAQuery) {
    auto [t, s] = makeSubtype(L"Atlas", L"D", XGO_KIND_SURFACE, {L"Num"});
    std::vector<XGOOBJECT*> o;
    for (int i = 0; i < 5; ++i) {
        o.push_back(rect(t, s, i * 10, 0, 10, 10));
        // Odd positions get "impair" and even ones "pair", so the first query memorizes o[1] and
        // o[3].
        setText(o.back(), 1, i % 2 ? L"impair" : L"pair");
    }
    auto run = [&](const char* text) {
        long code = -1, pos = -1;
        XGOQUERY q = XgoCompileQuery(map, text, &code, &pos);
        EXPECT_NE(q, nullptr) << text << " code " << code << " at " << pos;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(XgoRunQuery(map, q), 1);
        XgoFreeQuery(q);
    };
    run("Select From \"Atlas\", \"D\" Where (\"Num\" = \"impair\") Options (Memorize, NoMenu);");
    EXPECT_EQ(items(XGO_LIST_MEMORIZED), (std::vector<XGOOBJECT*>{o[1], o[3]}));

    // The conserving finder's dance: save -2, empty it, query, restore.
    long saved = XgoGetHostList(map, XGO_LIST_MEMORIZED);
    // Removing that copy's objects from -2 empties the memorized list before the next query, as
    // the zero count shows.
    XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, saved);
    EXPECT_EQ(XgoGetListCount(map, XGO_LIST_MEMORIZED), 0);
    run("Select From \"Atlas\", \"D\" Where (\"Num\" = \"pair\") Options (Memorize, NoMenu);");
    long result = XgoCreateList(map);
    // The query result is copied out of -2 before -2 is emptied and given back the saved objects.
    XgoAppendList(map, result, XGO_LIST_MEMORIZED);
    long now = XgoGetHostList(map, XGO_LIST_MEMORIZED);
    XgoRemoveFromHostList(map, XGO_LIST_MEMORIZED, now);
    XgoAddToHostList(map, XGO_LIST_MEMORIZED, saved);
    EXPECT_EQ(items(result), (std::vector<XGOOBJECT*>{o[0], o[2], o[4]}));
    EXPECT_EQ(items(XGO_LIST_MEMORIZED), (std::vector<XGOOBJECT*>{o[1], o[3]}));
    // All three are ordinary lists, so each one frees with answer 1.
    for (long l : {saved, result, now})
        EXPECT_EQ(XgoFreeList(map, l), 1);
}

TEST_F(EngineTest, NamedListsByName) {
    auto [t, s] = makeSubtype(L"T", L"S", XGO_KIND_SURFACE);
    XGOOBJECT* a = rect(t, s, 0, 0, 1, 1);
    EXPECT_EQ(XgoFindNamedList(map, "tmp"), 0);
    long n = XgoCreateNamedList(map, "tmp");
    ASSERT_GT(n, 0);
    // A duplicate name and an empty name are both refused with 0.
    EXPECT_EQ(XgoCreateNamedList(map, "tmp"), 0);
    EXPECT_EQ(XgoCreateNamedList(map, ""), 0);
    EXPECT_EQ(XgoFindNamedList(map, "tmp"), n);
    EXPECT_EQ(XgoAddToNamedList(map, n, a), 1);
    EXPECT_EQ(XgoGetListCount(map, n), 1);
    // The host copy of a named list is an ordinary list: it keeps its one object, and deleting it
    // as a named list fails.
    long copy = XgoGetHostList(map, n);
    EXPECT_EQ(XgoGetListCount(map, copy), 1);
    EXPECT_EQ(XgoRemoveFromNamedList(map, n, a), 1);
    EXPECT_EQ(XgoFreeList(map, n), 0);  // named lists are deleted, not freed
    EXPECT_EQ(XgoDeleteNamedList(map, n), 1);
    EXPECT_EQ(XgoFindNamedList(map, "tmp"), 0);
    EXPECT_EQ(XgoDeleteNamedList(map, copy), 0);
    XgoFreeList(map, copy);
}
