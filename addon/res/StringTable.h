#pragma once
// The add-on's string table.
#include <string>

// Text of string resource `id`; empty for an id the table does not hold.
std::wstring LoadResString(unsigned id);

// Ids of the table.
enum : unsigned {
    IDS_SANS_OBJET = 4020,
    IDS_NON_RENSEIGNE = 4021,
    IDS_REGISTRE_INVALIDE = 4022,
    IDS_ADDON_TITLE = 5000,
    IDS_PAYSAGE = 5001,
    IDS_PORTRAIT = 5002,
};
