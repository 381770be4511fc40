#pragma once
// Programs the add-ons start (the formats and scales administration program
// of command 1360), as the desktop host starts them: the program at the
// path the add-on asks for; when nothing is there, the program of that name
// shipped with the host (beside xgohost, or in the build tree). A program
// found nowhere is told with the places looked at.
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/process/Process.h"

namespace xgohost {

class ProgramLauncher final : public plat::ProcessSink {
public:
    explicit ProgramLauncher(std::vector<std::filesystem::path> shippedDirs);
    plat::ProcessResult launch(const plat::ProcessRequest& request) override;

    // The program asked for exists nowhere: what to tell the user.
    std::function<void(const QString&)> onMissing;

private:
    std::vector<std::filesystem::path> m_shippedDirs;
};

}  // namespace xgohost
