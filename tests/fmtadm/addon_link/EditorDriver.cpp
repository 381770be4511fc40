// Runs fmtadm's editor window offscreen on a given registry file and adds one
// format and one scale through its boxes and buttons, as a user would.
// It is a program of its own because the add-on and fmtadm are separate
// programs that share only the registry file.
//
// usage: fmtadm_addon_link_editor <registry file> <name> <width> <height> <band> <scale>
// Exit 0 when both entries were added without any message; 1 otherwise.
#include "fmtadm/FrmBdr.h"
#include "fmtadm/MGlobal.h"
#include "platform/registry/Registry.h"
#include "tests/support/QtTyping.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using testsupport::typeInto;

bool click(QPushButton* button, const char* what) {
    if (!button->isEnabled()) {
        std::fprintf(stderr, "%s: button greyed\n", what);
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s <registry file> <name> <width> <height> <band> <scale>\n", argv[0]);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    plat::Registry registry{std::filesystem::path(argv[1])};
    int shown = 0;
    MGlobal global(registry, [&shown](QWidget*, const QString& text, const QString& title, MessageIcon) {
        ++shown;
        std::fprintf(stderr, "message: %s / %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    });

    FrmBdr window(global);
    window.show();
    const int formatsBefore = window.LstFormat->count();
    const int scalesBefore = window.LstEch->count();

    typeInto(window.TxtForNom, QString::fromUtf8(argv[2]));
    typeInto(window.TxtForLar, QString::fromUtf8(argv[3]));
    typeInto(window.TxtForHau, QString::fromUtf8(argv[4]));
    typeInto(window.TxtForEpa, QString::fromUtf8(argv[5]));
    bool ok = click(window.CmdForAdd, "format");
    typeInto(window.TxtEchVal, QString::fromUtf8(argv[6]));
    ok = click(window.CmdEchAdd, "scale") && ok;

    if (window.LstFormat->count() != formatsBefore + 1 || window.LstEch->count() != scalesBefore + 1) {
        std::fprintf(stderr, "lists not grown: formats %d -> %d, scales %d -> %d\n", formatsBefore,
                     window.LstFormat->count(), scalesBefore, window.LstEch->count());
        ok = false;
    }
    return ok && shown == 0 ? 0 : 1;
}
