#pragma once
// Export and import of an atlas (commands 1316 and 1317) through the host's
// text format: the parameter object and every page, band and cell of the
// atlas go to "<folder><atlas name>.txt" and come back, into the same map or
// another one, as the atlas named after the file.
#include <optional>
#include <string>
#include <string_view>

// Command 1316: the active atlas to a text file in a folder chosen with the
// folder chooser. False after a failure.
bool ExportAtlasPages();
// Command 1317: a text file chosen by the user, imported as the atlas named
// after it. False after a failure.
bool ImportAtlasPages();
// The two as menu commands.
void ExportAtlasCommand();
void ImportAtlasCommand();

// Path of the export file of `atlasName` in `folder` ("C:\Exp\" + "Centre" ->
// "C:\Exp\Centre.txt"), or nothing and the message to show when the name
// cannot be a file name there (separators, "..", reserved characters or
// names) or has characters the code page cannot hold.
std::optional<std::wstring> ExportFilePath(const std::wstring& folder, const std::wstring& atlasName,
                                           std::wstring& problem);

// Whether the subtype lines of a text file ("type<tab>subtype<tab>count" per
// line, as XgoGetTextFileSubtypes gives them) hold atlas `atlasName` and
// nothing else: every subtype is one of that atlas's seven, and its
// parameter object is there.
bool TextFileHoldsAtlas(std::wstring_view subtypeLines, const std::wstring& atlasName);
