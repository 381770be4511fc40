/*
 * Lets the user pick a layout template for one of four layout kinds of the current atlas and
 * records the choice. On opening, the dialog finds the atlas's parameter object and reads its
 * format and orientation fields. From these and the layout settings it builds a name prefix and
 * lists the templates found for it. Selecting an entry shows its name and enables OK; OK writes
 * that name into the kind's field of the parameter object and saves the layout under the name
 * field's text.
 */
#include "addon/print/AtlDlgCreateMEP.h"

#include "addon/base/AtlasValues.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/print/XgoPrint.h"
#include "addon/res/MepDialogTemplates.h"
#include "platform/codepage/CodePage.h"

using namespace plat::ui;

namespace {

constexpr wchar_t kNameLabel[] = L"Nom du modèle de la mise en page:";
constexpr wchar_t kNotSaved[] = L"La mise en page n'a pu être sauvegardée.";
constexpr wchar_t kNotCreated[] = L"La mise en page n'a pu être créée !";

void ShowHostMessage(XGOMAP map, const std::wstring& text) {
    XgoShowMessage(map, plat::toAnsi(text).c_str());
}

void RunDialog(MepKind kind) {
    AtlDlgCreateMEP dialog(kind);
    dialog.doModal();
}

}  // namespace

std::wstring MepTemplatePrefix(MepKind kind, const std::wstring& formatName, const std::wstring& orientation) {
    // Settings are joined in a fixed order: model, kind, the atlas's format, then the orientation
    // word; an unrecognised orientation adds nothing, so the prefix then ends at the format.
    std::wstring prefix = GetLayoutSetting(L"Modele") + GetLayoutSetting(MepKindKey(kind)) + formatName;
    switch (ParseOrientation(orientation)) {
        case Orientation::Paysage:
            prefix += GetLayoutSetting(L"Paysage");
            break;
        case Orientation::Portrait:
            prefix += GetLayoutSetting(L"Portrait");
            break;
        case Orientation::Unknown:
            break;
    }
    return prefix;
}

XGOOBJECT* FindAtlasParameterObject(const std::wstring& atlasName) {
    return TrouverObjet(AtlasTypeName(), AtlasSubTypeName(atlasName, L"SousTypeP"), L"", L"", L"=");
}

AtlDlgCreateMEP::AtlDlgCreateMEP(MepKind kind)
    : Dialog(*FindAddOnDialogTemplate(IDD_CREATE_MEP)), m_kind(kind), m_kindText(GetLayoutSetting(MepKindKey(kind))) {}

bool AtlDlgCreateMEP::onInitDialog() {
    Dialog::onInitDialog();
    setCaption(MepKindCaption(m_kind));
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlasName;
    // With no map, no atlas or an empty atlas name, the parameter object is not looked up and no
    // templates are listed.
    if (map && GetCurrentAtlas(map, atlasName) && !atlasName.empty())
        m_parameters = FindAtlasParameterObject(atlasName);
    if (m_parameters) {
        std::wstring format, orientation;
        GetObjectField(map, m_parameters, L"ChampPFormatAtlas", format);
        GetObjectField(map, m_parameters, L"ChampPOrientAtlas", orientation);
        m_prefix = MepTemplatePrefix(m_kind, format, orientation);
        m_templates = FindMepTemplates(map, m_prefix);
    }
    for (const MepTemplate& entry : m_templates)
        addString(IDC_MEP_LIST, entry.shown);
    // The first entry is selected, but OK stays disabled until onCommand sees a selection change,
    // which also fills the disabled name field.
    if (!m_templates.empty()) setCurSel(IDC_MEP_LIST, 0);
    setText(IDC_MEP_NAME_LABEL, kNameLabel);
    enable(IDC_MEP_NAME, false);
    enable(IDOK, false);
    return true;
}

bool AtlDlgCreateMEP::onCommand(int id, int notifyCode) {
    if (id == IDC_MEP_LIST && notifyCode == LBN_SELCHANGE) {
        const int sel = getCurSel(IDC_MEP_LIST);
        if (sel >= 0 && static_cast<size_t>(sel) < m_templates.size()) {
            setText(IDC_MEP_NAME, m_templates[static_cast<size_t>(sel)].name);
            enable(IDOK, true);
        }
        return true;
    }
    return false;
}

void AtlDlgCreateMEP::onOK() {
    const int sel = getCurSel(IDC_MEP_LIST);
    // Without a valid selection, or with OK still disabled, the dialog stays open; otherwise it
    // closes after Confirm, once any error has been shown.
    if (sel < 0 || static_cast<size_t>(sel) >= m_templates.size() || !isEnabled(IDOK)) return;
    try {
        Confirm();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (const KvSilentAbort&) {
    } catch (...) {
        ShowHostMessage(XgoGetCurrentMap(), kNotCreated);
    }
    endDialog(IDOK);
}

void AtlDlgCreateMEP::Confirm() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) ThrowSilentAbort();
    // The layout's real name: prefix + shown text differs from it when the
    // prefix sits inside the name.
    const std::wstring& name = m_templates[static_cast<size_t>(getCurSel(IDC_MEP_LIST))].name;
    XgoPrint layout(map, name);
    // The template name goes into the kind's field before anything is saved; if there is no
    // parameter object or the write fails, no save is tried.
    if (!m_parameters || !SetObjectField(map, m_parameters, MepKindField(m_kind), name)) {
        ShowHostMessage(map, kNotCreated);
        return;
    }
    // The layout is saved under the name field's text, which onCommand set to the template's name;
    // an invalid layout is skipped without a message.
    if (layout.IsValid() && !layout.SaveAs(getText(IDC_MEP_NAME))) ShowHostMessage(map, kNotSaved);
}

void ChooseInstructionsTemplate() {
    RunDialog(MepKind::ModeEmploi);
}
void ChooseLegendTemplate() {
    RunDialog(MepKind::Legende);
}
void ChoosePageTemplate() {
    RunDialog(MepKind::Page);
}
void ChooseAssemblyTableTemplate() {
    RunDialog(MepKind::TableauAssemblage);
}
