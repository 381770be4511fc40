/*
 * Holds the French message of each query error code and converts byte offsets into character
 * counts. queryErrorText() picks one template per code; templates that end in ` : "%s"` get the
 * detail inserted, or lose that whole suffix when there is no detail. Unknown codes get a numbered
 * generic message.
 */
#include "xgo/query/QueryErrors.h"

#include <algorithm>

namespace xgo::query {

std::string queryErrorText(int code, std::string_view detail) {
    const char* text = nullptr;
    switch (code) {
        case kQueryOk:
            // Code 0 gives an empty message, as QueryError expects when nothing failed.
            return {};
        case kErrEmptyQuery:
            text = "Requête vide";
            break;
        case kErrUnterminatedString:
            text = "Chaîne non terminée";
            break;
        case kErrUnexpectedCharacter:
            text = "Caractère inattendu : \"%s\"";
            break;
        case kErrExpectedSelect:
            text = "Mot clé \"Select\" attendu";
            break;
        case kErrExpectedFrom:
            text = "Mot clé \"From\" attendu";
            break;
        case kErrExpectedName:
            text = "Nom attendu";
            break;
        case kErrExpectedComma:
            text = "Virgule attendue";
            break;
        case kErrExpectedOpenParen:
            text = "Parenthèse ouvrante attendue";
            break;
        case kErrExpectedCloseParen:
            text = "Parenthèse fermante attendue";
            break;
        case kErrExpectedOperator:
            text = "Opérateur de comparaison attendu";
            break;
        case kErrExpectedValue:
            text = "Valeur attendue";
            break;
        case kErrExpectedCondition:
            text = "Condition attendue";
            break;
        case kErrUnknownType:
            text = "Type inconnu : \"%s\"";
            break;
        case kErrUnknownSubtype:
            text = "Sous-type inconnu : \"%s\"";
            break;
        case kErrUnknownField:
            text = "Champ inconnu : \"%s\"";
            break;
        case kErrUnknownOption:
            text = "Option inconnue : \"%s\"";
            break;
        case kErrUnknownTopo:
            text = "Critère topologique inconnu : \"%s\"";
            break;
        case kErrUnknownPosition:
            text = "Position inconnue : \"%s\"";
            break;
        case kErrNumberExpected:
            text = "Valeur numérique attendue : \"%s\"";
            break;
        case kErrInvalidNumber:
            text = "Nombre invalide : \"%s\"";
            break;
        case kErrUnknownList:
            text = "Liste inconnue : \"%s\"";
            break;
        case kErrDuplicateClause:
            text = "Clause en double : \"%s\"";
            break;
        case kErrTrailingText:
            text = "Texte inattendu après la requête : \"%s\"";
            break;
        case kErrTooComplex:
            text = "Requête trop complexe";
            break;
        case kErrNotCompiled:
            text = "Requête non compilée";
            break;
        default:
            // An unknown code such as 99 gives "Erreur de requête 99", and the detail is ignored.
            return "Erreur de requête " + std::to_string(code);
    }
    std::string out(text);
    const size_t at = out.find(" : \"%s\"");
    // Templates without the marker are returned unchanged, whatever the detail.
    if (at == std::string::npos) return out;
    if (detail.empty()) {
        // Cutting from the space before the colon turns `Type inconnu : "%s"` into "Type inconnu".
        out.erase(at);  // the generic text of the code
    } else {
        // at + 4 skips the four bytes of ` : "` to land on %s, so the quotes stay: the detail Rue
        // gives `Type inconnu : "Rue"`. The detail is inserted as given, quotes included.
        out.replace(at + 4, 2, detail);
    }
    return out;
}

// Counts the bytes before the offset that are not UTF-8 continuation bytes (10xxxxxx). A negative
// offset gives 0, and an offset past the end is clamped. In "éa", where é is two bytes, offset 2
// gives 1 character.
int characterOffset(std::string_view utf8Text, int bytePosition) {
    int characters = 0;
    const size_t end = bytePosition < 0 ? 0 : std::min(static_cast<size_t>(bytePosition), utf8Text.size());
    for (size_t i = 0; i < end; ++i) {
        if ((static_cast<unsigned char>(utf8Text[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

}  // namespace xgo::query
