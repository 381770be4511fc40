// Host events, menu states and command dispatch of the add-on's entry point.
#include "ShellFixture.h"

#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/RectMouseMode.h"
#include "addon/base/CommandTable.h"
#include "addon/base/DisplayRefresh.h"
#include "addon/host/AtlasSchema.h"
#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <set>

namespace {

// Flag bits in answers to event 38: 0x10000 marks a greyed item and 0x20000 a checked one. An
// answer of 0 means enabled and unchecked.
constexpr int kGreyed = 0x10000;
constexpr int kChecked = 0x20000;

// Commands enabled only while an active atlas entry exists.
const std::set<int> kNeedActiveAtlas = {200,  1306, 1307, 1308, 1309, 1312, 1313, 1314, 1315, 1316, 1319, 1322, 1323,
                                        1325, 1326, 1331, 1332, 1333, 1334, 1341, 1350, 1351, 1352, 1353, 1354, 1355};
// Commands enabled as soon as the map holds any listed atlas.
const std::set<int> kNeedAnyAtlas = {1320, 1370};
// Commands enabled after start-up whatever the map holds.
const std::set<int> kFlagOnly = {1300, 1310, 1311, 1317, 1321, 1324, 1330, 1340, 1342, 1375};

// Commands of subsystems not written yet: greyed whatever the map holds.
const std::set<int> kNotBuilt = {};

// Expected answer of event 38 for `id` after a successful start-up.
int ExpectedState(int id, bool activeAtlas, bool anyAtlas, bool wizardOpen) {
    // The order of the checks matters. The not-built set wins over everything. Next come 1360
    // (administration program) and 1380 (about box), which are enabled even before start-up.
    if (kNotBuilt.count(id)) return kGreyed;
    if (id == 1360 || id == 1380 || kFlagOnly.count(id)) return 0;
    if (kNeedActiveAtlas.count(id)) return activeAtlas ? 0 : kGreyed;
    if (kNeedAnyAtlas.count(id)) return anyAtlas ? 0 : kGreyed;
    // 1305, the wizard, is never greyed; it answers checked only while its window is open.
    if (id == 1305) return wizardOpen ? kChecked : 0;
    // Any id in no set must answer greyed. For example, ExpectedState(1306, false, true, false)
    // gives 0x10000, because 1306 needs an active atlas.
    return kGreyed;
}

// Sweeps every id from 190 to 1400, so any stray enabled id in that range fails. The ASSERT stops
// at the first mismatch and names the id.
void ExpectStates(bool activeAtlas, bool anyAtlas, bool wizardOpen) {
    for (int id = 190; id <= 1400; ++id)
        ASSERT_EQ(GeoConceptAdd(38, id), ExpectedState(id, activeAtlas, anyAtlas, wizardOpen)) << "id " << id;
}

}  // namespace

using EntryPointTest = ShellFixture;

// Before StartAddOn, even a map with an active atlas leaves every command greyed except 1360 and
// 1380.
TEST_F(EntryPointTest, BeforeStartUpEveryCommandIsGreyedButAdministrationAndAbout) {
    CreateAtlasStructure(L"Nord");
    SetCurrentMap(map, L"Nord");
    for (int id = 190; id <= 1400; ++id)
        ASSERT_EQ(Event(38, id), (id == 1360 || id == 1380) ? 0 : kGreyed) << "id " << id;
}

// First no atlas exists. Creating "Nord" enables the any-atlas commands, and making it active
// enables the active-atlas commands.
TEST_F(EntryPointTest, MenuStatesFollowTheAtlasesOfTheMap) {
    StartAddOn();
    ExpectStates(false, false, false);

    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    ExpectStates(false, true, false);

    SetCurrentMap(map, L"Nord");
    ExpectStates(true, true, false);

    // An active atlas entry counts even when the map lists no atlas.
    XGOMAP other = XgoHostNewMap("other");
    SetCurrentMap(other, L"Ailleurs");
    // anyAtlas is expected true as well, so the any-atlas commands are enabled here too.
    ExpectStates(true, true, false);
}

