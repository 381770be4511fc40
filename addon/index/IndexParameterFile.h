#pragma once
// The index parameter file: the choices of the index dialog saved as XML
// (declared encoding ISO-8859-1) so that the same index can be made again:
//
//   <?xml version='1.0' encoding='iso-8859-1'?>
//   <INTERFACE nom="Création d'index" xgo="Repertor.xgo">
//     <LISTE nom="ObjetsReference"><VALEUR>Atlas/Pages[NumPage]</VALEUR>...</LISTE>
//     <XGOCOMBO nom="SousTypeIndexe"><VALEUR>Rues/Rue</VALEUR></XGOCOMBO>
//     <OPTION nom="TypeIndexation"><VALEUR>Surface</VALEUR></OPTION>
//     <LISTE nom="ObjetsIndexes"><VALEUR>Nom</VALEUR>...</LISTE>
//     <TEXTE nom="Fichier"><VALEUR>C:\Atlas\rues.txt</VALEUR></TEXTE>
//   </INTERFACE>
//
// The reader also takes <COMBO nom="FiltreSousAtlas"><VALEUR>...</VALEUR></COMBO>.
// Files are read without network access, without a DOCTYPE (so without any
// entity of their own) and must have the root INTERFACE; the saved document
// goes through the style sheet "StyleSheet.xsl" of the current directory and
// is written by the platform's atomic writer.
#include <optional>
#include <string>
#include <vector>

// What the dialog saves.
struct IndexParameters {
    std::vector<std::wstring> referenceEntries;
    std::wstring typeSubtype;     // "Type/Subtype", or "Type/" for a whole type
    std::wstring indexationType;  // IndexationTypeWord
    std::vector<std::wstring> fields;
    std::wstring indexFile;
};

// What a file gave: an element the file lacks stays empty (nullopt), and the
// dialog keeps its own value for it.
struct IndexParametersRead {
    std::optional<std::vector<std::wstring>> referenceEntries;
    std::optional<std::wstring> filter;
    std::optional<std::wstring> typeSubtype;
    std::optional<std::wstring> indexationType;
    std::optional<std::vector<std::wstring>> fields;
    std::optional<std::wstring> indexFile;
};

// The word of each indexation type (kIndexReferencePoint...) in the file, and
// back; -1 for a word that names none.
std::wstring IndexationTypeWord(int indexationType);
int IndexationTypeFromWord(const std::wstring& word);

// Reads the file at `path` (as typed: Windows or POSIX form). On failure
// answers false and puts the message to show into `message`; `out` is then
// untouched.
bool ReadIndexParameterFile(const std::wstring& path, IndexParametersRead& out, std::wstring& message);
// The same from the bytes of a file (fuzzing, tests).
bool ReadIndexParameterBytes(const std::string& bytes, IndexParametersRead& out, std::wstring& reason);

// Writes `parameters` to `path`. On failure answers false with the message of
// the step that failed; nothing is written then. `failAtStep` (tests) makes
// the n-th step (from 1) fail as if its operation had.
bool WriteIndexParameterFile(const std::wstring& path, const IndexParameters& parameters, std::wstring& message,
                             int failAtStep = 0);
