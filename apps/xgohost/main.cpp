// xgohost: the desktop host. Opens a map document given on the command line
// and the add-ons of the add-on list.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/xgohost/HostWindow.h"
#include "apps/xgohost/MapCanvas.h"
#include "platform/paths/InstallLayout.h"
#include "platform/registry/Registry.h"

namespace {

void Usage() {
    std::cerr << "usage: xgohost [--addons LIST | --no-addons] [--exit-after-first-frame] [MAP.gpkg]\n"
                 "  LIST   add-on list (default: addons.ini of the config directory)\n"
                 "  --exit-after-first-frame  prints the start-up time once the map is drawn, then quits\n";
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("xgohost"));
    // Qt's own dialogs (file dialogs, standard buttons) speak the program's
    // language when Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    xgohost::HostOptions options;
    bool noAddOns = false;
    bool exitAfterFirstFrame = false;
    QString document;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--addons" && i + 1 < args.size()) {
            options.addOnList = args[++i].toStdString();
        } else if (arg == "--exit-after-first-frame") {
            exitAfterFirstFrame = true;
        } else if (arg == "--no-addons") {
            noAddOns = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.startsWith('-') && document.isEmpty()) {
            document = arg;
        } else {
            Usage();
            return 2;
        }
    }
    if (noAddOns)
        options.addOnList.clear();
    else if (options.addOnList.empty())
        options.addOnList = (plat::configDirectory() / "addons.ini").string();
    // The installed modules; in the build tree, the build's own.
    if (const auto installed = plat::installedAddOnDirectory(); !installed.empty())
        options.addOnDirs.push_back(installed.string());
#ifdef ATLAS_ADDON_DIR
    if (plat::runningFromBuildTree()) options.addOnDirs.push_back(ATLAS_ADDON_DIR);
#endif
    // fmtadm beside xgohost when installed, in its build folder otherwise.
    options.programDirs.push_back(QCoreApplication::applicationDirPath().toStdString());
#ifdef ATLAS_FMTADM_DIR
    if (plat::runningFromBuildTree()) options.programDirs.push_back(ATLAS_FMTADM_DIR);
#endif

    xgohost::HostWindow window;
    window.show();
    const auto errors = window.startAddOns(options);
    if (!errors.empty()) {
        QString text = QStringLiteral("Des modules n'ont pas pu être chargés :");
        for (const auto& e : errors)
            text += "\n" + QString::fromStdString(e);
        QMessageBox::warning(&window, QStringLiteral("xgohost"), text);
    }
    const bool opened = !document.isEmpty() && window.openDocument(document);
    if (exitAfterFirstFrame) {
        if (!document.isEmpty() && !opened) return 1;
        // Start-up measure: from the start of main to the first picture of
        // the map painted (or to the idle window without a map).
        auto report = [&app, &window, &started] {
            window.canvas()->repaint();
            std::cout << "first frame: " << started.elapsed() << " ms" << std::endl;
            QTimer::singleShot(0, &app, &QApplication::quit);
        };
        // The first picture only (the hook stays: clearing it from inside
        // would destroy the running function).
        if (opened)
            window.canvas()->onRendered = [report, &window, reported = false]() mutable {
                if (reported) return;
                reported = true;
                QTimer::singleShot(0, &window, report);
            };
        else
            QTimer::singleShot(0, &window, report);
    }
    return app.exec();
}