// Menu states keep what they learnt of the map's atlases only while the
// schema and the current map stay the same.
TEST_F(EntryPointTest, MenuStatesSeeSchemaChangesAndAnotherMapAtOnce) {
    StartAddOn();
    ASSERT_TRUE(CreateAtlasStructure(L"Nord"));
    ExpectStates(false, true, false);
    XGOMAP other = XgoHostNewMap("other");
    // Changing the host's current map alone must drop what was learnt about the previous map's
    // atlases.
    ASSERT_TRUE(XgoHostSetCurrentMap(other));
    ExpectStates(false, false, false);
    ASSERT_TRUE(XgoHostSetCurrentMap(map));
    ExpectStates(false, true, false);
    const SchemaDeletionRecord wholeType{GetAtlasTypeNumber(), 0, 0};
    // The whole atlas type is deleted through the host schema call rather than the add-on, and the
    // menu states must see it at once.
    ASSERT_EQ(XgoDeleteSchema(map, 1, &wholeType), 1);
    ExpectStates(false, false, false);
}

// Event 7 on 1305 toggles the wizard window: the first call opens it, the second closes it. Event
// 38 follows the window's state each time.
TEST_F(EntryPointTest, WizardIsCheckedWhileOpen) {
    StartAddOn();
    EXPECT_EQ(Event(38, 1305), 0);
    EXPECT_EQ(Event(7, 1305), 1);
    EXPECT_NE(WizardWindow(), nullptr);
    EXPECT_EQ(Event(38, 1305), kChecked);
    EXPECT_EQ(Event(7, 1305), 1);
    EXPECT_EQ(WizardWindow(), nullptr);
    EXPECT_EQ(Event(38, 1305), 0);
}

// Events are decoded from their low 16 bits only. 0x10005 acts as 5, 0x70009 as 9, and 0x10026 as
// 38, so 1306 answers greyed without an active atlas. -32635 plus 65536 is 32901, which is 0x8085,
// the same low half as 0x18085.
TEST_F(EntryPointTest, OnlyTheLow16BitsOfTheEventCount) {
    StartAddOn();
    struct Case {
        long event;
        long param;
        long result;
    };
    const Case cases[] = {
        {5, 0, 1},       {17, 0, 1},     {40, 0, 1},      {52, 0, 1}, {9, 0, 1},          {0x10005, 0, 1},
        {0x70009, 0, 1}, {0, 0, 0},      {3, 0, 0},       {62, 0, 0}, {0x10026, 1360, 0}, {0x10026, 1306, kGreyed},
        {-32635, 0, 0},  {0x8085, 0, 0}, {0x18085, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Event(c.event, c.param), c.result) << std::hex << "event 0x" << c.event;

    // 0x10007 is a menu command: it opens the wizard.
    EXPECT_EQ(Event(0x10007, 1305), 1);
    EXPECT_NE(WizardWindow(), nullptr);
    // 0x20026 reduces to 38 and reports the open wizard as checked.
    EXPECT_EQ(Event(0x20026, 1305), kChecked);
}

// Event 9 returns 1 and leaves both the active entry and command 1375 in place.
TEST_F(EntryPointTest, MapClosedChangesNothing) {
    StartAddOn();
    SetCurrentMap(map, L"Nord");
    EXPECT_EQ(Event(9, 0), 1);
    std::wstring name;
    EXPECT_TRUE(GetCurrentAtlas(map, name));
    EXPECT_EQ(name, L"Nord");
    EXPECT_TRUE(Shell().IsCommandAvailable(1375));
}

// The title reads "Exception" until start-up. Start-up sets the title, a non-zero rectangle mouse
// mode and the two orientation labels.
TEST_F(EntryPointTest, HostReadySetsTitleMouseModeAndLabels) {
    EXPECT_EQ(GetAddOnTitle(), L"Exception");
    StartAddOn();
    EXPECT_EQ(GetAddOnTitle(), L"Orvalis 4.x");
    EXPECT_NE(RectangleMode().mode, 0);
    EXPECT_EQ(Shell().landscapeLabel, L"Paysage");
    EXPECT_EQ(Shell().portraitLabel, L"Portrait");
}

// Commands 1321 and 1324 wrap host commands 60 and 50 between the two ZETA42 events. The log is
// searched for the first 33068 entry, and the three entries from there must match exactly.
TEST_F(EntryPointTest, RefreshCommandsNotifyAroundTheHostCommand) {
    StartAddOn();
    struct Case {
        int id;
        long hostCommand;
    };
    for (const Case& c : {Case{1321, 60}, Case{1324, 50}}) {
        // Clears the activity log, so entries left by start-up or the previous case cannot match.
        Host().activity() = {};
        EXPECT_EQ(Event(7, c.id), 1);
        const auto& log = Host().activity().log;
        const std::vector<std::wstring> expected = {
            L"event 33068 to ZETA42_MAJ_COURANTE dropped",
            L"host command " + std::to_wstring(c.hostCommand),
            L"event 33168 to ZETA42_MAJ_COURANTE dropped",
        };
        auto first = std::find(log.begin(), log.end(), expected[0]);
        ASSERT_NE(first, log.end());
        // Ensures at least three entries remain, so std::equal cannot read past the end of the
        // log.
        ASSERT_GE(log.end() - first, 3);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first)) << "command " << c.id;
    }
}

