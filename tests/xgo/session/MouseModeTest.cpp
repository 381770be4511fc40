#include <gtest/gtest.h>

#include <vector>

#include "SessionFixture.h"

namespace {

// A rectangle mouse mode written like the add-on's: reads the position on
// every message, keeps the rectangle, and restores the saved mode on release.
struct Recorded {
    unsigned message;
    int32_t x, y;
};
std::vector<Recorded> g_messages;
int32_t g_savedMode = 0;
XGORECT g_rect;
bool g_dragging = false;

int RectangleMode(XGOMAP map, void*, unsigned message) {
    XGOPOINT p{};
    int32_t x = 0, y = 0;
    if (XgoGetCursorPoint(map, &p)) XgoPointToMap(map, &p, &x, &y);
    g_messages.push_back({message, x, y});
    switch (message) {
        case 513:
            g_dragging = true;
            g_rect = {x, y, x, y};
            break;
        case 512:
            if (g_dragging) g_rect.x2 = x, g_rect.y2 = y;
            break;
        case 514:
            g_rect.x2 = x, g_rect.y2 = y;
            XgoSetMouseMode(g_savedMode, 0);
            g_dragging = false;
            break;
        case 1128:
            XgoSetMouseMode(g_savedMode, 0);
            g_dragging = false;
            break;
    }
    return 1;
}

class MouseModeTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        g_messages.clear();
        g_dragging = false;
    }
};

TEST_F(MouseModeTest, CurrentModeReceivesAScriptedDragWithExactCoordinates) {
    const int32_t mode = XgoRegisterMouseMode(&RectangleMode, 9);
    ASSERT_NE(mode, 0);
    EXPECT_EQ(XgoRegisterMouseMode(nullptr, 9), 0);
    EXPECT_EQ(XgoGetMouseMode(), 0);
    g_savedMode = XgoGetMouseMode();
    ASSERT_TRUE(XgoSetMouseMode(mode, 0));
    EXPECT_FALSE(XgoSetMouseMode(mode + 1000, 0));
    EXPECT_EQ(XgoGetMouseMode(), mode);

    // Dragged from south-east to north-west, in stored coordinates far finer than a pixel.
    services().dragRectangle(map, XGORECT{500123, 200007, 480001, 260999}, 2);
    ASSERT_EQ(g_messages.size(), 5u);
    EXPECT_EQ(g_messages[0].message, 1124u);  // the mode became current
    EXPECT_EQ(g_messages[1].message, 513u);
    EXPECT_EQ(g_messages[2].message, 512u);
    EXPECT_EQ(g_messages[3].message, 512u);
    EXPECT_EQ(g_messages[4].message, 514u);
    EXPECT_EQ(g_messages[1].x, 500123);
    EXPECT_EQ(g_messages[1].y, 200007);
    EXPECT_EQ(g_rect.x1, 500123);
    EXPECT_EQ(g_rect.x2, 480001);
    EXPECT_EQ(g_rect.y2, 260999);
    // The mode put the saved one back on release.
    EXPECT_EQ(XgoGetMouseMode(), 0);

    // Escape cancels an armed mode.
    ASSERT_TRUE(XgoSetMouseMode(mode, 0));
    EXPECT_EQ(services().notifyMouseMode(map, 1128), 1);
    EXPECT_EQ(XgoGetMouseMode(), 0);
}

TEST_F(MouseModeTest, WindowAndMapCoordinatesAgree) {
    services().setViewport(map, 800, 600);
    xgo::ViewTransform& view = services().view(map);
    view.centreX = 1000;
    view.centreY = 2000;
    view.unitsPerPixel = 10;

    XGORECT window{};
    const XGORECT mapRect{1000, 2000, 1500, 2300};
    ASSERT_TRUE(XgoMapToScreen(map, &mapRect, &window));
    EXPECT_EQ(window.x1, 400);
    EXPECT_EQ(window.x2, 450);
    EXPECT_EQ(window.y1, 270);  // map y grows upwards, window y downwards
    EXPECT_EQ(window.y2, 300);

    // Real mouse input comes in window pixels.
    const int32_t mode = XgoRegisterMouseMode(&RectangleMode, 9);
    XgoSetMouseMode(mode, 0);
    services().mouseInput(map, 513, XGOPOINT{450, 270});
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().x, 1500);
    EXPECT_EQ(g_messages.back().y, 2300);
    XGOPOINT p{400, 300};
    int32_t x = 0, y = 0;
    ASSERT_TRUE(XgoPointToMap(map, &p, &x, &y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);
    EXPECT_FALSE(XgoMapToScreen(nullptr, &mapRect, &window));
    EXPECT_FALSE(XgoGetCursorPoint(map, nullptr));
}

