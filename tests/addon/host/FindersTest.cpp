/*
 * Checks the finders that look up atlas pages, bands and cells in the host map. SetUp builds the
 * Nord and Sud structures in one map, makes Nord the current atlas and creates three Nord pages
 * plus one Sud page that shares the number 0101. The finders search only the current atlas, and
 * several of them also fill the host's memorized list (-2). The tests read host lists through
 * items(). The final test covers outline, centre and field access through XgoObject.
 */
#include "addon/host/Finders.h"
#include "addon/atlas/AtlasList.h"
#include "addon/host/XgoObject.h"
#include "tests/addon/host/HostFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FindersTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Both structures must exist before SetCurrentMap picks Nord, and before createSquare
        // looks up subtype numbers.
        ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
        ASSERT_TRUE(CreateAtlasStructure(L"Sud"));
        SetCurrentMap(map, L"Nord");
        // Three pages of Nord, one of Sud with the same number.
        p1 = createSquare(L"Nord", L"SousTypeD", 0, 1000, 1000,
                          {{L"ChampDNumPage", L"0101"}, {L"ChampDIndentInterne", L"001001"}});
        p2 = createSquare(
            L"Nord", L"SousTypeD", 1000, 1000, 1000,
            {{L"ChampDNumPage", L"0102"}, {L"ChampDIndentInterne", L"001002"}, {L"ChampDGrandeTuileAssocie", L"G1"}});
        // The number contains quotes and the word Or, so a finder that builds query text must keep
        // it as one value.
        p3 = createSquare(L"Nord", L"SousTypeD", 2000, 1000, 1000,
                          {{L"ChampDNumPage", L"12\" Or \"x"},
                           {L"ChampDIndentInterne", L"001003"},
                           {L"ChampDGrandeTuileAssocie", L"G1"}});
        // The Sud page shares the number of p1, which shows whether a lookup stays inside the
        // current atlas.
        other = createSquare(L"Sud", L"SousTypeD", 0, 1000, 1000, {{L"ChampDNumPage", L"0101"}});
        ASSERT_TRUE(p1 && p2 && p3 && other);
    }
    void TearDown() override {
        // The active atlas record is cleared before the base TearDown destroys the session and its
        // map.
        ClearActiveAtlasRecord();
        HostFixture::TearDown();
    }

    std::vector<XGOOBJECT*> items(long list) const {
        std::vector<XGOOBJECT*> out;
        // Host list items are numbered from 1, and the walk stops at the first null.
        for (long i = 1; XGOOBJECT* o = XgoGetListItem(map, list, i); ++i)
            out.push_back(o);
        return out;
    }

    XGOOBJECT* p1 = nullptr;
    XGOOBJECT* p2 = nullptr;
    XGOOBJECT* p3 = nullptr;
    XGOOBJECT* other = nullptr;
};

