#pragma once
// Login window of the administration program. Accepted when the user name
// and password match the stored login; rejected by "Quitter" or after the
// third failed attempt, which ends the program.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct MGlobal;

class FrmConnexion : public QDialog {
public:
    explicit FrmConnexion(MGlobal& global, QWidget* parent = nullptr);

    QGroupBox* FraCon;
    QLabel* LblLogin;
    QLineEdit* TxtLogin;
    QLabel* LblMdp;
    QLineEdit* TxtMdp;
    QPushButton* CmdOk;
    QPushButton* CmdAnnuler;

    static constexpr int kMaxAttempts = 3;

private:
    void CmdOk_Click();
    void CmdAnnuler_Click();

    MGlobal& m_global;
};
