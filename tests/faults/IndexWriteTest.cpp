// The street index (command 1341) on a full disk: the failed write of the
// index file fails the command - the error box names the file and the
// system's reason, no success is told - and leaves the previous file.
#include "tests/faults/FaultFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace faults {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

// `count` streets in the small area of the scenario's district, long names
// so that their index is far larger than anything else the run writes.
std::string streets(int count) {
    std::string json = "{\"type\": \"FeatureCollection\", \"name\": \"quartier\", \"features\": [\n";
    for (int i = 0; i < count; ++i) {
        const double x = 4.8312 + 0.00004 * (i % 100), y = 45.7602 + 0.0003 * (i / 100);
        json += std::string(i ? ",\n" : "") + "{\"type\": \"Feature\", \"properties\": {\"nom\": \"Rue numéro " +
                std::to_string(1000 + i) +
                " du quartier de la Presqu'île\"}, \"geometry\": {\"type\": " + "\"LineString\", \"coordinates\": [[" +
                std::to_string(x) + ", " + std::to_string(y) + "], [" + std::to_string(x + 0.00002) + ", " +
                std::to_string(y + 0.0002) + "]]}}";
    }
    return json + "\n]}\n";
}

// The scenario's atlas over the district, its streets selected, then the
// index of pages and cells written into street_index.txt.
std::string indexScript(int count, const std::string& outcome) {
    return "map new \"Ville\"\n"
           "map import \"quartier.geojson\" type \"Voirie\"\n"
           "command 1311\n"
           "  @167 click 1077\n"
           "  @167 click 1\n"
           "  answer IDYES \"ne contiendra qu'un seul carreau par tuile\"\n"
           "  answer IDOK \"Atlas paramétré avec succès.\"\n"
           "command 1312\n"
           "drag 6420000 50685000 6430000 50700000\n"
           "  @169 click 1079\n"
           "  @169 click 1\n"
           "query \"Select From \\\"Voirie\\\", \\\"quartier\\\" Options (Memorize)\"\n"
           "expect \"selected " +
           std::to_string(count) +
           " objects\"\n"
           "command 1341\n"
           "  @100 custom 1001 \"select Atlas\\\\Pages_Atlas\\\\NumPage\"\n"
           "  @100 custom 1001 \"select Atlas\\\\Carreaux_Atlas\\\\NumCarreau\"\n"
           "  @100 click 1009\n"
           "  @100 custom 1003 \"select Voirie\\\\quartier\"\n"
           "  @100 custom 1006 \"select Voirie\\\\quartier\\\\nom\"\n"
           "  @100 click 1013\n"
           "  @100 type 1005 \"street_index.txt\"\n"
           "  @100 click 1\n" +
           outcome;
}

class IndexWriteTest : public FaultTest {};

TEST_F(IndexWriteTest, AFullDiskFailsTheIndexAndKeepsThePreviousFile) {
    constexpr int kStreets = 300;
    writeFile(folder() / "quartier.geojson", streets(kStreets));
    const fs::path index = folder() / "street_index.txt";

    // Without a limit the index is written and told.
    runToEnd(xgorun(indexScript(kStreets, "  answer IDOK \"" + std::to_string(kStreets) +
                                              " objets de la sélection ont été indéxés.\"\n"
                                              "expect \"dialog closed 100\"\n"),
                    "whole.xgs"));
    ASSERT_GT(fs::file_size(index), 16u * 1024);

    // The disk full below the index: the error box, then the dialog still
    // open (cancelled here); an unanswered success box would fail the script.
    const std::string previous = "index précédent\r\n";
    writeFile(index, previous);
    ChildOptions job = xgorun(indexScript(kStreets,
                                          "  answer IDOK \"Erreur lors de la création de l'index !\"\n"
                                          "  @100 click 2\n"
                                          "expect \"dialog closed 100\"\n"));
    job.fileSizeLimit = 16 * 1024;
    ChildProcess child(job);
    EXPECT_TRUE(child.exitedWith(0)) << child.output();
    const std::string& out = child.output();
    const std::size_t at = out.find("Erreur lors de la création de l'index !");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string box = out.substr(at, out.find("IDOK", at) - at);
    EXPECT_NE(box.find("street_index.txt"), std::string::npos) << box;
    EXPECT_NE(box.find(std::strerror(EFBIG)), std::string::npos) << box;
    EXPECT_EQ(out.find("ont été indéxés"), std::string::npos) << out;
    EXPECT_EQ(readFile(index), previous);
    EXPECT_TRUE(temporariesOf(folder(), "street_index.txt").empty());
}

}  // namespace
}  // namespace faults
