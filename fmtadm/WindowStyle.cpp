/*
 * Gives a window a fixed size with only a title and a close button, and centres it on its own
 * screen, or on the primary screen when it has none.
 */
#include "fmtadm/WindowStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void ApplyFixedWindowStyle(QWidget* window) {
    // A dialog-type window: most window managers keep it off the task bar.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    // The layout is settled before setFixedSize, so the fixed size matches the finished contents.
    window->adjustSize();
    window->setFixedSize(window->sizeHint());
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}
