#pragma once
// Editor window of the administration program: the page formats and the
// scales the add-on offers, each with add, delete and modify.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct MGlobal;

class FrmBdr : public QWidget {
public:
    explicit FrmBdr(MGlobal& global, QWidget* parent = nullptr);

    QGroupBox* FraFormat;
    QListWidget* LstFormat;
    QLabel* LblForNom;
    QLineEdit* TxtForNom;
    QLabel* LblForLar;
    QLineEdit* TxtForLar;
    QLabel* LblForHau;
    QLineEdit* TxtForHau;
    QLabel* LblForEpa;
    QLineEdit* TxtForEpa;
    QPushButton* CmdForAdd;
    QPushButton* CmdForSup;
    QPushButton* CmdForMod;

    QGroupBox* FraEch;
    QListWidget* LstEch;
    QLabel* LblEchVal;
    QLineEdit* TxtEchVal;
    QPushButton* CmdEchAdd;
    QPushButton* CmdEchSup;
    QPushButton* CmdEchMod;

    QPushButton* CmdQuitter;

    // Reads both lists again and disables the six buttons (done at opening).
    void Form_Load();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFormatFrame();
    void buildScaleFrame();

    void LoadFormats();
    void LoadScales();

    void LstFormat_Click(int row);
    void LstEch_Click(int row);
    void FormatBoxes_Change();
    void TxtEchVal_Change();

    void CmdForAdd_Click();
    void CmdForSup_Click();
    void CmdForMod_Click();
    void CmdEchAdd_Click();
    void CmdEchSup_Click();
    void CmdEchMod_Click();

    QString formatEntryText() const;
    void formatsChanged();
    void scalesChanged();
    void showWriteError(long result, const QString& title);

    MGlobal& m_global;
};
