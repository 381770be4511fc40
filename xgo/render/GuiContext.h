// Text drawing needs a Qt GUI application object. Programs without one
// (batch host, generators, tests) get an offscreen one on first use.
#pragma once

namespace xgo::render {

// True when a QGuiApplication exists or could be made; false when the
// process already runs a non-GUI QCoreApplication (texts are then left out).
bool ensureGuiApplication();

}  // namespace xgo::render
