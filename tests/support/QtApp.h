#pragma once
// One QApplication for a test program (created on first use, offscreen in CTest).
#include <QApplication>

namespace testsupport {

inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace testsupport
