// A process killed while it replaces a file - map document, registry, atlas
// export, printed PDF - leaves the previous file byte for byte, or the
// complete new one: never a half-written file under the target's name.
#include "platform/registry/Registry.h"
#include "tests/faults/FaultFixture.h"
#include "tests/faults/KillPoints.h"
#include "tests/faults/PdfCheck.h"

#include <gtest/gtest.h>

namespace faults {
namespace {

using testsupport::readFile;
using testsupport::writeFile;

class KillTest : public FaultTest {
protected:
    long pagesIn(const std::string& document) const {
        return selectedCount(runToEnd(xgorun(countPagesScript(document), "count.xgs")));
    }

    // Each point from the same previous file; `check` judges what a kill left.
    void killAtEachPoint(const ChildOptions& job, const fs::path& dir, const std::string& target,
                         const std::vector<KillPoint>& points, const std::function<void(const std::string&)>& check) {
        const std::string previous = readFile(dir / target);
        int midWrite = 0;
        for (const KillPoint& point : points) {
            SCOPED_TRACE(point.name);
            writeFile(dir / target, previous);
            const KillOutcome outcome = runAndKill(job, dir, target, point);
            midWrite += outcome.temporaryLeft ? 1 : 0;
            const std::string now = readFile(dir / target);
            if (now != previous) check(now);
        }
        // Timing decides where each kill lands; over the points, at least one
        // must have hit the writer while its temporary was there.
        EXPECT_GT(midWrite, 0) << "no kill landed during the write";
        // The next complete write leaves no temporary of the dead writers.
        writeFile(dir / target, previous);
        runToEnd(job);
        EXPECT_TRUE(temporariesOf(dir, target).empty());
    }
};

TEST_F(KillTest, MapSave) {
    runToEnd(xgorun(atlasScript(2, 2) + "map save \"carte.gpkg\"\n", "before.xgs"));
    const std::string job = atlasScript(16, 16);
    runToEnd(xgorun(job + "map save \"reference.gpkg\"\n", "reference.xgs"));
    const long expected = pagesIn("reference.gpkg");
    ASSERT_GT(expected, pagesIn("carte.gpkg"));

    killAtEachPoint(xgorun(job + "map save \"carte.gpkg\"\n"), folder(), "carte.gpkg", replacementKillPoints(40),
                    [&](const std::string&) {
                        EXPECT_EQ(pagesIn("carte.gpkg"), expected) << "a changed document is the complete new one";
                    });
}

TEST_F(KillTest, RegistryWrite) {
    // Each value is one locked write of the whole registry file.
    constexpr int kValues = 60;
    std::string script;
    for (int i = 0; i < kValues; ++i)
        script += "registry set Software\\KV\\Faults v" + std::to_string(1000 + i) + " \"valeur " + std::to_string(i) +
                  "\"\n";
    const ChildOptions job = xgorun(script);
    const fs::path dir = registryFile().parent_path();
    const std::string target = registryFile().filename().string();
    const std::vector<KillPoint> points = {
        {"temporary made", FolderEvent::Created, false, 1},
        {"first write", FolderEvent::Modified, false, 1},
        {"a later temporary made", FolderEvent::Created, false, 20},
        {"a later temporary written", FolderEvent::Modified, false, 21},
        {"temporary closed", FolderEvent::Closed, false, 1},
        {"first replacement", FolderEvent::MovedIn, true, 1},
        {"a later replacement", FolderEvent::MovedIn, true, 40},
    };
    const std::wstring installed = L"Software\\KV\\OrvalisV47\\Types";
    killAtEachPoint(job, dir, target, points, [&](const std::string& text) {
        plat::RegParseError error;
        const auto content = plat::parseRegText(text, &error);
        ASSERT_TRUE(content) << "line " << error.line << ": " << error.reason;
        const auto& keys = content->hives.at(plat::Hive::CurrentUser).keys;
        EXPECT_FALSE(keys.at(installed).values.empty()) << "the installed settings are kept";
        // The values written so far, each whole, in the order written.
        const auto faults = keys.find(L"Software\\KV\\Faults");
        ASSERT_NE(faults, keys.end());
        const auto& values = faults->second.values;
        for (int i = 0; i < int(values.size()); ++i) {
            const auto v = values.find(L"v" + std::to_wstring(1000 + i));
            ASSERT_NE(v, values.end()) << "value " << i << " of " << values.size();
            EXPECT_EQ(v->second, plat::RegValue::str(L"valeur " + std::to_wstring(i)));
        }
    });
}

TEST_F(KillTest, AtlasExport) {
    const std::string done = "L'exportation du fichier X:\\\\Atlas.txt s'est déroulée correctement !";
    runToEnd(xgorun(atlasScript(2, 2) + exportScript(false, done), "before.xgs"));
    const std::string previous = readFile(driveX() / "Atlas.txt");
    const std::string job = atlasScript(12, 12) + exportScript(true, done);
    // What the job writes when nothing stops it, in a folder of its own.
    ChildOptions reference = xgorun(job, "reference.xgs");
    const fs::path elsewhere = folder() / "reference";
    writeFile(elsewhere / "Atlas.txt", previous);
    reference.environment["ATLAS_DRIVE_X"] = elsewhere.string();
    runToEnd(reference);
    const std::string expected = readFile(elsewhere / "Atlas.txt");
    ASSERT_NE(expected, previous);

    killAtEachPoint(xgorun(job), driveX(), "Atlas.txt", replacementKillPoints(2), [&](const std::string& now) {
        EXPECT_TRUE(now == expected) << "a changed export is the complete new one (" << now.size() << " of "
                                     << expected.size() << " bytes)";
    });
}

TEST_F(KillTest, PdfPrint) {
    // The run's parts go to a temporary folder of the test's own.
    const fs::path parts = folder() / "tmp";
    fs::create_directories(parts);
    auto withParts = [&](ChildOptions o) {
        o.environment["TMPDIR"] = parts.string();
        return o;
    };
    runToEnd(withParts(xgorun(atlasScript(2, 2) + printScript("atlas.pdf"), "before.xgs")));
    const std::string job = atlasScript(4, 4) + printScript("atlas.pdf");
    const long expected =
        sheetsPrinted(runToEnd(withParts(xgorun(atlasScript(4, 4) + printScript("reference.pdf"), "r.xgs"))));
    ASSERT_GT(expected, pdfPages(folder() / "atlas.pdf"));

    killAtEachPoint(withParts(xgorun(job)), folder(), "atlas.pdf", replacementKillPoints(8), [&](const std::string&) {
        EXPECT_EQ(pdfPages(folder() / "atlas.pdf"), expected) << "a changed PDF is the complete new one";
    });
    // The parts of the killed runs went with the run that followed them.
    for (const auto& left : fs::directory_iterator(parts))
        if (left.path().filename().string().rfind("xgo-print-", 0) == 0)
            ADD_FAILURE() << "left behind: " << left.path().filename();
}

}  // namespace
}  // namespace faults
