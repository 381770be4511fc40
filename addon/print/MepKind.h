#pragma once
// The four kinds of layout template of an atlas. A command names its kind by
// this value; the MEP settings texts of the kinds only build template names
// (two kinds whose texts happen to be equal, or both missing, stay distinct).
#include <string>

enum class MepKind { ModeEmploi, Legende, Page, TableauAssemblage };

// MEP settings key of the kind ("ModeEmploi", "Legende", "Page", "TableauAssemblage").
const wchar_t* MepKindKey(MepKind kind);
// Field setting of the atlas parameter object holding the kind's layout name.
const wchar_t* MepKindField(MepKind kind);
// Caption of dialog 172 for the kind.
const wchar_t* MepKindCaption(MepKind kind);
