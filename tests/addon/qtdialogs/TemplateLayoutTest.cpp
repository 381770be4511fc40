// Every dialog of the add-on drawn by the Qt backend: each control shown
// where its template puts it, inside the window, clear of its neighbours.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>

#include "addon/res/AtlasBitmaps.h"
#include "addon/res/DialogTemplates.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "tests/support/QtApp.h"

namespace {

using namespace plat::ui;

// Host controls stand in as empty boxes: their content is not the layout's business.
class StubControl : public CustomControl {
public:
    std::intptr_t sendMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    void userAction(const std::wstring&) override {}
};

std::string Name(const qt::DialogWindow& w, std::size_t index) {
    const Control& c = w.controlAt(index);
    return std::string(QString::fromStdWString(controlKindName(c.kind())).toUtf8().constData()) + " " +
           std::to_string(c.id()) + " \"" + QString::fromStdWString(c.text).toUtf8().constData() + "\"";
}

// Controls that may share pixels by design: stacked alternatives (the same
// rectangle, one shown at a time), a drawing made of pictures lying on
// pictures, and a spin with the edit it drives.
bool MayOverlap(const Control& a, const Control& b) {
    if (a.rect == b.rect) return true;
    if (a.kind() == ControlKind::Picture && b.kind() == ControlKind::Picture) return true;
    if (a.kind() == ControlKind::Spin && a.buddyId == b.id()) return true;
    if (b.kind() == ControlKind::Spin && b.buddyId == a.id()) return true;
    return false;
}

class TemplateLayout : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        testsupport::qtApp();
        qt::setBitmapSource([](int id) { return AtlasBitmap(id); });
    }
};

TEST_P(TemplateLayout, EveryControlIsShownInsideTheWindowAndClearOfItsNeighbours) {
    const DialogTemplate* tpl = FindAddOnDialogTemplate(GetParam());
    ASSERT_NE(tpl, nullptr);
    for (const ControlTemplate& c : tpl->controls)
        if (c.kind == ControlKind::Custom)
            registerCustomControlClass(c.className, [](Dialog&, int) { return std::make_shared<StubControl>(); });

    qt::QtBackend backend;
    ScopedBackend scope(backend);
    Dialog dialog(*tpl);
    ASSERT_TRUE(dialog.create(true));
    qt::DialogWindow* window = backend.windowOf(dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->widgets().size(), tpl->controls.size());
    EXPECT_EQ(window->width(), window->units().x(tpl->cx));
    EXPECT_EQ(window->height(), window->units().y(tpl->cy));
    EXPECT_FALSE(window->windowTitle().contains('&')) << window->windowTitle().toStdString();

    const QRect inside = window->rect();
    const std::size_t count = tpl->controls.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Control& a = window->controlAt(i);
        if (!a.visible) continue;
        const QWidget* w = window->widgets()[i];
        SCOPED_TRACE(Name(*window, i));
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->geometry().isEmpty());
        EXPECT_TRUE(inside.contains(w->geometry())) << "outside the window";
        for (std::size_t j = i + 1; j < count; ++j) {
            const Control& b = window->controlAt(j);
            if (!b.visible || a.kind() == ControlKind::GroupBox || b.kind() == ControlKind::GroupBox ||
                MayOverlap(a, b))
                continue;
            EXPECT_FALSE(w->geometry().intersects(window->widgets()[j]->geometry())) << "overlaps " << Name(*window, j);
        }
        // Captions never show the mnemonic marker.
        for (const char* property : {"text", "title"}) {
            const QVariant text = w->property(property);
            if (text.isValid() && !a.text.empty()) {
                EXPECT_EQ(text.toString().remove("&&").count('&'), 0) << text.toString().toStdString();
            }
        }
    }
    dialog.destroyWindow();
}

INSTANTIATE_TEST_SUITE_P(AddOnDialogs, TemplateLayout, ::testing::ValuesIn(AddOnDialogTemplateIds()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Dialog" + std::to_string(info.param);
                         });

}  // namespace
