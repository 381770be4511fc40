/*
 * Generates three towns on fresh maps, two with seed 7 and one with seed 8, and checks that street
 * generation depends only on the seed. The helper walks a map's objects and keeps those of the
 * "Voirie"/"Rue" type and subtype. It reads text fields 1 and 2 and the start point of each. The
 * test compares these lists across maps and checks the summary counts, name uniqueness and name
 * prefixes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TownGenerator.h"
#include "xgo.h"
#include "xgo_host.h"

namespace {

// Names of the streets of a generated town, in creation order, with their
// start points.
std::vector<std::wstring> streets(XGOMAP map) {
    std::vector<std::wstring> out;
    short t = XgoGetTypeNo(map, "Voirie"), s = XgoGetSubtypeNo(map, "Voirie", "Rue");
    // Objects are indexed from 1 through the count inclusive.
    for (long i = 1; i <= XgoHostGetObjectCount(map); ++i) {
        XGOOBJECT* o = XgoHostGetObjectAt(map, i);
        if (XgoGetObjectTypeNo(map, o) != t || XgoGetObjectSubtypeNo(map, o) != s) continue;
        XGORECORD r = XgoOpenObjectRecord(map, o);
        wchar_t name[200] = {}, commune[200] = {};
        XgoGetFieldText(map, r, 1, name, 200);
        XgoGetFieldText(map, r, 2, commune, 200);
        XgoCloseObjectRecord(map, r);
        XGOLOCATION loc{};
        XgoGetObjectLocation(map, o, &loc);
        // Each entry is "name|commune|x,y". The test takes the name as the text before the first
        // '|', and the commune is empty exactly when the first two '|' are adjacent.
        out.push_back(std::wstring(name) + L"|" + commune + L"|" + std::to_wstring(loc.x1) + L"," +
                      std::to_wstring(loc.y1));
    }
    return out;
}

TEST(TownGenerator, SameSeedSameTownWithUniqueFrenchStreetNames) {
    ASSERT_TRUE(XgoSessionCreate());
    towngen::TownOptions options;
    options.streets = 300;
    options.seed = 7;
    XGOMAP a = XgoHostNewMap("a");
    towngen::TownSummary town = towngen::generateTown(a, options);
    XGOMAP b = XgoHostNewMap("b");
    towngen::generateTown(b, options);
    options.seed = 8;
    XGOMAP c = XgoHostNewMap("c");
    towngen::generateTown(c, options);

    const auto namesA = streets(a);
    // Equal lists mean the same seed gave the same names, communes, start points and creation
    // order. The seed 8 town must differ somewhere.
    EXPECT_EQ(namesA, streets(b));
    EXPECT_NE(namesA, streets(c));
    EXPECT_EQ(long(namesA.size()), town.streets);
    EXPECT_GT(town.streets, 250);
    EXPECT_LT(town.streets, 400);
    EXPECT_GT(town.districts, 3);
    EXPECT_GT(town.buildings, 1000);

    std::set<std::wstring> unique;
    int rues = 0, avenues = 0, boulevards = 0;
    for (const auto& s : namesA) {
        std::wstring name = s.substr(0, s.find(L'|'));
        unique.insert(name);
        // rfind(prefix, 0) == 0 tests whether the name starts with the prefix.
        rues += name.rfind(L"Rue ", 0) == 0;
        avenues += name.rfind(L"Avenue ", 0) == 0;
        boulevards += name.rfind(L"Boulevard ", 0) == 0;
        // For "Rue X||3,4" the first '|' is at 5 and the last at 6, so 5 + 1 == 6 and the check
        // fails.
        EXPECT_NE(s.find(L'|') + 1, s.rfind(L'|')) << "a street without a commune";
    }
    EXPECT_EQ(unique.size(), namesA.size());
    EXPECT_GT(rues, int(namesA.size()) / 3);
    EXPECT_GT(avenues, 0);
    EXPECT_EQ(boulevards, 6);  // the ring
    XgoSessionDestroy();
}

}  // namespace