// What a desktop host does: sets the view through host calls, converts with
// a copy of it, and passes the user's mouse in window pixels.
TEST_F(MouseModeTest, HostCallsSetTheViewAndPassWindowInput) {
    XgoHostView view{};
    ASSERT_TRUE(XgoHostGetView(map, &view));
    view = XgoHostView{1000, 2000, 10, 800, 600};
    ASSERT_TRUE(XgoHostSetView(map, &view));

    // A scale or size that is not positive keeps the current one; the centre follows.
    XgoHostView odd{1100, 2100, 0, -5, 0};
    ASSERT_TRUE(XgoHostSetView(map, &odd));
    ASSERT_TRUE(XgoHostGetView(map, &odd));
    EXPECT_EQ(odd.unitsPerPixel, 10);
    EXPECT_EQ(odd.width, 800);
    EXPECT_EQ(odd.height, 600);
    ASSERT_TRUE(XgoHostSetView(map, &view));

    // The copy converts as the session does.
    const XGORECT mapRect{1000, 2000, 1500, 2300};
    XGORECT window{};
    ASSERT_TRUE(XgoMapToScreen(map, &mapRect, &window));
    XGOPOINT corner{};
    ASSERT_TRUE(XgoHostViewToWindow(&view, 1500, 2300, &corner));
    EXPECT_EQ(corner.x, window.x2);
    EXPECT_EQ(corner.y, window.y1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(XgoHostViewToMap(&view, XGOPOINT{400, 300}, &x, &y));
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 2000);

    const int32_t mode = XgoRegisterMouseMode(&RectangleMode, 9);
    ASSERT_TRUE(XgoSetMouseMode(mode, 0));
    EXPECT_EQ(XgoHostMouseInput(map, XGO_MOUSE_DOWN, 450, 270), 1);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().message, 513u);
    EXPECT_EQ(g_messages.back().x, 1500);
    EXPECT_EQ(g_messages.back().y, 2300);
    EXPECT_EQ(XgoHostNotifyMouseMode(map, XGO_MODE_CANCELLED), 1);
    EXPECT_EQ(XgoGetMouseMode(), 0);

    // Fitting centres on the map's extent.
    const XGORECT extent{0, 0, 40000, 20000};
    ASSERT_TRUE(XgoHostSetMapExtent(map, &extent));
    ASSERT_TRUE(XgoHostFitView(map));
    ASSERT_TRUE(XgoHostGetView(map, &view));
    EXPECT_DOUBLE_EQ(view.centreX, 20000);
    EXPECT_DOUBLE_EQ(view.centreY, 10000);
    EXPECT_GE(view.unitsPerPixel * view.width, 40000);

    // Bad handles and views are refused, nothing is converted.
    XgoHostView bad{0, 0, 0, 800, 600};
    XGOMAP unknown = reinterpret_cast<XGOMAP>(&bad);
    EXPECT_FALSE(XgoHostGetView(unknown, &view));
    EXPECT_FALSE(XgoHostSetView(unknown, &view));
    EXPECT_FALSE(XgoHostFitView(unknown));
    EXPECT_EQ(XgoHostMouseInput(unknown, XGO_MOUSE_DOWN, 1, 1), 0);
    EXPECT_FALSE(XgoHostViewToWindow(&bad, 1, 1, &corner));
    EXPECT_FALSE(XgoHostViewToMap(&bad, corner, &x, &y));
    EXPECT_FALSE(XgoHostViewToMap(nullptr, corner, &x, &y));
}

TEST_F(MouseModeTest, HostToolSelectsWhatTheRectangleTouches) {
    const short st = subtype(L"Blocs");
    const int32_t square[] = {10, 0, 0, 10, -10, 0};
    XGOOBJECT* a = XgoCreateObject(map, typeT(), st, 0, 0, 3, square);
    XGOOBJECT* b = XgoCreateObject(map, typeT(), st, 100, 100, 3, square);
    XGOOBJECT* hidden = XgoCreateObject(map, typeT(), st, 5, 5, 3, square);
    ASSERT_TRUE(a && b && hidden);
    XgoSetObjectVisible(map, hidden, 0);

    services().dragRectangle(map, XGORECT{-5, -5, 50, 50});
    EXPECT_EQ(XgoGetSelectionCount(map), 1);
    EXPECT_EQ(XgoGetSelectedObject(map, 1), a);

    // A click picks the object under it; hidden subtypes are not picked.
    services().mouseInputAt(map, 513, 105, 105);
    services().mouseInputAt(map, 514, 105, 105);
    EXPECT_EQ(XgoGetSelectedObject(map, 1), b);
    XgoSetSubtypeVisible(map, typeT(), st, 0);
    services().dragRectangle(map, XGORECT{-5, -5, 200, 200});
    EXPECT_EQ(XgoGetSelectionCount(map), 0);
}

}  // namespace
