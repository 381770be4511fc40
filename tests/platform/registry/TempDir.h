/*
 * Gives each test a private temporary directory, created with mkdtemp and removed with its
 * contents when the object dies. It also provides helpers that write and read whole files as raw
 * bytes and the header line that starts a registry file.
 */
#pragma once
// A private temporary directory per test (tests run in parallel).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace regtest {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "atlas-reg-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the buffer in place, so path_ is set only after a
        // directory was really created. Otherwise the constructor throws.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is removed so that two objects never delete the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    // Missing parent folders are created first, and the file is truncated so no older bytes
    // remain.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

}  // namespace regtest
