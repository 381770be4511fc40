/*
 * Builds the toolkit's French refusal messages and maps message box answer ids to button labels
 * and names through one table, kAnswers. answerFromName looks up names in that table first, then
 * in a list of lowercase aliases; both lookups use the locale-independent fold of TextFold.h.
 */
#include "platform/ui/StandardTexts.h"

#include <cwchar>

#include "platform/ui/Constants.h"
#include "platform/ui/TextFold.h"

namespace plat::ui::texts {

namespace {
// Uses %g at 15 significant digits, so trailing zeros disappear: 0.5 gives "0.5" and 2.0 gives
// "2".
std::wstring realText(double v) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.*g", 15, v);
    return buf;
}

struct Answer {
    int id;
    const wchar_t* name;
    const wchar_t* label;
};
constexpr Answer kAnswers[] = {
    {IDOK, L"IDOK", L"OK"},
    {IDCANCEL, L"IDCANCEL", L"Annuler"},
    {IDABORT, L"IDABORT", L"Abandonner"},
    {IDRETRY, L"IDRETRY", L"Réessayer"},
    {IDIGNORE, L"IDIGNORE", L"Ignorer"},
    {IDYES, L"IDYES", L"Oui"},
    {IDNO, L"IDNO", L"Non"},
};
}  // namespace

std::wstring intRange(long minValue, long maxValue) {
    return L"Entrez un entier compris entre " + std::to_wstring(minValue) + L" et " + std::to_wstring(maxValue) + L".";
}

std::wstring realRange(double minValue, double maxValue) {
    return L"Entrez un nombre compris entre " + realText(minValue) + L" et " + realText(maxValue) + L".";
}

std::wstring maxChars(int count) {
    return L"Entrez au plus " + std::to_wstring(count) + L" caractères.";
}

// A linear scan of kAnswers; an id that is not listed, 0 for example, yields an empty string.
std::wstring buttonLabel(int answerId) {
    for (const auto& a : kAnswers)
        if (a.id == answerId) return a.label;
    return {};
}

std::wstring answerName(int answerId) {
    for (const auto& a : kAnswers)
        if (a.id == answerId) return a.name;
    return {};
}

// Table names are tried before aliases, so "idyes" and "Oui" both give IDYES; 0 means no match.
int answerFromName(const std::wstring& name) {
    static const std::pair<const wchar_t*, int> extra[] = {
        {L"ok", IDOK}, {L"cancel", IDCANCEL}, {L"annuler", IDCANCEL}, {L"yes", IDYES},     {L"oui", IDYES},
        {L"no", IDNO}, {L"non", IDNO},        {L"abort", IDABORT},    {L"retry", IDRETRY}, {L"ignore", IDIGNORE},
    };
    for (const auto& a : kAnswers)
        if (detail::equalsNoCase(name, a.name)) return a.id;
    for (const auto& [text, id] : extra)
        if (detail::equalsNoCase(name, text)) return id;
    return 0;
}

}  // namespace plat::ui::texts
