/*
 * Checks the process layer against real child programs on a scratch set of drives. Arguments must
 * reach programs without passing through a shell, and Windows-style paths must resolve through
 * drive C: under the scratch folder. It also checks which opener shell-open chooses and what that
 * opener refuses. Children run asynchronously, so each test polls for a side effect with waitFor:
 * a touched file, a changed timestamp or a report line. The fixture clears ATLAS_OPENER and the
 * process sink both before and after every test, so each test starts with the default opener and
 * no recording sink.
 */
#include "platform/process/Process.h"

#include "platform/codepage/CodePage.h"
#include "tests/support/ScopedDrives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Polls every 10 ms for up to 10 s, then checks once more after the deadline, so a condition that
// turns true during the last sleep still counts.
bool waitFor(const std::function<bool()>& condition) {
    auto deadline = steady_clock::now() + seconds(10);
    while (steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return condition();
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        drives_.emplace("atlas-process");
        tmp_ = drives_->folder();
        unsetenv("ATLAS_OPENER");
        plat::setProcessSink(nullptr);
    }
    void TearDown() override {
        unsetenv("ATLAS_OPENER");
        plat::setProcessSink(nullptr);
        // Drives go last, after the opener and sink are reset; drives_ is an optional so it can be
        // built in SetUp and destroyed here rather than with the fixture.
        drives_.reset();
    }
    // Installs a copy of touch(1) as an executable inside drive C:.
    fs::path installTouch(const fs::path& relative) {
        fs::path target = tmp_ / "drives" / "C" / relative;
        fs::create_directories(target.parent_path());
        // With default options copy_file fails on an existing target, so each relative path can be
        // installed once per test; owner_all on the next line makes the copy executable.
        fs::copy_file("/usr/bin/touch", target);
        fs::permissions(target, fs::perms::owner_all);
        return target;
    }
    std::optional<testsupport::ScopedDrives> drives_;
    fs::path tmp_;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    // Characters a shell would act on must arrive as plain text.
    const std::string name = "a b;$(echo x)&`id`|'q\"*.txt";
    fs::path target = tmp_ / name;
    // The whole name travels as one argument; a shell would have split or expanded it, and touch
    // would then create other files or none with this name.
    auto result = plat::startProgram(L"/usr/bin/touch", {plat::fromUtf8(target.string())});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GT(result.pid, 0);
    EXPECT_TRUE(waitFor([&] { return fs::exists(target); }));
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()), 2);  // drives + the file
}

TEST_F(ProcessTest, WindowsProgramPathsResolveThroughDrivesAndDropExe) {
    fs::path program = installTouch("Atlas/Administration/FmtAdm");
    // The add-on appends "\fmtadm.exe" to a directory that already ends in "\".
    auto resolved = plat::resolveProgram(L"C:\\ATLAS\\Administration\\\\fmtadm.exe");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(*resolved, program);

    fs::path marker = tmp_ / "started";
    auto result = plat::startProgram(L"C:\\ATLAS\\Administration\\\\fmtadm.exe", {plat::fromUtf8(marker.string())});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(waitFor([&] { return fs::exists(marker); }));

    // A real "name.exe" file is taken before the name without ".exe".
    fs::path exe = installTouch("Outils/conv.EXE");
    installTouch("Outils/conv");
    // The requested CONV.exe matches conv.EXE even though both the stem and the suffix differ in
    // case.
    EXPECT_EQ(plat::resolveProgram(L"C:\\outils\\CONV.exe"), exe);
}

TEST_F(ProcessTest, MissingOrNonExecutableProgramsFailCleanly) {
    std::ofstream(tmp_ / "drives" / "C" / "notes.txt") << "not a program";
    // An absent folder, an existing but non-executable file, an empty path and a bare name found
    // nowhere in PATH each fail both resolution and start, and each start failure carries a
    // message.
    for (const wchar_t* path : {L"C:\\Absent\\fmtadm.exe", L"C:\\notes.txt", L"", L"no-such-program-atlas.exe"}) {
        EXPECT_FALSE(plat::resolveProgram(path)) << plat::toUtf8(path);
        auto result = plat::startProgram(path);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_TRUE(plat::resolveProgram(L"true.exe"));  // bare names are looked up in $PATH
}

TEST_F(ProcessTest, RecordingSinkCapturesRequestsAndStartsNothing) {
    plat::ScopedRecordingProcessSink recording;
    auto started = plat::startProgram(L"C:\\Atlas\\Administration\\\\fmtadm.exe", {L"--un", L"deux mots"});
    EXPECT_TRUE(started.ok);
    EXPECT_EQ(started.pid, 0);
    auto opened = plat::shellOpen(L"C:\\Atlas\\Export\\Index Centre.txt");
    EXPECT_TRUE(opened.ok);

    auto requests = recording.sink().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].action, plat::ProcessAction::Start);
    EXPECT_EQ(requests[0].requested, L"C:\\Atlas\\Administration\\\\fmtadm.exe");
    // With no such file on disk, the recorded path keeps the request's spelling and its .exe
    // suffix, while the doubled separator collapses.
    EXPECT_EQ(requests[0].resolved, tmp_ / "drives" / "C" / "Atlas" / "Administration" / "fmtadm.exe");
    EXPECT_EQ(requests[0].args, (std::vector<std::wstring>{L"--un", L"deux mots"}));
    EXPECT_EQ(requests[1].action, plat::ProcessAction::ShellOpen);
    EXPECT_EQ(requests[1].resolved, tmp_ / "drives" / "C" / "Atlas" / "Export" / "Index Centre.txt");

    // failWith makes the sink refuse the next request with this message; clear then empties the
    // record.
    recording.sink().failWith("refused by test");
    auto refused = plat::startProgram(L"/bin/true");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "refused by test");
    recording.sink().clear();
    EXPECT_TRUE(recording.sink().requests().empty());
}

