#pragma once
// Starting other programs: a program without waiting for it, and the
// desktop's "open" action for a file (xdg-open). Both always pass an argument
// vector to the program itself; nothing goes through a shell, so no character
// of a path or argument can change what is run.
//
// Tests and the batch host install a sink instead of the real launcher, so
// requests are recorded and nothing is started.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformApi.h"

namespace plat {

enum class ProcessAction { Start, ShellOpen };

struct PLAT_API ProcessRequest {
    ProcessAction action = ProcessAction::Start;
    std::wstring requested;          // path as the caller gave it
    std::filesystem::path resolved;  // native path found for it (may not exist)
    std::vector<std::wstring> args;  // arguments after the program's own path
};

struct PLAT_API ProcessResult {
    bool ok = false;
    pid_t pid = 0;      // real launches only
    std::string error;  // reason when !ok
};

class PLAT_API ProcessSink {
public:
    virtual ~ProcessSink() = default;
    virtual ProcessResult launch(const ProcessRequest& request) = 0;
};

// Records every request and answers with a configurable result.
class PLAT_API RecordingProcessSink final : public ProcessSink {
public:
    ProcessResult launch(const ProcessRequest& request) override;
    std::vector<ProcessRequest> requests() const;
    void clear();
    // Makes the following launches fail with this reason (empty: succeed).
    void failWith(std::string reason);

private:
    mutable std::mutex mutex_;
    std::vector<ProcessRequest> requests_;
    std::string failure_;
};

// Starts a program and returns without waiting (the child is reaped in the
// background). `path` is Windows-style or POSIX; a name without any directory
// is looked up in $PATH (empty entries are skipped: never the current
// folder). When the file does not exist and its name ends in
// ".exe" (any case), the name without ".exe" is tried. The child gets the
// resolved path as argv[0], then `args`; its standard input is /dev/null, it
// inherits no descriptor but 0, 1 and 2, and it runs in a session of its own.
PLAT_API ProcessResult startProgram(std::wstring_view path, const std::vector<std::wstring>& args = {});

// Opens an existing file or folder with the desktop's default application:
// $ATLAS_OPENER when set, else xdg-open. Anything else (a URL, a missing
// path, a device, a pipe) is refused.
PLAT_API ProcessResult shellOpen(std::wstring_view path);

// The native program a path designates, following the rules of startProgram;
// nothing when no such executable file exists.
PLAT_API std::optional<std::filesystem::path> resolveProgram(std::wstring_view path);

// The argument vector shellOpen runs for a resolved path.
PLAT_API std::vector<std::string> shellOpenCommand(const std::filesystem::path& target);

// Installs a sink for the whole process; null restores real launches.
PLAT_API void setProcessSink(std::shared_ptr<ProcessSink> sink);
PLAT_API std::shared_ptr<ProcessSink> processSink();

// Installs a recording sink for the lifetime of the object.
class PLAT_API ScopedRecordingProcessSink {
public:
    ScopedRecordingProcessSink();
    ~ScopedRecordingProcessSink();
    ScopedRecordingProcessSink(const ScopedRecordingProcessSink&) = delete;
    ScopedRecordingProcessSink& operator=(const ScopedRecordingProcessSink&) = delete;
    RecordingProcessSink& sink() { return *sink_; }

private:
    std::shared_ptr<RecordingProcessSink> sink_;
    std::shared_ptr<ProcessSink> previous_;
};

}  // namespace plat
