// The program and the registry tool write the same registry file at the same
// time; neither loses the other's values.
#include "FmtAdmFixture.h"

#include "fmtadm/FrmBdr.h"

#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>

namespace {

TEST_F(FmtAdmTest, ProgramAndRegistryToolKeepEachOthersValues) {
    setList(kFormatsKey, {L"A4\\210\\297\\10"});
    setList(kEchellesKey, {L"5000"});
    FrmBdr w(global());
    w.show();

    // The tool must not install the configuration into this registry.
    const std::filesystem::path emptyConfig = dir() / "no-config";
    std::filesystem::create_directories(emptyConfig);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ATLAS_REGISTRY", QString::fromStdString(registryFile().string()));
    env.insert("ATLAS_CONFIG_DIR", QString::fromStdString(emptyConfig.string()));
    env.remove("ATLAS_REGISTRY_MACHINE");

    constexpr int kRounds = 12;
    std::vector<std::unique_ptr<QProcess>> tools;
    for (int i = 0; i < kRounds; ++i) {
        auto tool = std::make_unique<QProcess>();
        tool->setProcessEnvironment(env);
        tool->start(REGTOOL_PATH, {"set", "HKCU\\Software\\KV\\Index", QStringLiteral("Outil%1").arg(i),
                                   QStringLiteral("valeur %1").arg(i)});
        tools.push_back(std::move(tool));
        // Meanwhile the program adds a scale and deletes one.
        type(w.TxtEchVal, QString::number(10000 + i));
        QTest::mouseClick(w.CmdEchAdd, Qt::LeftButton);
        if (i % 3 == 2) {
            w.LstEch->setCurrentRow(0);
            QTest::mouseClick(w.CmdEchSup, Qt::LeftButton);
        }
    }
    for (auto& tool : tools) {
        ASSERT_TRUE(tool->waitForFinished(30000));
        EXPECT_EQ(tool->exitCode(), 0) << tool->readAllStandardError().toStdString();
    }
    for (const auto& m : messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();

    // Scales: 5000 and 10000..10011 added, the first entry deleted four times.
    std::vector<std::wstring> scales = {L"5000"};
    for (int i = 0; i < kRounds; ++i) {
        scales.push_back(std::to_wstring(10000 + i));
        if (i % 3 == 2) scales.erase(scales.begin());
    }
    EXPECT_EQ(valuesOf(kEchellesKey), listValues(scales));
    Values tool;
    for (int i = 0; i < kRounds; ++i)
        tool[L"Outil" + std::to_wstring(i)] = L"valeur " + std::to_wstring(i);
    EXPECT_EQ(valuesOf("Software\\KV\\Index"), tool);
}

}  // namespace
