#include "xgo/query/QueryErrors.h"

namespace xgo::query {

std::string queryErrorText(int code, std::string_view detail) {
  const char* text = nullptr;
  switch (code) {
    case kQueryOk: return {};
    case kErrEmptyQuery: text = "Requête vide"; break;
    case kErrUnterminatedString: text = "Chaîne non terminée"; break;
    case kErrUnexpectedCharacter: text = "Caractère inattendu : \"%s\""; break;
    case kErrExpectedSelect: text = "Mot clé \"Select\" attendu"; break;
    case kErrExpectedFrom: text = "Mot clé \"From\" attendu"; break;
    case kErrExpectedName: text = "Nom attendu"; break;
    case kErrExpectedComma: text = "Virgule attendue"; break;
    case kErrExpectedOpenParen: text = "Parenthèse ouvrante attendue"; break;
    case kErrExpectedCloseParen: text = "Parenthèse fermante attendue"; break;
    case kErrExpectedOperator: text = "Opérateur de comparaison attendu"; break;
    case kErrExpectedValue: text = "Valeur attendue"; break;
    case kErrExpectedCondition: text = "Condition attendue"; break;
    case kErrUnknownType: text = "Type inconnu : \"%s\""; break;
    case kErrUnknownSubtype: text = "Sous-type inconnu : \"%s\""; break;
    case kErrUnknownField: text = "Champ inconnu : \"%s\""; break;
    case kErrUnknownOption: text = "Option inconnue : \"%s\""; break;
    case kErrUnknownTopo: text = "Critère topologique inconnu : \"%s\""; break;
    case kErrUnknownPosition: text = "Position inconnue : \"%s\""; break;
    case kErrNumberExpected: text = "Valeur numérique attendue : \"%s\""; break;
    case kErrInvalidNumber: text = "Nombre invalide : \"%s\""; break;
    case kErrUnknownList: text = "Liste inconnue : \"%s\""; break;
    case kErrDuplicateClause: text = "Clause en double : \"%s\""; break;
    case kErrTrailingText: text = "Texte inattendu après la requête : \"%s\""; break;
    case kErrTooComplex: text = "Requête trop complexe"; break;
    case kErrNotCompiled: text = "Requête non compilée"; break;
    default: return "Erreur de requête " + std::to_string(code);
  }
  std::string out(text);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, detail);
  return out;
}

}  // namespace xgo::query
