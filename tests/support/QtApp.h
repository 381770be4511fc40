#pragma once
// One QApplication for a test program (created on first use, offscreen in CTest).
// It is never destroyed: objects QTest makes (its pointing device) would
// otherwise be deleted twice at exit.
#include <QApplication>

namespace testsupport {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace testsupport
