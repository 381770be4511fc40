// A write that fails - the disk full (a file size limit on the child), the
// folder read-only - is reported with a clear message and keeps the
// previous file as it was.
#include "tests/faults/FaultFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace faults {
namespace {

using testsupport::readFile;

enum class Fault { NoSpace, NoPermission };

struct WriteJob {
    const char* name;
    std::string before;                 // script writing the previous file
    std::string job;                    // script replacing it with a larger one
    fs::path target;                    // relative to the working folder
    bool answered;                      // the add-on shows the failure in a box the script answers
    std::vector<std::string> messages;  // in the failure's line of the output, each
    bool saysWhy;                       // ...and so is the system's reason
};

const std::string kExportFailed = "L'exportation du fichier X:\\\\Atlas.txt ne s'est pas déroulée correctement !";

std::vector<WriteJob> writeJobs() {
    const std::string exported = "L'exportation du fichier X:\\\\Atlas.txt s'est déroulée correctement !";
    return {
        {"export",
         atlasScript(2, 2) + exportScript(false, exported),
         atlasScript(12, 12) + exportScript(true, kExportFailed),
         "X/Atlas.txt",
         true,
         {"ne s'est pas déroulée correctement"},
         false},
        {"pdf print",
         atlasScript(2, 2) + printScript("out/atlas.pdf"),
         atlasScript(4, 4) + printScript("out/atlas.pdf"),
         "out/atlas.pdf",
         false,
         {"print failed", "out/atlas.pdf"},
         true},
        {"png print",
         atlasScript(2, 2) + printScript("out/atlas.png", "png"),
         atlasScript(4, 4) + printScript("out/atlas.png", "png"),
         "out/atlas-0001.png",
         false,
         {"print failed", "out/atlas-0"},
         true},
        {"map save",
         atlasScript(2, 2) + "map save \"out/carte.gpkg\"\n",
         atlasScript(16, 16) + "map save \"out/carte.gpkg\"\n",
         "out/carte.gpkg",
         false,
         {"out/carte.gpkg"},
         true},
    };
}

class WriteFailureTest : public FaultTest, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override { fs::create_directories(folder() / "out"); }
};

TEST_P(WriteFailureTest, IsReportedAndKeepsThePreviousFile) {
    for (const WriteJob& w : writeJobs()) {
        SCOPED_TRACE(w.name);
        runToEnd(xgorun(w.before, "before.xgs"));
        const fs::path target = folder() / w.target;
        const std::string previous = readFile(target);
        ASSERT_FALSE(previous.empty());

        ChildOptions job = xgorun(w.job);
        std::optional<ReadOnlyFolder> readOnly;
        if (GetParam() == Fault::NoSpace) {
            // Far below any of the new files, above what the run writes besides.
            job.fileSizeLimit = 16 * 1024;
        } else {
            readOnly.emplace(target.parent_path());
            job.obeyFileModes = true;
        }
        ChildProcess child(job);
        if (child.exitedWith(kCannotDropOverride)) GTEST_SKIP() << "root here cannot give up ignoring file modes";
        EXPECT_TRUE(child.exitedWith(w.answered ? 0 : 1)) << child.output();
        // The message box's line, or the line where the script failed.
        const std::string& out = child.output();
        const std::size_t at = out.find(w.answered ? "message box \"ATLAS\" MB_OK" : "job.xgs:");
        const std::string line = at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
        std::vector<std::string> expected = w.messages;
        if (w.saysWhy) expected.push_back(std::strerror(GetParam() == Fault::NoSpace ? EFBIG : EACCES));
        for (const std::string& message : expected)
            EXPECT_NE(line.find(message), std::string::npos) << "\"" << message << "\" not in:\n" << out;
        readOnly.reset();
        EXPECT_EQ(readFile(target), previous) << "the previous file is kept";
        EXPECT_TRUE(temporariesOf(target.parent_path(), w.target.filename().string()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFailureTest, ::testing::Values(Fault::NoSpace, Fault::NoPermission),
                         [](const auto& info) { return info.param == Fault::NoSpace ? "NoSpace" : "NoPermission"; });

}  // namespace
}  // namespace faults
