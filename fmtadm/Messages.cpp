/*
 * Shows a modal box with an OK button, mapping the program's icon enum onto the Qt icon; None
 * keeps NoIcon.
 */
#include "fmtadm/Messages.h"

#include <QMessageBox>

void ShowMessageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
        case MessageIcon::None:
            break;
        case MessageIcon::Warning:
            qtIcon = QMessageBox::Warning;
            break;
        case MessageIcon::Information:
            qtIcon = QMessageBox::Information;
            break;
        case MessageIcon::Critical:
            qtIcon = QMessageBox::Critical;
            break;
    }
    QMessageBox box(qtIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}
