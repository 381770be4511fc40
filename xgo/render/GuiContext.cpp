/*
 * Creates an offscreen QGuiApplication on demand for processes that have none.
 */
#include "xgo/render/GuiContext.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

namespace xgo::render {

bool ensureGuiApplication() {
    // An existing QCoreApplication cannot be replaced, so only a GUI one counts.
    if (QCoreApplication* app = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(app) != nullptr;
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "xgo";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(argc, argv));
    return true;
}

}  // namespace xgo::render