TEST_F(FindersTest, PagesByNumberInTheActiveAtlas) {
    EXPECT_EQ(TrouverTuile(L"0101"), p1);
    EXPECT_EQ(TrouverTuile(L"0102"), p2);
    // A single hit leaves one object in the memorized host list.
    EXPECT_EQ(memorizedCount(), 1);
    // A number holding quotes is only ever a value.
    EXPECT_EQ(TrouverTuile(L"12\" Or \"x"), p3);
    // Only the whole quoted number matches; its leading part "12" finds nothing.
    EXPECT_EQ(TrouverTuile(L"12"), nullptr);
    EXPECT_EQ(TrouverTuileParIdent(L"001002"), p2);

    // No match: null, and host list -2 left empty.
    EXPECT_EQ(TrouverTuile(L"9999"), nullptr);
    EXPECT_EQ(memorizedCount(), 0);

    SetCurrentMap(map, L"Sud");
    // Switching the current atlas to Sud makes the same number find the Sud page.
    EXPECT_EQ(TrouverTuile(L"0101"), other);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(FindersTest, ListsAndSubtypeEmptying) {
    // An empty field and value select every object of the subtype. Mode 0 ignores the selection,
    // and the objects come back in creation order.
    const long list = TrouverListObjet(L"Atlas", L"Pages_Nord", L"", L"", L"=", 0);
    EXPECT_EQ(items(list), (std::vector<XGOOBJECT*>{p1, p2, p3}));
    EXPECT_EQ(TrouverDansListeParIdent(L"001003", list), p3);
    EXPECT_EQ(TrouverDansListeParIdent(L"009009", list), nullptr);
    XgoFreeList(map, list);

    // Pages whose associated large page is G1: p2 and p3, not p1.
    const long associated = TrouverTuileAssocieGD(L"G1");
    EXPECT_EQ(items(associated), (std::vector<XGOOBJECT*>{p2, p3}));
    XgoFreeList(map, associated);

    // Deletes every Nord page. Sud's page stays, as the last check shows.
    EXPECT_TRUE(SupprimerListObjet(L"Atlas", L"Pages_Nord", L"", L"", L"="));
    const long after = TrouverListObjet(L"Atlas", L"Pages_Nord", L"", L"", L"=", 0);
    EXPECT_EQ(XgoGetListCount(map, after), 0);
    XgoFreeList(map, after);
    EXPECT_EQ(TrouverTuile(L"0101"), nullptr);
    SetCurrentMap(map, L"Sud");
    EXPECT_EQ(TrouverTuile(L"0101"), other);  // the other atlas keeps its pages
}

TEST_F(FindersTest, SpatialModeRestrictsToTheSelection) {
    // A selected rectangle over p1 and p2 only.
    XGOOBJECT* frame = createSquare(L"Sud", L"SousTypeC", -10, 1010, 2010);
    ASSERT_NE(frame, nullptr);
    XgoHostSelectObject(map, frame, 1);
    const long inside = TrouverListObjet(L"Atlas", L"Pages_Nord", L"", L"", L"=", 2);
    EXPECT_EQ(items(inside), (std::vector<XGOOBJECT*>{p1, p2}));
    XgoFreeList(map, inside);
    // Mode 1 combined with the NumPage filter keeps only p2.
    const long crossing = TrouverListObjet(L"Atlas", L"Pages_Nord", L"NumPage", L"0102", L"=", 1);
    EXPECT_EQ(items(crossing), (std::vector<XGOOBJECT*>{p2}));
    XgoFreeList(map, crossing);
}

TEST_F(FindersTest, SelectionAndConserveFindersKeepTheMemorizedList) {
    XGOOBJECT* found = TrouverTuile(L"0101");  // host list -2 = {p1}
    ASSERT_EQ(found, p1);
    XgoHostSelectObject(map, p2, 1);
    XgoHostSelectObject(map, p3, 1);

    // Restricted to the selected objects p2 and p3.
    const long selected = TrouverListObjetFromSelection(L"Atlas", L"Pages_Nord", L"", L"", L"=");
    EXPECT_EQ(items(selected), (std::vector<XGOOBJECT*>{p2, p3}));
    XgoFreeList(map, selected);
    const long kept = TrouverListObjetConserve(L"Atlas", L"Pages_Nord", L"NumPage", L"0102", L"=");
    EXPECT_EQ(items(kept), (std::vector<XGOOBJECT*>{p2}));
    XgoFreeList(map, kept);

    // Neither the selection finder nor the Conserve finder replaced the memorized list left by
    // TrouverTuile.
    const long memorized = XgoGetHostList(map, XGO_LIST_MEMORIZED);
    EXPECT_EQ(items(memorized), (std::vector<XGOOBJECT*>{p1}));
    XgoFreeList(map, memorized);
}

TEST_F(FindersTest, CompileErrorsAreShownWithTheQuery) {
    // An unknown subtype makes the query fail: the result is an empty list plus a box showing the
    // query text.
    const long list = TrouverListObjet(L"Atlas", L"Inconnu", L"", L"", L"=", 0);
    EXPECT_EQ(XgoGetListCount(map, list), 0);
    XgoFreeList(map, list);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, L"OrvalisV47");
    // rfind at position 0 checks the box text starts with the query, followed by the host's error
    // text.
    EXPECT_EQ(ui.boxes[0].text.rfind(L"Select From \"Atlas\", \"Inconnu\" Options (Memorize, NoMenu);\n", 0), 0u)
        << ui.boxes[0].text;
    EXPECT_GT(ui.boxes[0].text.size(), 62u);  // the host's error text follows

    const long sel = TrouverListObjetFromSelection(L"Atlas", L"Inconnu", L"", L"", L"=");
    XgoFreeList(map, sel);
    ASSERT_EQ(ui.boxes.size(), 2u);
    // The selection variant reports through an unowned warning box (style 0x30) instead.
    EXPECT_EQ(ui.boxes[1].style, 0x30u);  // warning box, no owner
    EXPECT_FALSE(ui.boxes[1].owned);
}

