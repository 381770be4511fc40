/*
 * Builds the login dialog, with the name box filled from the stored login and a masked password
 * box, and checks each press of "Connecter" against the registry through CheckAdministrationLogin.
 * The failure count lives in the shared MGlobal and is reset when the window is built. The third
 * failure shows the last-attempt text and rejects the dialog, and "Quitter" also rejects it.
 * Messages go through MGlobal::message, so whoever built MGlobal decides how they are shown.
 */
#include "fmtadm/FrmConnexion.h"

#include "fmtadm/Login.h"
#include "fmtadm/MGlobal.h"
#include "fmtadm/WindowStyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kUnknownLogin = QStringLiteral("Les Nom et Mot de passe ne sont pas connus du système.");
const QString kLastAttempt =
    QStringLiteral("\n\nAprès 3 tentatives de connections,\nl'outil \"Quillet\" va être fermé.");
const QString kLoginErrorTitle = QStringLiteral("Erreur de connection");
}  // namespace

FrmConnexion::FrmConnexion(MGlobal& global, QWidget* parent) : QDialog(parent), m_global(global) {
    setObjectName(QStringLiteral("FrmConnexion"));
    setWindowTitle(QStringLiteral("Connection"));

    FraCon = new QGroupBox(QStringLiteral("Connection"), this);
    LblLogin = new QLabel(QStringLiteral("Nom"), FraCon);
    // The name box starts with AdministrationUser's answer, so an unset login offers the default
    // user; the password box always starts empty.
    TxtLogin = new QLineEdit(AdministrationUser(global.registryObject.registry()), FraCon);
    LblMdp = new QLabel(QStringLiteral("Mot de passe"), FraCon);
    TxtMdp = new QLineEdit(FraCon);
    TxtMdp->setEchoMode(QLineEdit::Password);
    TxtMdp->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    CmdOk = new QPushButton(QStringLiteral("Connecter"), this);
    CmdAnnuler = new QPushButton(QStringLiteral("Quitter"), this);
    CmdOk->setDefault(true);
    LblLogin->setBuddy(TxtLogin);
    LblMdp->setBuddy(TxtMdp);

    // Each object name matches its member name, so each widget can be looked up with findChild
    // under that name.
    const std::pair<QWidget*, const char*> names[] = {
        {FraCon, "FraCon"}, {LblLogin, "LblLogin"}, {TxtLogin, "TxtLogin"},    {LblMdp, "LblMdp"},
        {TxtMdp, "TxtMdp"}, {CmdOk, "CmdOk"},       {CmdAnnuler, "CmdAnnuler"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    auto* fields = new QGridLayout(FraCon);
    fields->addWidget(LblLogin, 0, 0);
    fields->addWidget(TxtLogin, 0, 1);
    fields->addWidget(LblMdp, 1, 0);
    fields->addWidget(TxtMdp, 1, 1);
    TxtLogin->setMinimumWidth(180);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdAnnuler);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FraCon);
    layout->addLayout(buttons);

    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdAnnuler, &QPushButton::clicked, this, [this] { CmdAnnuler_Click(); });

    // The counter is reset here and not in CmdOk_Click, so each new login window allows
    // kMaxAttempts fresh tries.
    m_global.attemptCounter = 0;
    TxtMdp->setFocus();
    // The style is applied after the layouts are in place, because ApplyFixedWindowStyle fixes the
    // window at its current size hint.
    ApplyFixedWindowStyle(this);
    CentreOnScreen(this);
}

void FrmConnexion::CmdOk_Click() {
    const bool match = CheckAdministrationLogin(m_global.registryObject.registry(), TxtLogin->text(), TxtMdp->text());
    // The password is cleared whatever the outcome, so a retry always starts with an empty box.
    TxtMdp->clear();
    if (match) {
        accept();
        return;
    }
    ++m_global.attemptCounter;
    // With kMaxAttempts at 3, failures 1 and 2 show the plain message and keep the dialog open;
    // failure 3 falls through to the last-attempt message and reject().
    if (m_global.attemptCounter < kMaxAttempts) {
        m_global.message(this, kUnknownLogin, kLoginErrorTitle, MessageIcon::None);
        TxtMdp->setFocus();
        return;
    }
    // The message function returns only once the user has answered, so the text is read before the
    // dialog closes.
    m_global.message(this, kUnknownLogin + kLastAttempt, kLoginErrorTitle, MessageIcon::None);
    reject();
}

void FrmConnexion::CmdAnnuler_Click() {
    reject();
}
