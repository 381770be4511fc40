#pragma once
// Shared ground of the fault tests: a private folder (drive X: of the
// scripts), a registry with the installed settings, and the batch host run
// as a child process on scripts built from a few user actions.
#include "tests/faults/ChildProcess.h"
#include "tests/support/ScopedRegistry.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace faults {

namespace fs = std::filesystem;

// An atlas of about `columns` x `rows` A4 portrait pages at 1/5000 with one
// cell per page, made over an empty map through commands 1311 and 1312.
std::string atlasScript(int columns, int rows);
// Its pages printed through the A4 portrait page layout (commands 1333 and
// 1351) into `pdf`, a file name in the working folder.
std::string printScript(const std::string& pdf, const std::string& format = "pdf");
// Command 1316 into X:\Atlas.txt; `overwrite`: the file is there already.
std::string exportScript(bool overwrite, const std::string& expectedBox);
// Opens a map document and selects its pages ("selected N objects").
std::string countPagesScript(const std::string& document);

// The files of `folder` whose name shows they are temporaries of `target`.
std::vector<fs::path> temporariesOf(const fs::path& folder, const std::string& target);
// The number in the first "selected N objects" of a transcript, or -1.
long selectedCount(const std::string& transcript);

class FaultTest : public ::testing::Test {
protected:
    FaultTest();

    // The working folder of every run, and drive X: of the scripts (a folder in it).
    const fs::path& folder() const { return m_folder.path(); }
    fs::path driveX() const { return m_folder / "X"; }
    const fs::path& registryFile() const { return m_registry.path(); }

    // The batch host on `script` (written into the folder), in the folder.
    ChildOptions xgorun(const std::string& script, const std::string& name = "job.xgs") const;
    // The registry tool with its arguments, on the same registry.
    ChildOptions regtool(std::vector<std::string> args) const;

private:
    testsupport::ScopedRegistry m_registry{true};
    testsupport::TempFolder m_folder{"atlas-faults"};
};

// A folder the test process makes read-only for as long as it lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    fs::path m_folder;
};

}  // namespace faults
