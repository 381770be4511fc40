/*
 * Fills the about box's five company fields from registry values under the Societe key, each read
 * through ReadSocieteValue. A left-button release anywhere in the box closes it with OK.
 */
#include "addon/shell/KvDlgAbout.h"

#include "addon/res/DialogTemplates.h"
#include "platform/registry/Registry.h"

namespace {

constexpr wchar_t kSocieteKey[] = L"Software\\KV\\Societe";
// Each value is read into a buffer of 1024 bytes, terminating zero included.
constexpr size_t kValueBufferBytes = 1024;

}  // namespace

std::wstring ReadSocieteValue(const std::wstring& name) {
    const auto value = plat::Registry::current().get(kSocieteKey, name);
    if (!value || (value->type != plat::RegType::String && value->type != plat::RegType::ExpandString)) return {};
    // Example: 511 characters plus the terminator take 1024 bytes and pass; 512 characters take
    // 1026 bytes and give an empty field.
    if ((value->text.size() + 1) * sizeof(char16_t) > kValueBufferBytes) return {};
    return value->text;
}

KvDlgAbout::KvDlgAbout() : Dialog(*FindAddOnDialogTemplate(IDD_ABOUT)) {}

bool KvDlgAbout::onInitDialog() {
    Dialog::onInitDialog();
    const std::pair<int, const wchar_t*> fields[] = {
        {IDC_SOCIETE_NOM, L"Nom"},       {IDC_SOCIETE_RUE, L"Rue"},       {IDC_SOCIETE_VILLE, L"Ville"},
        {IDC_SOCIETE_NUMTEL, L"NumTel"}, {IDC_SOCIETE_NUMFAX, L"NumFax"},
    };
    for (const auto& [id, name] : fields)
        setText(id, ReadSocieteValue(name));
    return true;
}

void KvDlgAbout::onLButtonUp(int, int) {
    endDialog(plat::ui::IDOK);
}
