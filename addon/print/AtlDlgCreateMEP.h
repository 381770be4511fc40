#pragma once
// Choice of the layout template of one kind for the active atlas (dialog 172,
// commands 1331 to 1334). The chosen layout's name is stored in the atlas
// parameter object, in the field of that kind only.
#include "addon/atlas/MepTemplates.h"
#include "addon/print/MepKind.h"
#include "platform/ui/Dialog.h"

#include <xgo.h>

#include <string>
#include <vector>

class AtlDlgCreateMEP : public plat::ui::Dialog {
public:
    explicit AtlDlgCreateMEP(MepKind kind);

    MepKind m_kind;
    std::wstring m_kindText;  // MEP settings text of the kind's key
    std::wstring m_prefix;    // Modele + kind text + format + orientation text
    XGOOBJECT* m_parameters = nullptr;
    std::vector<MepTemplate> m_templates;  // the list's entries, in list order

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    void onOK() override;

private:
    void Confirm();
};

// Prefix of the templates of `kind` for an atlas of that format and
// orientation text: MEP Modele + MEP kind text + format + MEP Paysage or
// Portrait (nothing for another orientation text).
std::wstring MepTemplatePrefix(MepKind kind, const std::wstring& formatName, const std::wstring& orientation);

// The parameter object P of an atlas of the current map; null when none.
XGOOBJECT* FindAtlasParameterObject(const std::wstring& atlasName);

// Commands 1331 to 1334.
void ChooseInstructionsTemplate();
void ChooseLegendTemplate();
void ChoosePageTemplate();
void ChooseAssemblyTableTemplate();
