#pragma once
// The toolkit's own user-visible texts (French, as the class library shows
// them), kept in one place.
#include <string>

#include "platform/PlatformApi.h"

namespace plat::ui::texts {

// Caption of a message box shown without one.
inline constexpr const wchar_t* kDefaultCaption = L"Erreur";

// Data exchange refusals.
inline constexpr const wchar_t* kParseInt = L"Entrez un entier.";
inline constexpr const wchar_t* kParseReal = L"Entrez un nombre.";
PLAT_API std::wstring intRange(long minValue, long maxValue);       // "Entrez un entier compris entre 10 et 99."
PLAT_API std::wstring realRange(double minValue, double maxValue);  // "Entrez un nombre compris entre 0.5 et 2."
PLAT_API std::wstring maxChars(int count);                          // "Entrez au plus 8 caractères."

// Button labels of message boxes, by answer id (IDOK -> "OK", IDYES -> "Oui", ...).
PLAT_API std::wstring buttonLabel(int answerId);
// Answer name for transcripts and scripts ("IDOK", "IDYES", ...); empty when unknown.
PLAT_API std::wstring answerName(int answerId);
// Inverse of answerName, also accepting "OK", "Yes", "Oui", ...; 0 when unknown.
PLAT_API int answerFromName(const std::wstring& name);

}  // namespace plat::ui::texts