TEST_F(ProcessTest, ShellOpenPassesOneArgumentToTheOpener) {
    EXPECT_EQ(plat::shellOpenCommand("/data/Index Centre.txt"),
              (std::vector<std::string>{"xdg-open", "/data/Index Centre.txt"}));
    // A path starting with a dash is prefixed with ./ so the opener cannot take it as an option.
    EXPECT_EQ(plat::shellOpenCommand("-rf"), (std::vector<std::string>{"xdg-open", "./-rf"}));
    setenv("ATLAS_OPENER", "/opt/viewer", 1);
    EXPECT_EQ(plat::shellOpenCommand("x.txt")[0], "/opt/viewer");
}

TEST_F(ProcessTest, ShellOpenRunsTheOpenerOnAnExistingFile) {
    fs::path file = tmp_ / "drives" / "C" / "Index.txt";
    std::ofstream(file) << "x";
    // Backdating by a year makes sure that the touch done by the opener visibly changes the
    // timestamp.
    fs::last_write_time(file, fs::file_time_type::clock::now() - hours(24 * 365));
    auto before = fs::last_write_time(file);
    setenv("ATLAS_OPENER", installTouch("opener").c_str(), 1);

    EXPECT_FALSE(plat::shellOpen(L"C:\\absent.txt").ok);
    auto result = plat::shellOpen(L"c:\\INDEX.TXT");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(waitFor([&] { return fs::last_write_time(file) != before; }));
}

TEST_F(ProcessTest, ChildrenInheritOnlyTheStandardDescriptors) {
    // A descriptor opened without close-on-exec, as a library might leave one.
    int fd = ::open((tmp_ / "document.lock").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 3);
    fs::path report = tmp_ / "report";
    // $$ is the child shell's own pid, so the check inspects the descriptors the child holds;
    // closing fd in the parent afterwards does not change what the child inherited.
    std::string script = "if [ -e /proc/$$/fd/" + std::to_string(fd) +
                         " ]; then echo leaked; else echo closed; fi > '" + report.string() + "'";
    auto result = plat::startProgram(L"/bin/sh", {L"-c", plat::fromUtf8(script)});
    ::close(fd);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(waitFor([&] { return fs::exists(report) && fs::file_size(report) > 0; }));
    std::string word;
    std::ifstream(report) >> word;
    EXPECT_EQ(word, "closed");
}

TEST_F(ProcessTest, AnEmptyPathEntryIsNotTheCurrentFolder) {
    fs::path program = installTouch("atlas-probe-tool");
    fs::path cwd = fs::current_path();
    // The probe tool sits in the current folder, so it would be found if any empty PATH entry were
    // read as the current folder.
    fs::current_path(program.parent_path());
    const char* saved = std::getenv("PATH");
    std::string previous = saved ? saved : "";
    for (const char* path : {"", "/nonexistent-atlas::/bin", ":/bin", "/bin:"}) {
        setenv("PATH", path, 1);
        EXPECT_FALSE(plat::resolveProgram(L"atlas-probe-tool")) << "PATH=" << path;
    }
    // The cases above use EXPECT rather than ASSERT, so a failing case still reaches this restore
    // of PATH and the current folder.
    setenv("PATH", previous.c_str(), 1);
    fs::current_path(cwd);
}

TEST_F(ProcessTest, ShellOpenRefusesAnythingButAnExistingFileOrFolder) {
    fs::path marker = tmp_ / "opened";
    // The opener records what it was asked to open.
    fs::path opener = tmp_ / "opener.sh";
    // One line is appended per run, so a second launch would show as a second line.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << marker.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("ATLAS_OPENER", opener.c_str(), 1);
    ASSERT_EQ(::mkfifo((tmp_ / "drives" / "C" / "pipe").c_str(), 0600), 0);
    // URLs, a fifo on drive C: that is neither a file nor a folder, a device outside the drives,
    // an absent file and an empty string must all be refused.
    for (const wchar_t* target :
         {L"http://127.0.0.1:9/x", L"file:///etc/passwd", L"C:\\pipe", L"/dev/null", L"C:\\absent.txt", L""}) {
        auto result = plat::shellOpen(target);
        EXPECT_FALSE(result.ok) << plat::toUtf8(target);
        EXPECT_FALSE(result.error.empty());
    }
    fs::create_directories(tmp_ / "drives" / "C" / "Index");
    auto folder = plat::shellOpen(L"C:\\Index");
    ASSERT_TRUE(folder.ok) << folder.error;
    ASSERT_TRUE(waitFor([&] { return fs::exists(marker); }));
    // The pause lets any further opener run append its line before the marker is read, so the
    // one-line check below can catch extra launches.
    std::this_thread::sleep_for(milliseconds(100));
    std::ifstream in(marker);
    std::string line, all;
    while (std::getline(in, line))
        all += line + "\n";
    EXPECT_EQ(all, (tmp_ / "drives" / "C" / "Index").string() + "\n");
}

}  // namespace
