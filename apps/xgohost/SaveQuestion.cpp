/*
 * Shows a modal warning box with three French buttons and turns the button clicked into a
 * SaveAnswer.
 */
#include "apps/xgohost/SaveQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace xgohost {

SaveAnswer askToSave(QWidget* parent, const QString& caption, const QString& text, const QString& objectName) {
    QMessageBox ask(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    ask.setObjectName(objectName);
    QPushButton* save = ask.addButton(QStringLiteral("Enregistrer"), QMessageBox::AcceptRole);
    QPushButton* drop = ask.addButton(QStringLiteral("Ne pas enregistrer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = ask.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    ask.setDefaultButton(save);
    ask.setEscapeButton(cancel);
    ask.exec();
    // Drop comes only from the destructive button and Save only from the save button; Annuler,
    // Escape or closing the box all give Cancel.
    if (ask.clickedButton() == drop) return SaveAnswer::Drop;
    return ask.clickedButton() == save ? SaveAnswer::Save : SaveAnswer::Cancel;
}

}  // namespace xgohost
