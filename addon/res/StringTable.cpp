/*
 * Maps each string resource id to a fixed French text with a switch; any id not in the switch
 * gives an empty string.
 */
#include "addon/res/StringTable.h"

std::wstring LoadResString(unsigned id) {
    switch (id) {
        case IDS_SANS_OBJET:
            return L"<Sans Objet>";
        case IDS_NON_RENSEIGNE:
            return L"<Non Renseigné>";
        case IDS_REGISTRE_INVALIDE:
            return L"<Base de registre invalide>";
        case IDS_ADDON_TITLE:
            return L"Orvalis 4.x";
        case IDS_PAYSAGE:
            return L"Paysage";
        case IDS_PORTRAIT:
            return L"Portrait";
        default:
            return {};
    }
}
