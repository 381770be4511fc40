/*
 * Keeps the command ids that have a caption in one constant array sorted by id. MenuValueName
 * finds an id's caption value name by binary search over that array, and MenuTable exposes the
 * whole array.
 */
#include "addon/shell/MenuTable.h"

#include <algorithm>

namespace {

// The rows must stay in ascending id order with no duplicates, because lower_bound relies on it; a
// row out of order can make a present id answer nullptr.
constexpr MenuEntry kMenus[] = {
    {200, L"mnuCarParam", true},      {201, L"mnuCar", true},
    {1300, L"mnuAtlas", true},        {1305, L"mnuAtlasWizard", true},
    {1306, L"mnuTuiConcatSel", true}, {1307, L"mnuTuiConcatBatch", true},
    {1308, L"mnuDecSuppr", true},     {1309, L"mnuTuiSupprSel", true},
    {1310, L"mnuDec", true},          {1311, L"mnuDecParam", false},
    {1312, L"mnuDecCreat", false},    {1313, L"mnuTuiSuppr", true},
    {1314, L"mnuTuiConcat", true},    {1315, L"mnuTuiRenum", true},
    {1316, L"mnuDecSauv", false},     {1317, L"mnuDecCharg", false},
    {1319, L"mnuTuiUpdtRv", true},    {1320, L"mnuMef", true},
    {1321, L"mnuMefSelect", false},   {1322, L"mnuMefEnrPage", false},
    {1323, L"mnuMefEnrTA", false},    {1324, L"mnuMefModifApp", false},
    {1325, L"mnuMefSauv", true},      {1326, L"mnuMefCharg", true},
    {1330, L"mnuMep", true},          {1331, L"mnuMepMod", true},
    {1332, L"mnuMepLeg", true},       {1333, L"mnuMepPag", true},
    {1334, L"mnuMepTA", true},        {1340, L"mnuInd", true},
    {1341, L"mnuIndCreat", true},     {1342, L"mnuIndVis", true},
    {1350, L"mnuImp", true},          {1351, L"mnuImpPag", true},
    {1352, L"mnuImpLeg", true},       {1353, L"mnuImpMe", true},
    {1354, L"mnuImpTA", true},        {1360, L"mnuAdministration", true},
    {1370, L"mnuActiv", true},        {1375, L"mnuAtlasSup", true},
    {1380, L"mnuAtlasAbout", false},
};

}  // namespace

std::span<const MenuEntry> MenuTable() {
    return kMenus;
}

const wchar_t* MenuValueName(int id) {
    const auto* end = std::end(kMenus);
    // Example: 1318 lands on the 1319 row, whose id differs, so nullptr is returned; 1319 returns
    // "mnuTuiUpdtRv".
    const auto* it = std::lower_bound(std::begin(kMenus), end, id, [](const MenuEntry& e, int v) { return e.id < v; });
    return (it != end && it->id == id) ? it->valueName : nullptr;
}
