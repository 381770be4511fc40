/*
 * Checks a typed atlas name in two stages. First, each character must come back unchanged from a
 * round trip through the ANSI code page, and every lost character is listed once. Second, the name
 * must be a usable file name: no control or forbidden character, no trailing dot or space, and no
 * reserved device stem.
 */
#include "addon/atlas/AtlasName.h"

#include "platform/codepage/CodePage.h"

#include <algorithm>
#include <array>
#include <cwctype>

namespace {

// Characters no file name may hold (besides control characters).
constexpr std::wstring_view kForbidden = L"\\/:*?\"<>|";

// Device names that cannot be file names whatever their extension.
bool isReservedDeviceName(const std::wstring& name) {
    // The stem is the part before the first dot, with trailing spaces trimmed and upper-cased. So
    // "con .txt" gives "CON" and is reserved, while "COM0" and "COM10" are not.
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](wchar_t c) { return std::towupper(c); });
    static const std::array<std::wstring_view, 4> plain = {L"CON", L"PRN", L"AUX", L"NUL"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end()) return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

}  // namespace

std::optional<std::wstring> AtlasNameProblem(const std::wstring& name) {
    if (name.empty()) return std::nullopt;  // an empty name has its own message
    std::wstring lost;
    for (wchar_t c : name) {
        const std::wstring one(1, c);
        // Characters are converted one at a time, so a character that does not round-trip is named
        // in the message.
        if (plat::fromAnsi(plat::toAnsi(one)) != one && lost.find(c) == std::wstring::npos) lost += c;
    }
    if (!lost.empty())
        return L"Le nom de l'Atlas contient des caractères que la carte ne sait pas enregistrer : " + lost +
               L"\nChoisissez un autre nom.";
    const bool badCharacter = std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || c == 0x7f || kForbidden.find(c) != std::wstring_view::npos;
    });
    // The empty case returned earlier, so back() is safe here.
    if (badCharacter || name.back() == L'.' || name.back() == L' ' || isReservedDeviceName(name))
        return std::wstring(
            L"Le nom de l'Atlas ne peut pas servir de nom de fichier (caractères \\ / : * ? \" < > | "
            L"interdits, pas de point ni d'espace à la fin, pas de nom réservé comme CON ou "
            L"NUL).\nChoisissez un autre nom.");
    return std::nullopt;
}
