#pragma once
// The batch host: a host session whose user is a script.
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/xgorun/Script.h"

namespace xgorun {

struct Options {
    std::string addOnList;               // add-on list file; empty = none loaded
    std::vector<std::string> addOnDirs;  // where modules are looked for
    // Every status text in the transcript (else a long run keeps its ends).
    bool keepEveryStatusText = false;
    // Progress runs and status texts also go to standard error as they come.
    bool progressToStderr = false;
    // Wall time the run's virtual clock starts at (dates printed, stamped
    // and shown in dialogs); none: the real time when the run starts. The
    // clock then moves only when slept on (the printer's waits).
    std::optional<std::time_t> clockStart;
};

struct RunResult {
    bool ok = true;
    int line = 0;        // script line of the failure
    std::string reason;  // UTF-8
    std::vector<std::wstring> transcript;
};

// Runs a parsed script from start-up to the end, or to its first failure.
// Creates and destroys the process's host session.
RunResult runScript(const std::vector<ScriptStep>& steps, const Options& options);

}  // namespace xgorun
