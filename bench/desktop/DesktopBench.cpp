// The desktop host on the demo town (2 000 streets with buildings):
// - start-up: the real xgohost program, offscreen, from its start to the
//   first picture of the town painted (goal: under 1 s);
// - redraw: the map view at full screen (1920 x 1080) panned, each picture
//   drawn on the view's worker thread (goal: under 100 ms each).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "TownGenerator.h"
#include "apps/xgohost/HostWindow.h"
#include "apps/xgohost/MapCanvas.h"

#include <xgo_host.h>

namespace {

// Made in main and gone before main returns: a Qt application destroyed
// among the exit handlers outlives the input devices it deletes.
QApplication* g_app = nullptr;

QApplication& App() {
    return *g_app;
}

// The demo town saved once in a temporary folder.
const QString& DemoTown() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString town = dir.filePath("town.gpkg");
        XgoSessionCreate();
        XGOMAP map = XgoHostNewMap("town");
        towngen::generateTown(map, towngen::TownOptions{});
        XgoHostSaveDocument(map, town.toUtf8().constData());
        XgoSessionDestroy();
        return town;
    }();
    return path;
}

void BM_DesktopStartupToFirstFrame(benchmark::State& state) {
    App();
    const QString town = DemoTown();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ATLAS_CONFIG_DIR", ATLAS_CONFIG_DIR);
    for (auto _ : state) {
        QProcess host;
        host.setProcessEnvironment(env);
        QElapsedTimer wall;
        wall.start();
        host.start(XGOHOST_PROGRAM, {"--exit-after-first-frame", town});
        if (!host.waitForFinished(60000) || host.exitCode() != 0) {
            state.SkipWithError("xgohost did not start");
            break;
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // The program's own figure: from main() to the picture painted.
        const QByteArray out = host.readAllStandardOutput();
        const auto at = out.indexOf("first frame: ");
        if (at >= 0) state.counters["in_program_ms"] = out.mid(at + 13).split(' ').front().toDouble();
    }
}
BENCHMARK(BM_DesktopStartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DesktopRedrawFullScreen(benchmark::State& state) {
    App();
    const QString town = DemoTown();
    auto window = std::make_unique<xgohost::HostWindow>();
    window->resize(1920, 1080);
    window->show();
    window->startAddOns({std::string(ATLAS_CONFIG_DIR) + "/addons.ini", {ATLAS_ADDON_DIR}, {}});
    if (!window->openDocument(town)) {
        state.SkipWithError("the demo town did not open");
        return;
    }
    xgohost::MapCanvas* canvas = window->canvas();
    canvas->waitForRender();
    QApplication::processEvents();
    // Zoomed on the centre (state.range(0) = 0: the whole town).
    if (state.range(0)) canvas->zoomBy(4.0, canvas->rect().center());
    canvas->waitForRender();
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        canvas->panBy(QPoint((step++ % 2) ? 60 : -60, 0));
        canvas->waitForRender();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QApplication::processEvents();
    }
    state.counters["width"] = canvas->width();
    state.counters["height"] = canvas->height();
    window.reset();
}
// Argument: the whole town (0) or zoomed four times on its centre (1).
BENCHMARK(BM_DesktopRedrawFullScreen)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    g_app = &app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
