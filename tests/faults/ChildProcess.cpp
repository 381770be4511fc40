/*
 * Runs a program as a child process and watches a folder with inotify, for fault tests. The
 * constructor builds environment and argv before fork. The child points stdout and stderr at a
 * pipe, applies working folder, file size limit and capability drop, then execs, while a parent
 * thread drains the pipe into m_output. running and wait store the wait status once in m_status,
 * so the child is reaped only once, and wait joins the reader, so output is complete only after
 * the end. FolderWatch::waitFor polls inotify in 20 ms slices until its predicate accepts an
 * event, the child ends, or the deadline passes.
 */
#include "tests/faults/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace faults {

ChildProcess::ChildProcess(const ChildOptions& options) {
    // Everything the child needs is prepared before fork: between fork and
    // exec only async-signal-safe calls are made.
    std::map<std::string, std::string> env;
    // Copying environ into a map lets options.environment replace variables of the same name.
    // Entries without '=' are dropped.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : options.environment)
        env[name] = value;
    // envp and argv point into these strings' buffers, so the strings must outlive execve. args is
    // a non-const copy because data() must give char*.
    std::vector<std::string> envEntries;
    for (const auto& [name, value] : env)
        envEntries.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (auto& e : envEntries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.args;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string folder = options.workingDirectory.string();

    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends at exec. The dup2 copies on descriptors 1 and 2 lack the
    // flag, so the program keeps only those.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        // Exit 126 marks a failed chdir or setrlimit, and 127 a failed execve. execve does no PATH
        // search, so args[0] must be a path.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
        if (options.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);  // stays ignored across exec
            const rlimit limit{rlim_t(*options.fileSizeLimit), rlim_t(*options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        if (options.obeyFileModes && ::geteuid() == 0) {
            // Dropped from the bounding set, they are not given back by exec.
            for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
                if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) ::_exit(kCannotDropOverride);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // Closing the parent's write end lets read return 0 once the child's copies are closed.
    // Otherwise the reader would never end.
    m_outputFd = pipeFds[0];
    // Drained all along, so a talkative child never blocks on a full pipe.
    m_reader = std::thread([this] {
        char buffer[4096];
        for (;;) {
            // A read interrupted by a signal is retried, while end of file or any other error ends
            // the thread.
            const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
            if (n > 0)
                m_output.append(buffer, std::size_t(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
    });
}

ChildProcess::~ChildProcess() {
    // Waiting after the kill reaps the child and joins the reader before its members are
    // destroyed.
    if (running()) kill();
    wait();
}

bool ChildProcess::running() {
    if (m_status) return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    // waitpid with WNOHANG returns 0 while the child runs, leaving m_status empty.
    if (done == m_pid) m_status = status;
    return !m_status;
}

void ChildProcess::kill() {
    // With a status stored the pid is already reaped, so no signal is sent to it.
    if (!m_status) ::kill(m_pid, SIGKILL);
}

int ChildProcess::wait() {
    if (!m_status) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {}
        m_status = status;
    }
    // The joinable check makes later calls skip the join and the second close of the pipe.
    if (m_reader.joinable()) {
        m_reader.join();
        ::close(m_outputFd);
    }
    return *m_status;
}

bool ChildProcess::exitedWith(int code) {
    const int status = wait();
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

bool ChildProcess::killed() {
    const int status = wait();
    // Only death by SIGKILL counts, so a child ended by any other signal gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

const std::string& ChildProcess::output() {
    wait();
    return m_output;
}

namespace {
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;
}

FolderWatch::FolderWatch(const std::filesystem::path& folder) : m_folder(folder) {
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0 || ::inotify_add_watch(m_fd, folder.c_str(), kWatchedEvents) < 0)
        throw std::runtime_error("inotify failed on " + folder.string() + ": " + std::strerror(errno));
}

FolderWatch::~FolderWatch() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FolderWatch::waitFor(ChildProcess& child, const std::function<bool(const FolderEvent&)>& stop,
                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The alignment makes the casts to inotify_event below well aligned.
    alignas(inotify_event) char buffer[64 * 1024];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{m_fd, POLLIN, 0};
        // The short timeout only notices a child that ended without the event.
        if (::poll(&p, 1, 20) <= 0) {
            if (!child.running()) return false;
            continue;
        }
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A record is the fixed header plus len bytes of padded name. With a 16-byte header
            // and len 16, the next record starts 32 bytes on.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events without a name concern the watched folder itself and are skipped.
            if (event->len == 0) continue;
            FolderEvent e{FolderEvent::Created, event->name};
            // A folder made in the watched one (a writer's private folder):
            // its files are watched too, named "<folder>/<file>".
            if (auto sub = m_subfolders.find(event->wd); sub != m_subfolders.end()) e.name = sub->second + "/" + e.name;
            // Names from subfolders already contain '/', so only folders made directly in the
            // watched one are added, one level deep.
            if ((event->mask & IN_CREATE) && (event->mask & IN_ISDIR) && e.name.find('/') == std::string::npos) {
                const int wd = ::inotify_add_watch(m_fd, (m_folder / e.name).c_str(), kWatchedEvents);
                if (wd >= 0) m_subfolders[wd] = e.name;
            }
            // A mask with several bits takes the first match in this order. Created stays when
            // none of the three is set.
            if (event->mask & IN_MODIFY)
                e.kind = FolderEvent::Modified;
            else if (event->mask & IN_CLOSE_WRITE)
                e.kind = FolderEvent::Closed;
            else if (event->mask & IN_MOVED_TO)
                e.kind = FolderEvent::MovedIn;
            // The remaining events already read into the buffer are discarded.
            if (stop(e)) return true;
        }
    }
    return false;
}

std::string runToEnd(const ChildOptions& options) {
    ChildProcess child(options);
    const bool ok = child.exitedWith(0);
    // The last argument names the run in the failure message, with the child's captured output.
    EXPECT_TRUE(ok) << options.args.back() << " failed:\n" << child.output();
    return child.output();
}

}  // namespace faults
