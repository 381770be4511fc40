// The rectangle mouse mode through the host: messages, rubber band, the
// rectangle handed to page creation by event 0x8085.
#include "addon/atlas/RectMouseMode.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "tests/addon/dialogs/DialogFixture.h"
#include "xgo/session/Services.h"

using namespace plat::ui;

namespace {

class RectMouse : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ResetAddOnState();
        ResetRectangleMouseMode();
        ASSERT_TRUE(services().registerAddOn(L"ORVALISV47", &GeoConceptAdd));
        services().startAddOns();
        ASSERT_NE(RectangleMode().mode, 0);
    }
    void TearDown() override {
        ResetRectangleMouseMode();
        ResetAddOnState();
        DialogFixture::TearDown();
    }
    static xgo::Services& services() { return xgo::Services::current(); }
};

TEST_F(RectMouse, DragDrawsTheRubberBandAndCancelRestoresTheMode) {
    ArmRectangleMouseMode();
    EXPECT_EQ(XgoGetMouseMode(), RectangleMode().mode);
    EXPECT_EQ(RectangleMode().savedMode, 0);

    services().mouseInputAt(map, kRectMouseMove, 50, 50);  // no drag yet: nothing drawn
    EXPECT_EQ(CurrentRubberBand().inversions, 0);
    services().mouseInputAt(map, kRectMouseDown, 100, 200);
    EXPECT_TRUE(IsRectangleDragging());
    EXPECT_EQ(RectangleMode().drawnRectangle, (std::array<int32_t, 4>{100, 200, 100, 200}));
    EXPECT_TRUE(CurrentRubberBand().shown);
    services().mouseInputAt(map, kRectMouseMove, 300, 400);
    EXPECT_EQ(RectangleMode().drawnRectangle, (std::array<int32_t, 4>{100, 200, 300, 400}));
    EXPECT_EQ(CurrentRubberBand().inversions, 3);  // drawn, erased, drawn again
    // Each band is two pixels wide, centred on an edge.
    const XGORECT top = CurrentRubberBand().bands[0];
    EXPECT_EQ(top.y2 - top.y1, 2);

    services().notifyMouseMode(map, kRectModeCancelled);
    EXPECT_FALSE(IsRectangleDragging());
    EXPECT_FALSE(CurrentRubberBand().shown);
    EXPECT_EQ(XgoGetMouseMode(), 0);
}

// The rectangle is kept in map units: on a map of precision 1 the stored
// corners come back unchanged as the extent, not ten times larger.
TEST_F(RectMouse, ReleaseSendsTheRectangleToPageCreation) {
    ASSERT_TRUE(XgoHostSetMapPrecision(map, 1));
    makeAtlas(L"Nord", L"Portrait", false);
    ArmRectangleMouseMode();
    user.queue(DialogAction::click(IDOK).in(IDD_ATLAS_EMPRISE));
    services().dragRectangle(map, XGORECT{600000, 400000, 0, 0});
    ASSERT_FALSE(user.failure()) << std::string(user.failure()->begin(), user.failure()->end());
    EXPECT_TRUE(user.transcriptContains(L"dialog closed 169"));
    EXPECT_EQ(XgoGetMouseMode(), 0);
    const CATLAS atlas = readAtlas(L"Nord");
    EXPECT_EQ(atlas.NOX, 0);
    EXPECT_EQ(atlas.SEY, 400000);
}

}  // namespace
