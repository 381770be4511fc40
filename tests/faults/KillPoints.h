#pragma once
// SIGKILL at chosen moments of a file's replacement, seen from the folder:
// the temporary made, written, closed, and the target renamed into place.
#include "tests/faults/ChildProcess.h"

#include <filesystem>
#include <string>
#include <vector>

namespace faults {

struct KillPoint {
    const char* name;
    FolderEvent::Kind kind;
    bool onTarget;  // the event is on the target's name, else on one of its temporaries
    int count;      // the count-th such event
};

// Made, written (the n-th write), closed, renamed into place.
std::vector<KillPoint> replacementKillPoints(int laterWrite);

struct KillOutcome {
    bool reached = false;        // the child was killed at the point
    bool temporaryLeft = false;  // ...and left a temporary: killed mid-write
    std::string output;
};

// Runs `job` and kills it at `point` of the replacement of `folder`/`target`.
// A job that ends before the point is reached is waited for.
KillOutcome runAndKill(const ChildOptions& job, const std::filesystem::path& folder, const std::string& target,
                       const KillPoint& point);

}  // namespace faults