TEST_F(FindersTest, BandsAndCellsOfAPage) {
    XGOOBJECT* band = createSquare(L"Nord", L"SousTypeB", 0, 1100, 100, {{L"ChampBNumTuile", L"0101"}});
    XGOOBJECT* cell = createSquare(L"Nord", L"SousTypeC", 0, 1000, 100, {{L"ChampCNumTuile", L"0101"}});
    XGOOBJECT* gdCell = createSquare(L"Nord", L"SousTypeCGD", 0, 1000, 100, {{L"ChampCGDNumTuile", L"0101"}});
    XGOOBJECT* otherBand = createSquare(L"Nord", L"SousTypeB", 0, 1100, 100, {{L"ChampBNumTuile", L"0102"}});
    XGOOBJECT* sudBand = createSquare(L"Sud", L"SousTypeB", 0, 1100, 100, {{L"ChampBNumTuile", L"0101"}});

    const long queried = TrouverBandeau(L"0101");
    // Objects of subtypes B, C and CGD numbered 0101 in Nord. The 0102 band and the Sud band are
    // left out.
    EXPECT_EQ(items(queried), (std::vector<XGOOBJECT*>{band, cell, gdCell}));
    XgoFreeList(map, queried);

    const long source = XgoCreateList(map);
    for (XGOOBJECT* o : {p1, sudBand, otherBand, gdCell, band})
        XgoAddToList(map, source, o);
    const long fromList = TrouverBandeau(L"0101", source);
    // With a source list the result keeps the source's order (gdCell before band) and drops p1,
    // the Sud band and the 0102 band.
    EXPECT_EQ(items(fromList), (std::vector<XGOOBJECT*>{gdCell, band}));
    XgoFreeList(map, fromList);
    XgoFreeList(map, source);

    const long gd = TrouverBandeauGD(L"0101");
    // The GD variant returns only the CGD cell.
    EXPECT_EQ(items(gd), (std::vector<XGOOBJECT*>{gdCell}));
    XgoFreeList(map, gd);
}

TEST_F(FindersTest, ObjectGeometry) {
    XGOOBJECT* small = createSquare(L"Nord", L"SousTypeC", 0, 3, 3);
    XgoObject o(map, small);
    double x = 0, y = 0;
    ASSERT_TRUE(o.GetCentre(&x, &y));
    // The square starts at (0,3) and spans down to y 0, so its centre is (1.5,1.5).
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, 1.5);
    // A null output pointer is allowed for either coordinate.
    EXPECT_TRUE(o.GetCentre(nullptr, &y));

    std::vector<XGOPOINT> points;
    const long n = XgoObject(map, p2).GetOutline(points);
    ASSERT_GE(n, 4);
    // The outline returns n and holds n+1 points, the last repeating the first to close the ring:
    // p2 runs (1000,1000) to (2000,1000) to (2000,0).
    ASSERT_EQ(points.size(), static_cast<size_t>(n) + 1);
    EXPECT_EQ(points[0].x, 1000);
    EXPECT_EQ(points[0].y, 1000);
    EXPECT_EQ(points[1].x, 2000);
    EXPECT_EQ(points[1].y, 1000);
    EXPECT_EQ(points[2].x, 2000);
    EXPECT_EQ(points[2].y, 0);
    EXPECT_EQ(points.back().x, 1000);
    EXPECT_EQ(points.back().y, 1000);

    std::wstring number;
    XgoObject(map, p1).GetFieldValue(L"NumPage", number);
    EXPECT_EQ(number, L"0101");
    XgoObject(map, p1).SetFieldValue2(L"NumPage", L"0109");
    // The value written through XgoObject is the one the finder matches on.
    EXPECT_EQ(TrouverTuile(L"0109"), p1);

    XgoDeleteObject(map, small);
    // Once the object is deleted, GetCentre fails and GetOutline returns -1 with the vector
    // cleared.
    EXPECT_FALSE(o.GetCentre(&x, &y));
    EXPECT_EQ(o.GetOutline(points), -1);
    EXPECT_TRUE(points.empty());
}

}  // namespace
