// The desktop's import (Fichier > Importer des données): the layers and
// systems the file holds are shown, a file in metres without a declared
// system asks for one before the import, and a report follows.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "apps/xgohost/ImportDialog.h"
#include "tests/apps/xgohost/HostFixture.h"

namespace {

using namespace hosttest;

// One street in Lambert-93 metres, in a GeoJSON without "crs" (which GDAL
// takes for WGS 84) and in one that declares an unknown code.
void WriteStreet(const QString& file, const char* crs) {
    std::ofstream(file.toStdString())
        << R"({"type":"FeatureCollection",)" << crs
        << R"("features":[{"type":"Feature","properties":{"nom":"Rue de la République"},)"
           R"("geometry":{"type":"LineString","coordinates":[[842000,6519000],[842150,6519250]]}}]})";
}

TEST_F(HostWizard, ImportShowsLayersAndSystemsAsksForAMissingSystemAndReports) {
    QTemporaryDir dir;
    const QString metres = dir.filePath("rues.geojson");
    WriteStreet(metres, "");
    EXPECT_TRUE(xgohost::importFileFilter().section(";;", 0, 0).contains("*.pbf")) << "OSM in the default filter";

    // The dialog: the layer with its size and why it has no usable system;
    // Importer waits for a system the import can use.
    char text[4096] = {};
    ASSERT_GT(XgoHostDescribeVector(metres.toUtf8().constData(), text, sizeof text), 0);
    const auto layers = xgohost::parseLayerDescriptions(QString::fromUtf8(text));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].features, 1);
    EXPECT_TRUE(layers[0].needsSystem);
    EXPECT_TRUE(layers[0].system.contains("hors des limites")) << layers[0].system.toStdString();

    int shown = 0;
    auto* timer = new QTimer(m_window.get());
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* dialog = dynamic_cast<xgohost::ImportDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        ++shown;
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_EQ(dialog->layerList()->count(), 1);
        EXPECT_TRUE(dialog->layerList()->item(0)->text().contains("rues"))
            << dialog->layerList()->item(0)->text().toStdString();
        EXPECT_FALSE(ok->isEnabled()) << "no system given yet";
        Save(dialog, "import-asks-system");
        QTest::keyClicks(dialog->systemEdit(), "EPSG:2154");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(dialog->crs(), "EPSG:2154");
        AnswerNextBox("OK");  // the report
        ok->click();
    });
    timer->start(10);
    ASSERT_TRUE(m_window->importVector(metres));
    EXPECT_EQ(shown, 1);
    char system[256] = {};
    XgoHostGetMapCoordinateSystem(XgoGetCurrentMap(), system, sizeof system);
    EXPECT_STREQ(system, "EPSG:2154");
    ASSERT_EQ(m_boxTexts.size(), 1);
    EXPECT_TRUE(m_boxTexts[0].contains("1 objet(s) importé(s)")) << m_boxTexts[0].toStdString();
    EXPECT_TRUE(m_boxTexts[0].contains("Couche rues -> rues : 1 objet(s) créé(s), 0 entité(s) ignorée(s)"))
        << m_boxTexts[0].toStdString();

    // A declared system GDAL does not know is named in the dialog.
    const QString unknown = dir.filePath("inconnu.geojson");
    WriteStreet(unknown, R"("crs":{"type":"name","properties":{"name":"EPSG:999999"}},)");
    ASSERT_GT(XgoHostDescribeVector(unknown.toUtf8().constData(), text, sizeof text), 0);
    const auto declared = xgohost::parseLayerDescriptions(QString::fromUtf8(text));
    ASSERT_EQ(declared.size(), 1u);
    EXPECT_TRUE(declared[0].needsSystem);
    EXPECT_TRUE(declared[0].system.contains("EPSG:999999")) << declared[0].system.toStdString();
}

}  // namespace
