// Error codes of the query compiler and evaluator, with their French texts.
#pragma once

#include <string>
#include <string_view>

namespace xgo::query {

enum QueryErrorCode : int {
    kQueryOk = 0,
    kErrEmptyQuery = 1,           // "Requête vide"
    kErrUnterminatedString = 2,   // "Chaîne non terminée"
    kErrUnexpectedCharacter = 3,  // "Caractère inattendu : \"%s\""
    kErrExpectedSelect = 4,       // "Mot clé \"Select\" attendu"
    kErrExpectedFrom = 5,         // "Mot clé \"From\" attendu"
    kErrExpectedName = 6,         // "Nom attendu"
    kErrExpectedComma = 7,        // "Virgule attendue"
    kErrExpectedOpenParen = 8,    // "Parenthèse ouvrante attendue"
    kErrExpectedCloseParen = 9,   // "Parenthèse fermante attendue"
    kErrExpectedOperator = 10,    // "Opérateur de comparaison attendu"
    kErrExpectedValue = 11,       // "Valeur attendue"
    kErrExpectedCondition = 12,   // "Condition attendue"
    kErrUnknownType = 13,         // "Type inconnu : \"%s\""
    kErrUnknownSubtype = 14,      // "Sous-type inconnu : \"%s\""
    kErrUnknownField = 15,        // "Champ inconnu : \"%s\""
    kErrUnknownOption = 16,       // "Option inconnue : \"%s\""
    kErrUnknownTopo = 17,         // "Critère topologique inconnu : \"%s\""
    kErrUnknownPosition = 18,     // "Position inconnue : \"%s\""
    kErrNumberExpected = 19,      // "Valeur numérique attendue : \"%s\""
    kErrInvalidNumber = 20,       // "Nombre invalide : \"%s\""
    kErrUnknownList = 21,         // "Liste inconnue : \"%s\""
    kErrDuplicateClause = 22,     // "Clause en double : \"%s\""
    kErrTrailingText = 23,        // "Texte inattendu après la requête : \"%s\""
    kErrTooComplex = 24,          // "Requête trop complexe"
    kErrNotCompiled = 25,         // "Requête non compilée" (run of nothing)
};

struct QueryError {
    int code = kQueryOk;
    int position = 0;     // 0-based byte offset in the query text
    std::string message;  // French, UTF-8 (names in it as given); empty when code is 0
};

// The message of `code`, with `detail` in place of %s where the text has one;
// without a detail, the generic text of the code ("Type inconnu").
std::string queryErrorText(int code, std::string_view detail = {});

// Positions are byte offsets in the text given to compile(). A caller that
// converted an 8-bit code page text to UTF-8 before compiling turns them back
// into character offsets with this.
int characterOffset(std::string_view utf8Text, int bytePosition);

}  // namespace xgo::query
