#pragma once
// Atlas choice dialog (resource 168) of commands 1370 and 1375.
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class AtlDlgAtlasList : public plat::ui::Dialog {
public:
    AtlDlgAtlasList(std::vector<std::wstring> names, int commandId);

    std::vector<std::wstring> atlasNames;
    int commandId = 0;        // 1370 (activate) or 1375 (delete)
    std::wstring chosenName;  // empty until confirmed
    bool confirmed = false;

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    void onOK() override;
};
