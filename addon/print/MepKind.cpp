/*
 * Gives each layout kind its settings key, parameter field and dialog caption from one table
 * indexed by the enum's value.
 */
#include "addon/print/MepKind.h"

namespace {

struct KindRow {
    const wchar_t* key;
    const wchar_t* field;
    const wchar_t* caption;
};

// Rows follow the enumerators' declared order; a kind inserted elsewhere would shift every lookup.
constexpr KindRow kKinds[] = {
    {L"ModeEmploi", L"ChampPMEPME", L"Mise en page Mode d'Emploi"},
    {L"Legende", L"ChampPMEPLeg", L"Mise en page Légende"},
    {L"Page", L"ChampPMEPPag", L"Mise en page des cartes"},
    {L"TableauAssemblage", L"ChampPMEPTA", L"Mise en page Tableau d'Assemblage"},
};

const KindRow& Row(MepKind kind) {
    return kKinds[static_cast<int>(kind)];
}

}  // namespace

const wchar_t* MepKindKey(MepKind kind) {
    return Row(kind).key;
}
const wchar_t* MepKindField(MepKind kind) {
    return Row(kind).field;
}
const wchar_t* MepKindCaption(MepKind kind) {
    return Row(kind).caption;
}
