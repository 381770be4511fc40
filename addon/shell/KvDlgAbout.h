#pragma once
// About box (resource 195): the company details from the registry.
#include "platform/ui/Dialog.h"

class KvDlgAbout : public plat::ui::Dialog {
public:
    KvDlgAbout();

    bool onInitDialog() override;
    void onLButtonUp(int x, int y) override;
};

// Reads a company value of HKEY_CURRENT_USER\Software\KV\Societe as the about
// box shows it: empty when missing, not a string, or too long for its buffer.
std::wstring ReadSocieteValue(const std::wstring& name);
