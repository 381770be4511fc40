// xgohost: the desktop host. Opens a map document given on the command line
// and the add-ons of the add-on list.
#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "apps/xgohost/HostWindow.h"
#include "platform/registry/Registry.h"

namespace {

void Usage() {
    std::cerr << "usage: xgohost [--addons LIST | --no-addons] [MAP.gpkg]\n"
                 "  LIST   add-on list (default: addons.ini of the config directory)\n";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("xgohost"));
    xgohost::HostOptions options;
    bool noAddOns = false;
    QString document;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--addons" && i + 1 < args.size()) {
            options.addOnList = args[++i].toStdString();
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
#ifdef ATLAS_ADDON_DIR
    options.addOnDirs.push_back(ATLAS_ADDON_DIR);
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
    if (!document.isEmpty()) window.openDocument(document);
    return app.exec();
}
