#pragma once
// A program of the system run as a child process for fault tests: its own
// environment, optionally a file size limit (a disk that fills up), its
// output captured, and SIGKILL sent when a marker shows in a folder.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace faults {

struct ChildOptions {
    std::vector<std::string> args;  // args[0]: the program's path
    std::filesystem::path workingDirectory;
    std::map<std::string, std::string> environment;  // set on top of the test's own
    // RLIMIT_FSIZE in bytes, SIGXFSZ ignored: writes past it fail with EFBIG.
    std::optional<unsigned long long> fileSizeLimit;
    // Run as root, the child gives up the capabilities that let root ignore
    // file modes, so a read-only folder stops it as it stops any user. A
    // system that refuses makes the child exit with kCannotDropOverride.
    bool obeyFileModes = false;
};

inline constexpr int kCannotDropOverride = 125;

class ChildProcess {
public:
    explicit ChildProcess(const ChildOptions& options);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    // Whether the child is still running (reaps it when it ended).
    bool running();
    void kill();
    // Waits for the end; the raw wait status.
    int wait();
    bool exitedWith(int code);
    bool killed();
    // Standard output and error, once the child ended.
    const std::string& output();

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    int m_outputFd = -1;
    std::thread m_reader;
    std::string m_output;
};

// The events of one folder (inotify): files made, written, closed and renamed
// into it, by name, and those of the folders made in it ("<folder>/<file>").
struct FolderEvent {
    enum Kind { Created, Modified, Closed, MovedIn } kind;
    std::string name;
};

class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Reads events until `stop` answers true for one (true) or the child
    // ends or the time runs out (false).
    bool waitFor(ChildProcess& child, const std::function<bool(const FolderEvent&)>& stop,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    std::filesystem::path m_folder;
    int m_fd = -1;
    std::map<int, std::string> m_subfolders;  // watch -> folder name
};

// Runs `options` to its end; fails the test when it does not exit with 0.
std::string runToEnd(const ChildOptions& options);

}  // namespace faults
