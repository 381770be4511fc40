// fmtadm: administration of the page formats and scales the atlas add-on
// offers. Login, then one editor window; the lists live in the registry of
// the current user, which the add-on reads when the host starts.
#include "fmtadm/FrmBdr.h"
#include "fmtadm/FrmConnexion.h"
#include "fmtadm/MGlobal.h"
#include "platform/registry/Registry.h"

#include <QApplication>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Arguments are not used (the add-on passes the program's own path).
    QApplication app(argc, argv);

    std::string problems;
    if (!plat::installFirstRunSettings(false, &problems))
        std::fprintf(stderr, "fmtadm: installed settings: %s\n", problems.c_str());

    MGlobal global(plat::Registry::current());
    {
        FrmConnexion login(global);
        if (login.exec() != QDialog::Accepted) return 0;
    }
    FrmBdr editor(global);
    editor.show();
    return app.exec();
}