// Each step is searched from the previous match, so other entries may lie in between. The log must
// still begin and end with the two ZETA42 events.
TEST_F(EntryPointTest, RefreshSequence) {
    Host().activity() = {};
    RefreshDisplay();
    // The four steps in this order (the host logs what command 7 does in between).
    const auto& log = Host().activity().log;
    const std::vector<std::wstring> expected = {
        L"event 33068 to ZETA42_MAJ_COURANTE dropped",
        L"update interface",
        L"host command 7",
        L"event 33168 to ZETA42_MAJ_COURANTE dropped",
    };
    auto it = log.begin();
    for (const auto& step : expected) {
        it = std::find(it, log.end(), step);
        ASSERT_NE(it, log.end()) << plat::toUtf8(step);
    }
    EXPECT_EQ(log.front(), expected.front());
    EXPECT_EQ(log.back(), expected.back());
}

TEST_F(EntryPointTest, RectangleCommandArmsTheMouseMode) {
    StartAddOn();
    // The command keeps the mode that was current before it and makes its own rectangle mode the
    // host's mode.
    const int32_t before = XgoGetMouseMode();
    EXPECT_EQ(Event(7, 1312), 1);
    EXPECT_EQ(RectangleMode().savedMode, before);
    EXPECT_EQ(XgoGetMouseMode(), RectangleMode().mode);
}

// kNotBuilt must equal the table's unbuilt ids exactly. It is empty, so the loop checks nothing
// until some entry is marked unbuilt.
TEST_F(EntryPointTest, CommandsNotWrittenYetAreRefusedWithoutAskingAnything) {
    StartAddOn();
    SetCurrentMap(map, L"Nord");
    // The table marks exactly these; each one, run anyway, says so and does
    // nothing else (no confirmation asked first).
    std::set<int> notBuilt;
    for (const CommandEntry& command : AddOnCommands())
        if (!command.built) notBuilt.insert(command.id);
    EXPECT_EQ(notBuilt, kNotBuilt);
    for (int id : kNotBuilt) {
        user->answerMessageBox(plat::ui::IDOK, L"Cette fonction n'est pas disponible dans cette version.",
                               L"OrvalisV47");
        EXPECT_EQ(Event(7, id), 1) << id;
        // No pending answer after each command shows that the one message box was the only
        // interaction.
        EXPECT_EQ(user->pending(), 0u) << id;
    }
    EXPECT_FALSE(user->failure().has_value()) << plat::toUtf8(user->failure().value_or(L""));
}

// Unknown ids return 1 and raise nothing. This includes 201, which is only a submenu in the tree.
TEST_F(EntryPointTest, UnknownCommandsDoNothing) {
    StartAddOn();
    for (int id : {0, 201, 1318, 1343, 1381, 99999})
        EXPECT_EQ(Event(7, id), 1) << id;
    EXPECT_FALSE(user->failure().has_value());
}
