/*
 * Starts a child and kills it at the count-th matching folder event of a file's replacement.
 * Events count only when they match the point's kind and fall on the target's name or on one of
 * its temporaries. The outcome records whether the kill really landed and whether a temporary was
 * left behind.
 */
#include "tests/faults/KillPoints.h"

#include "tests/faults/FaultFixture.h"

namespace faults {

// Each point fires on the first matching event, except the later write, which waits for the
// laterWrite-th write to a temporary (for example the 40th).
std::vector<KillPoint> replacementKillPoints(int laterWrite) {
    return {
        {"temporary made", FolderEvent::Created, false, 1},
        {"later write", FolderEvent::Modified, false, laterWrite},
        {"temporary closed", FolderEvent::Closed, false, 1},
        {"target replaced", FolderEvent::MovedIn, true, 1},
    };
}

KillOutcome runAndKill(const ChildOptions& job, const std::filesystem::path& folder, const std::string& target,
                       const KillPoint& point) {
    FolderWatch watch(folder);  // before the child starts: no event is missed
    ChildProcess child(job);
    const std::string temporaryPrefix = "." + target + ".tmp.";
    int seen = 0;
    KillOutcome outcome;
    // `seen` counts only events that pass the kind and name filter, so the predicate returns true
    // exactly once, on the count-th one.
    outcome.reached = watch.waitFor(child, [&](const FolderEvent& e) {
        const bool onTarget = e.name == target;
        const bool onTemporary = e.name.rfind(temporaryPrefix, 0) == 0;
        if (e.kind != point.kind || !(point.onTarget ? onTarget : onTemporary)) return false;
        return ++seen == point.count;
    });
    if (outcome.reached) child.kill();
    child.wait();
    // The watch can fire just as the child exits on its own. Only a child that actually died by
    // the kill counts as reached.
    outcome.reached = outcome.reached && child.killed();
    outcome.temporaryLeft = outcome.reached && !temporariesOf(folder, target).empty();
    outcome.output = child.output();
    return outcome;
}

}  // namespace faults
