#pragma once
// What the desktop host's tests share: the host window with the add-ons
// loaded, and a user's hands on its dialogs (clicks, typing, choices, the
// next message box answered), screenshots into <build>/screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

#include "apps/xgohost/HostWindow.h"
#include "apps/xgohost/MapCanvas.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/qt/DialogWindow.h"
#include "tests/support/QtApp.h"
#include "tests/support/ScopedRegistry.h"
#include "xgo/session/Services.h"

#include <xgo_host.h>
#include <xgo_scopes.h>

namespace hosttest {

using plat::ui::Dialog;
using plat::ui::qt::DialogWindow;

inline QString ScreenshotDir() {
    const QString dir = QString(ATLAS_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    return dir;
}

inline void Save(QWidget* w, const QString& name) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(ScreenshotDir() + "/" + name + ".png")) << name.toStdString();
}

inline Dialog* OpenDialog(int id) {
    for (Dialog* d : plat::ui::openDialogs())
        if (d->templateId() == id && d->isCreated()) return d;
    return nullptr;
}

// Objects a query finds in the current map (as the scenario's "query" does).
inline long CountFound(const char* text) {
    XGOMAP map = XgoGetCurrentMap();
    long code = 0, position = 0;
    const xgo::QueryScope q(XgoCompileQuery(map, text, &code, &position));
    if (!q || XgoRunQuery(map, q.get()) != 1) return -1;
    const xgo::ListScope found(map, XgoGetHostList(map, XGO_LIST_MEMORIZED));
    return XgoGetListCount(map, found.get());
}

class HostWizard : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::qtApp();
        m_window = std::make_unique<xgohost::HostWindow>();
        m_window->resize(1000, 700);
        m_window->show();
        const auto errors = m_window->startAddOns(
            {std::string(ATLAS_CONFIG_DIR) + "/addons.ini", {std::string(ATLAS_BINARY_DIR) + "/addons"}, {}});
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
    void TearDown() override { m_window.reset(); }

    DialogWindow* Window(int id) {
        Dialog* d = OpenDialog(id);
        return d ? m_window->backend().windowOf(*d) : nullptr;
    }
    template <typename W>
    W* Control(int dialog, int id) {
        DialogWindow* w = Window(dialog);
        return w ? qobject_cast<W*>(w->widget(id)) : nullptr;
    }
    void Click(int dialog, int id) {
        // Buttons, radios, check boxes and clickable pictures alike.
        auto* b = Control<QWidget>(dialog, id);
        ASSERT_NE(b, nullptr) << "control " << id;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << "control " << id;
        // A radio or check box reacts on its mark and its text only.
        const bool marked = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier,
                          marked ? QPoint(b->height() / 2 + 2, b->height() / 2) : b->rect().center());
    }
    void Type(int dialog, int id, const QString& text) {
        auto* e = Control<QLineEdit>(dialog, id);
        ASSERT_NE(e, nullptr) << "control " << id;
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    void Choose(int dialog, int id, const QString& entry) {
        auto* c = Control<QComboBox>(dialog, id);
        ASSERT_NE(c, nullptr) << "control " << id;
        const int index = c->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        // What the drop-down list does when the user picks an entry.
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // Answers the next message box with the button `label`; keeps its text.
    void AnswerNextBox(const QString& label) {
        auto* timer = new QTimer(m_window.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, label] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            m_boxTexts << box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == label) return b->click();
            ADD_FAILURE() << "no button " << label.toStdString() << " in " << box->text().toStdString();
            box->reject();
        });
        timer->start(10);
    }
    // Acts on a modal dialog once it is shown (from inside its loop).
    void WhenShown(int id, std::function<void(DialogWindow&)> act) {
        auto* timer = new QTimer(m_window.get());
        QObject::connect(timer, &QTimer::timeout, [this, timer, id, act] {
            DialogWindow* w = Window(id);
            if (!w || !w->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            act(*w);
        });
        timer->start(10);
    }
    void RunMenu(int id) {
        QAction* action = m_window->commandAction(id);
        ASSERT_NE(action, nullptr) << "command " << id;
        // The menu opens (the add-on gives its states), then the item is clicked.
        auto* menu = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        ASSERT_TRUE(action->isEnabled()) << "command " << id << " is greyed";
        action->trigger();
    }
    long State(int id) { return xgo::Services::current().menuState(id); }

    testsupport::ScopedRegistry m_registry{true};
    std::unique_ptr<xgohost::HostWindow> m_window;
    QStringList m_boxTexts;
};

}  // namespace hosttest
