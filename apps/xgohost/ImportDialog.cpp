/*
 * Builds the pieces of a vector import: a fixed filter for the file dialog, a parser that turns
 * tab-separated layer lines into ImportLayer records, a dialog that lists those layers as
 * checkable rows and asks for a coordinate system only while a checked layer needs one, and the
 * report text shown afterwards. The dialog keeps m_layers in the same order as the list rows, so
 * row i always reads m_layers[i]. updateState runs again after each check or keystroke and enables
 * Importer only when it has no hint to show. Callers read layers() and crs() once the dialog is
 * accepted.
 */
#include "apps/xgohost/ImportDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>

namespace xgohost {

QString importFileFilter() {
    return QStringLiteral(
        "Données vectorielles (*.gpkg *.shp *.geojson *.json *.osm *.pbf *.fgb *.gml *.kml *.csv);;"
        "OpenStreetMap (*.osm *.pbf);;Tous les fichiers (*)");
}

std::vector<ImportLayer> parseLayerDescriptions(const QString& text) {
    std::vector<ImportLayer> layers;
    // Each non-empty line is one layer with the fields name, geometry, object count, system and a
    // needs-system flag that is true only for "1"; lines with fewer than five fields are skipped
    // and extra fields are ignored. For example, "roads\tLineString\t42\tEPSG:4326\t0" gives roads
    // with 42 objects that needs no system.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 5) continue;
        layers.push_back({f[0], f[1], f[2].toLongLong(), f[3], f[4] == QLatin1String("1")});
    }
    return layers;
}

namespace {

// What the user may type as the data's system.
bool validSystem(const QString& text) {
    // Only "EPSG:" or "epsg:" followed by digits matches, so "Epsg:2154" or "EPSG:" alone are
    // refused; the caller trims the text first.
    static const QRegularExpression code(QStringLiteral("^(EPSG|epsg):[0-9]+$"));
    return text == QLatin1String("local") || code.match(text).hasMatch();
}

}  // namespace

ImportDialog::ImportDialog(QWidget* parent, const QString& path, std::vector<ImportLayer> layers)
    : QDialog(parent), m_layers(std::move(layers)) {
    setWindowTitle(QStringLiteral("Importer %1").arg(QFileInfo(path).fileName()));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Couches à importer (géométrie, objets, système de coordonnées) :")));
    m_list = new QListWidget(this);
    // One row per layer, in order: updateState and layers() rely on row i being m_layers[i].
    for (const ImportLayer& l : m_layers) {
        // A negative count, which is the default of ImportLayer, shows as "? objets".
        const QString count =
            l.features >= 0 ? QStringLiteral("%1 objet(s)").arg(l.features) : QStringLiteral("? objets");
        auto* item = new QListWidgetItem(QStringLiteral("%1 — %2, %3 — %4").arg(l.name, l.geometry, count, l.system));
        item->setToolTip(item->text());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // OpenStreetMap: the streets and areas, as ./atlas make takes them.
        const bool osm = path.endsWith(QLatin1String(".pbf"), Qt::CaseInsensitive) ||
                         path.endsWith(QLatin1String(".osm"), Qt::CaseInsensitive);
        // For .osm and .pbf files only the layers named lines and multipolygons start checked; for
        // any other file every layer does.
        const bool wanted = !osm || l.name == QLatin1String("lines") || l.name == QLatin1String("multipolygons");
        item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
    }
    box->addWidget(m_list);
    m_crsLabel = new QLabel(
        QStringLiteral("Système des données sans système déclaré (EPSG:n, par exemple EPSG:2154 pour le Lambert 93, "
                       "ou « local » pour les garder en mètres sans système) :"));
    m_crsLabel->setWordWrap(true);
    box->addWidget(m_crsLabel);
    m_crs = new QLineEdit(this);
    m_crs->setPlaceholderText(QStringLiteral("EPSG:2154"));
    box->addWidget(m_crs);
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    box->addWidget(m_hint);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Importer"));
    box->addWidget(m_buttons);
    resize(760, 380);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // itemChanged also fires when a check box is toggled, so each check change reruns the
    // validation.
    connect(m_list, &QListWidget::itemChanged, this, [this] { updateState(); });
    connect(m_crs, &QLineEdit::textChanged, this, [this] { updateState(); });
    // Run once here so that the initial checks set the system field's visibility and the Importer
    // button.
    updateState();
}

// Recomputes from scratch whether any layer is checked and whether a checked layer needs a system,
// then shows the matching hint. The button follows the hint: an empty hint means the import can go
// ahead.
void ImportDialog::updateState() {
    bool any = false, needs = false;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() != Qt::Checked) continue;
        any = true;
        needs = needs || m_layers[std::size_t(i)].needsSystem;
    }
    m_crsLabel->setVisible(needs);
    m_crs->setVisible(needs);
    const QString typed = m_crs->text().trimmed();
    QString hint;
    // Example: one checked layer that needs a system and "EPSG:2154 " typed; it is trimmed, it
    // matches, the hint stays empty and Importer is enabled.
    if (!any)
        hint = QStringLiteral("Aucune couche choisie.");
    else if (needs && !validSystem(typed))
        hint = QStringLiteral(
            "Une couche choisie n'a pas de système de coordonnées utilisable : indiquer celui des "
            "données (EPSG:n) ou « local ».");
    m_hint->setText(hint);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(hint.isEmpty());
}

QString ImportDialog::layers() const {
    QStringList chosen;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) chosen << m_layers[std::size_t(i)].name;
    // When every row is checked the answer is empty, meaning all layers. With nothing checked the
    // join is empty too, but updateState keeps Importer disabled then.
    return chosen.size() == m_list->count() ? QString() : chosen.join(QLatin1Char(','));
}

QString ImportDialog::crs() const {
    // The field is hidden when no checked layer needs a system, and then no system is answered
    // even if text was typed earlier.
    return m_crs->isHidden() ? QString() : m_crs->text().trimmed();
}

// The file name and count come first, then a blank line and the report text as it was given.
QString importReportText(const QString& path, long created, const QString& report) {
    return QStringLiteral("%1 : %2 objet(s) importé(s).\n\n%3")
        .arg(QFileInfo(path).fileName())
        .arg(created)
        .arg(report);
}

}  // namespace xgohost
