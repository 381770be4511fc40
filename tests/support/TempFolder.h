#pragma once
// A private temporary folder per test (tests run in parallel), removed with
// everything in it when the object goes; and whole-file read/write helpers.
#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    // Made under the system's temporary folder as "<prefix>-XXXXXX".
    explicit TempFolder(const std::string& prefix = "atlas-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Writes `bytes` as the whole file, making its folders.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

}  // namespace testsupport
