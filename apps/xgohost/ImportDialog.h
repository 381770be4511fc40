#pragma once
// The desktop's import of vector data (Fichier > Importer des données): the
// file dialog's filter, then a dialog showing the layers the file holds with
// their geometry, size and coordinate system, where the user picks the
// layers and, when some declare no usable system, names the data's system;
// after the import, a short report.
#include <QDialog>
#include <QString>

#include <vector>

class QLineEdit;
class QListWidget;
class QLabel;
class QDialogButtonBox;

namespace xgohost {

// The file dialog's filter: the formats the import reads, OpenStreetMap
// included, in the default entry.
QString importFileFilter();

// A layer as XgoHostDescribeVector gives it.
struct ImportLayer {
    QString name;
    QString geometry;
    long long features = -1;
    QString system;
    bool needsSystem = false;
};

// Parses XgoHostDescribeVector's text.
std::vector<ImportLayer> parseLayerDescriptions(const QString& text);

class ImportDialog : public QDialog {
public:
    ImportDialog(QWidget* parent, const QString& path, std::vector<ImportLayer> layers);

    // The layers chosen, comma-separated ("" when all are).
    QString layers() const;
    // The system typed for data that declare none ("" when none is needed).
    QString crs() const;

    QListWidget* layerList() const { return m_list; }
    QLineEdit* systemEdit() const { return m_crs; }

private:
    void updateState();

    std::vector<ImportLayer> m_layers;
    QListWidget* m_list = nullptr;
    QLineEdit* m_crs = nullptr;
    QLabel* m_crsLabel = nullptr;
    QLabel* m_hint = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

// The text of the report box after an import of `created` objects.
QString importReportText(const QString& path, long created, const QString& report);

}  // namespace xgohost
