/*
 * Starts other programs and opens files with the desktop's opener, either for real or through a
 * process-wide sink that receives the request instead. startProgram and shellOpen each fill a
 * ProcessRequest with the requested and the resolved path and hand it to the installed sink when
 * there is one; otherwise they check the target and call spawnDetached. The installed sink is
 * shared state, read and replaced under one mutex. ScopedRecordingProcessSink swaps in a recording
 * sink and puts the previous one back when it is destroyed.
 */
#include "platform/process/Process.h"

#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace plat {
namespace {

// access() checks execute permission for the real user; an empty path is refused before any file
// system call.
bool isExecutableFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

bool endsWithExe(std::wstring_view name) {
    // The size must exceed 4, so ".exe" alone is never matched and stripped to an empty name;
    // "Tool.EXE" matches.
    return name.size() > 4 && pathComponentsEqual(name.substr(name.size() - 4), L".exe");
}

bool hasDirectory(std::wstring_view path) {
    // A slash of either kind, or a drive colon at index 1 ("C:x"), means the caller named a
    // location; "tool" alone goes to the $PATH search.
    return path.find_first_of(L"\\/") != std::wstring_view::npos || (path.size() >= 2 && path[1] == L':');
}

std::optional<fs::path> searchPath(const std::string& name) {
    const char* env = std::getenv("PATH");
    std::string list = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    // The loop runs while pos <= size so the last entry is still read: "/a::/b" yields "/a", ""
    // and "/b", and a trailing ':' yields one empty entry before pos passes the end.
    while (pos <= list.size()) {
        size_t next = list.find(':', pos);
        if (next == std::string::npos) next = list.size();
        std::string dir = list.substr(pos, next - pos);
        pos = next + 1;
        // An empty entry would mean the current folder: a program dropped
        // there must not be taken for a system one.
        if (dir.empty()) continue;
        fs::path candidate = fs::path(dir) / name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> resolveOne(std::wstring_view path) {
    // Bare names are searched as UTF-8; any other path must resolve and be an executable file
    // itself.
    if (!hasDirectory(path)) return searchPath(toUtf8(path));
    auto native = resolvePath(path);
    if (native && isExecutableFile(*native)) return native;
    return std::nullopt;
}

// ok stays false and pid stays 0.
ProcessResult failure(std::string reason) {
    ProcessResult r;
    r.error = std::move(reason);
    return r;
}

// posix_spawn with an argument vector: no shell, stdin from /dev/null, a new
// session, default signal dispositions and an empty signal mask.
ProcessResult spawnDetached(const fs::path& program, const std::vector<std::string>& argv) {
    // The pointers point into the caller's strings, which must outlive posix_spawn below.
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (const auto& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return failure("cannot prepare the process start");
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return failure("cannot prepare the process start");
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child gets the standard descriptors only: no open document, lock
    // or socket of this process leaks into it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // Without POSIX_SPAWN_SETSID the child stays in this process's session.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);
    sigset_t empty, defaults;
    sigemptyset(&empty);
    posix_spawnattr_setsigmask(&attr, &empty);
    sigemptyset(&defaults);
    // Resetting these to their default action keeps a disposition this process ignores, such as
    // SIGPIPE, from carrying over into the child.
    for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, cargv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number rather than setting errno, hence strerror(rc).
    if (rc != 0) return failure("cannot start " + program.string() + ": " + std::strerror(rc));

    // The caller never waits; reap the child so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        // The wait is retried when a signal interrupts it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();

    ProcessResult result;
    result.ok = true;
    result.pid = pid;
    return result;
}

// Function-local statics are built on first use, whatever the order of static initialisation.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<ProcessSink>& installedSink() {
    static std::shared_ptr<ProcessSink> sink;
    return sink;
}

}  // namespace

// The request is recorded even when the answer is a failure; a success carries pid 0.
ProcessResult RecordingProcessSink::launch(const ProcessRequest& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (!failure_.empty()) return failure(failure_);
    ProcessResult r;
    r.ok = true;
    return r;
}

// A copy is returned, taken under the lock.
std::vector<ProcessRequest> RecordingProcessSink::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The failure set by failWith is kept.
void RecordingProcessSink::clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void RecordingProcessSink::failWith(std::string reason) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(reason);
}

void setProcessSink(std::shared_ptr<ProcessSink> sink) {
    std::lock_guard lock(sinkMutex());
    installedSink() = std::move(sink);
}

std::shared_ptr<ProcessSink> processSink() {
    std::lock_guard lock(sinkMutex());
    return installedSink();
}

std::optional<fs::path> resolveProgram(std::wstring_view path) {
    // An embedded NUL is refused here because the native path could not hold it. "conv.exe" is
    // looked up as given first, then as "conv".
    if (path.empty() || path.find(L'\0') != std::wstring_view::npos) return std::nullopt;
    if (auto found = resolveOne(path)) return found;
    if (endsWithExe(path)) return resolveOne(path.substr(0, path.size() - 4));
    return std::nullopt;
}

std::vector<std::string> shellOpenCommand(const fs::path& target) {
    const char* opener = std::getenv("ATLAS_OPENER");
    // An empty $ATLAS_OPENER counts as unset.
    std::string program = (opener && *opener) ? opener : "xdg-open";
    std::string arg = target.string();
    // A relative name starting with '-' must not read as an option.
    if (!arg.empty() && arg[0] == '-') arg = "./" + arg;
    return {program, arg};
}

ProcessResult startProgram(std::wstring_view path, const std::vector<std::wstring>& args) {
    ProcessRequest request;
    request.action = ProcessAction::Start;
    request.requested = std::wstring(path);
    request.args = args;
    auto program = resolveProgram(path);
    // When no executable is found, the sink still sees the mapped path, which may be empty.
    request.resolved = program ? *program : toNative(path);

    // An installed sink answers before any existence check, and nothing is spawned.
    if (auto sink = processSink()) return sink->launch(request);

    if (!program) return failure("program not found: " + toUtf8(path));
    std::vector<std::string> argv{program->string()};
    for (const auto& a : args)
        argv.push_back(toUtf8(a));
    return spawnDetached(*program, argv);
}

ProcessResult shellOpen(std::wstring_view path) {
    ProcessRequest request;
    request.action = ProcessAction::ShellOpen;
    request.requested = std::wstring(path);
    request.resolved = toNative(path);

    if (auto sink = processSink()) return sink->launch(request);

    // Only an existing file or folder: no URL, device, pipe or socket is
    // handed to the desktop's opener.
    if (request.resolved.empty()) return failure("cannot open " + toUtf8(path));
    std::error_code ec;
    // The error_code forms report a missing path as false instead of throwing.
    if (!fs::is_regular_file(request.resolved, ec) && !fs::is_directory(request.resolved, ec))
        return failure("not an existing file or folder: " + request.resolved.string());
    std::vector<std::string> argv = shellOpenCommand(request.resolved);
    // The opener name is resolved like a program, so a bare name goes through $PATH.
    auto opener = resolveProgram(fromUtf8(argv[0]));
    if (!opener) return failure("no program to open files with (" + argv[0] + ")");
    argv[0] = opener->string();
    return spawnDetached(*opener, argv);
}

ScopedRecordingProcessSink::ScopedRecordingProcessSink()
    : sink_(std::make_shared<RecordingProcessSink>()), previous_(processSink()) {
    setProcessSink(sink_);
}

ScopedRecordingProcessSink::~ScopedRecordingProcessSink() {
    setProcessSink(previous_);
}

}  // namespace plat
