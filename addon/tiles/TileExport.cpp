/*
 * Writes an atlas's objects to a text file and reads them back. Export gathers the objects of the
 * atlas's subtypes, in kExportOrder, into a host list, makes that list the map's selection and has
 * the host write the selection to <folder>/<atlas>.txt. Import takes the atlas name from the
 * chosen file's name and checks that name, the path's code page and, through TextFileHoldsAtlas,
 * the file's subtype lines. Only then does it replace the atlas's objects, rebuild the structure
 * and draw layers, activate the atlas and hide again its invisible pages. KvExcept errors are
 * shown; any other exception just answers false.
 */
#include "addon/tiles/TileExport.h"

#include "addon/atlas/AtlasName.h"
#include "addon/atlas/CATLAS.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/atlas/AtlasList.h"
#include "addon/base/DisplayRefresh.h"
#include "addon/tiles/KvDirDlg.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"
#include "platform/ui/Constants.h"
#include "platform/ui/MessageBox.h"
#include <xgo_scopes.h>

#include <array>
#include <filesystem>
#include <vector>

namespace {

constexpr wchar_t kCaption[] = L"ATLAS";

// The seven subtypes in the order the export selects them.
constexpr std::array<const wchar_t*, 7> kExportOrder = {L"SousTypeD",   L"SousTypeB",   L"SousTypeC", L"SousTypeGD",
                                                        L"SousTypeBGD", L"SousTypeCGD", L"SousTypeP"};

// Only the first %s is replaced, and the path goes in as plain text, so a % inside it is never
// read as a format.
std::wstring WithPath(const wchar_t* format, const std::wstring& path) {
    std::wstring text = format;
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, path);
    return text;
}

void ShowResult(const wchar_t* format, const std::wstring& path) {
    plat::ui::messageBox(nullptr, WithPath(format, path), std::wstring(kCaption), kMbOk);
}

// True only when converting to the ANSI code page and back gives the same text, which is needed
// because the host's file calls receive the ANSI form.
bool HoldsInCodePage(const std::wstring& text) {
    return plat::fromAnsi(plat::toAnsi(text)) == text;
}

std::wstring FieldNameOf(const wchar_t* fieldSetting) {
    std::wstring name;
    // Only the field-name half of the setting pair is read.
    GetTypesSettingPair(fieldSetting, &name, nullptr);
    return name;
}

// A new host list of every object of the atlas's subtypes that exist, in the
// order given (empty when the atlas type is missing). The caller frees it.
long AtlasObjects(XGOMAP map, const std::wstring& atlasName) {
    // The list is created before any check, so every return hands the caller a list to free.
    const long all = XgoCreateList(map);
    if (GetAtlasTypeNumber() == 0) return all;
    for (const wchar_t* setting : kExportOrder) {
        // Subtypes the atlas does not define are skipped. Each found list is held by a ListScope
        // while it is appended.
        if (GetAtlasSubTypeNumber(atlasName, setting) == 0) continue;
        const long found =
            TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(atlasName, setting), L"", L"", L"=");
        xgo::ListScope owned(map, found);
        if (owned) XgoAppendList(map, all, owned.get());
    }
    return all;
}

// Hides again the pages that were hidden when exported, with their bands
// and cells, last first.
void HideInvisibleTiles(XGOMAP map, const std::wstring& atlasName) {
    xgo::ListScope hidden(map, TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(atlasName, L"SousTypeD"),
                                                        FieldNameOf(L"ChampDIsInvisible"), KvText::Invisible, L"="));
    if (!hidden) return;
    // Host list items are read from the count down to 1.
    for (long i = XgoGetListCount(map, hidden.get()); i >= 1; --i) {
        XGOOBJECT* tile = XgoGetListItem(map, hidden.get(), i);
        std::wstring number;
        GetObjectField(map, tile, L"ChampDNumPage", number);
        XgoSetStatusText(map, plat::toAnsi(L"Tuile " + number + L" rendue invisible.").c_str());
        XgoSetObjectVisible(map, tile, 0);
        // The bands and cells found for the page number are hidden too. When none are found the
        // scope is empty and the inner loop does nothing.
        xgo::ListScope pieces(map, TrouverBandeau(number));
        for (long k = 1; pieces && k <= XgoGetListCount(map, pieces.get()); ++k)
            XgoSetObjectVisible(map, XgoGetListItem(map, pieces.get(), k), 0);
    }
}

std::wstring TextFileSubtypes(const std::string& ansiPath, bool& readable) {
    // The first call, with no buffer, answers the length, and a negative length means the file
    // cannot be read. The second call fills length + 1 characters, the extra one for the
    // terminator, which the resize then drops.
    const long length = XgoGetTextFileSubtypes(ansiPath.c_str(), nullptr, 0);
    readable = length >= 0;
    if (!readable) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    XgoGetTextFileSubtypes(ansiPath.c_str(), text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

std::optional<std::wstring> ExportFilePath(const std::wstring& folder, const std::wstring& atlasName,
                                           std::wstring& problem) {
    // The atlas name rules first (".." or "Nord." would only make odd names
    // here, but they are no atlas names), then those of a file in the folder.
    if (auto bad = AtlasNameProblem(atlasName); bad || atlasName.empty()) {
        problem = L"L'atlas " + atlasName + L" ne peut pas être exporté sous ce nom : " +
                  (bad ? *bad : std::wstring(L"le nom est vide."));
        return std::nullopt;
    }
    std::wstring why;
    // On refusal joinInFolder leaves its reason in why, which is passed on in problem.
    auto path = plat::joinInFolder(folder, atlasName + L".txt", &why);
    if (!path) {
        problem = L"L'atlas " + atlasName + L" ne peut pas être exporté sous ce nom : " + why;
        return std::nullopt;
    }
    // The host is given the ANSI form of this path, so a path that does not survive the code page
    // cannot be used.
    if (!HoldsInCodePage(*path)) {
        problem = L"Le chemin " + *path + L" contient des caractères que la page de code ne sait pas représenter.";
        return std::nullopt;
    }
    return path;
}

bool TextFileHoldsAtlas(std::wstring_view lines, const std::wstring& atlasName) {
    // Each line needs at least two tabs, with the atlas type before the first and one of this
    // atlas's seven subtype names between them; the first line that breaks this gives false. The
    // answer is true only if some parameters-subtype line has text other than "0" after its second
    // tab. An empty text gives false, and so does an empty line, since it has no tab.
    const std::wstring type = AtlasTypeName();
    const std::wstring parameters = AtlasSubTypeName(atlasName, L"SousTypeP");
    bool hasParameters = false;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find(L'\n', start);
        if (end == std::wstring_view::npos) end = lines.size();
        const std::wstring_view line = lines.substr(start, end - start);
        start = end + 1;
        const size_t tab1 = line.find(L'\t');
        const size_t tab2 = tab1 == std::wstring_view::npos ? tab1 : line.find(L'\t', tab1 + 1);
        if (tab2 == std::wstring_view::npos) return false;
        if (line.substr(0, tab1) != type) return false;
        const std::wstring subtype(line.substr(tab1 + 1, tab2 - tab1 - 1));
        bool ours = false;
        for (const wchar_t* setting : kExportOrder)
            ours = ours || subtype == AtlasSubTypeName(atlasName, setting);
        if (!ours) return false;
        if (subtype == parameters && line.substr(tab2 + 1) != L"0") hasParameters = true;
    }
    return hasParameters;
}

bool ExportAtlasPages() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        std::wstring atlasName;
        // Without a map or a current atlas there is nothing to export, so the answer is failure.
        if (!map || !GetCurrentAtlas(map, atlasName)) return false;

        KvDirDlg chooser(GetDirectorySetting(L"ExportDec"), L"Choix du répertoire de destination");
        // Cancelling the folder choice counts as success, not failure.
        if (chooser.doModal() != plat::ui::IDOK) return true;

        // The name comes from the map: it may not lead out of the folder.
        std::wstring problem;
        const auto path = ExportFilePath(chooser.m_path, atlasName, problem);
        if (!path) {
            KvExceptWarn(problem).Show();
            return false;
        }
        const auto native = plat::toNative(*path);
        std::error_code ec;
        // The question is asked only when the file already exists. Declining it answers true, like
        // a cancel.
        if (!native.empty() && std::filesystem::exists(native, ec) &&
            KvQuestionBox(WithPath(L"Voulez-vous écraser le fichier %s ?", *path), kCaption, kMbYesNo) !=
                plat::ui::IDYES)
            return true;

        bool exported = false;
        {
            xgo::ProgressScope progress(map);
            // Without its pages, bands, cells and parameters there is no
            // atlas to write; the host's selection is not written instead.
            const bool complete = GetAtlasTypeNumber() != 0;
            // Pages, bands, cells and parameters must all exist. The other subtypes are optional,
            // and AtlasObjects simply skips any that are missing.
            bool subtypes = complete;
            for (const wchar_t* setting : {L"SousTypeD", L"SousTypeB", L"SousTypeC", L"SousTypeP"})
                subtypes = subtypes && GetAtlasSubTypeNumber(atlasName, setting) != 0;
            if (subtypes) {
                XgoClearSelection(map);
                xgo::ListScope objects(map, AtlasObjects(map, atlasName));
                XgoAddToHostList(map, XGO_LIST_SELECTION, objects.get());
                // The host writes the selection, which is why the list is first made the
                // selection. The selection is cleared afterwards whether or not the export ran.
                exported = XgoExportSelectionText(map, plat::toAnsi(*path).c_str(), 1, 2) != 0;
            }
            XgoClearSelection(map);
        }
        ShowResult(exported ? L"L'exportation du fichier %s s'est déroulée correctement !"
                            : L"L'exportation du fichier %s ne s'est pas déroulée correctement !",
                   *path);
        return exported;
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
    return false;
}

bool ImportAtlasPages() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        if (!map) return false;

        plat::ui::FileDialogRequest request;
        request.defaultExtension = L"txt";
        request.initialName = GetDirectorySetting(L"ExportDec") + L"*.txt";
        request.filter = L"Fichier texte (*.txt)|*.txt||";
        request.flags = plat::ui::OFN_FILEMUSTEXIST | plat::ui::OFN_PATHMUSTEXIST | plat::ui::OFN_HIDEREADONLY |
                        plat::ui::OFN_OVERWRITEPROMPT;
        const auto chosen = plat::ui::fileDialog(request);
        if (!chosen) return true;
        const std::wstring path = *chosen;
        // The atlas name is the file name without its last extension: "C:\x\Nord.txt" gives
        // "Nord". A name with no dot is kept whole.
        const std::wstring fileName = path.substr(path.find_last_of(L"\\/") + 1);
        const std::wstring atlasName = fileName.substr(0, fileName.rfind(L'.'));

        bool imported = false;
        {
            xgo::ProgressScope progress(map);
            // Everything that can refuse the file is checked before the
            // atlas already in the map is touched.
            if (auto problem = AtlasNameProblem(atlasName); problem || atlasName.empty()) {
                KvExceptWarn(problem ? *problem : L"Le nom de l'Atlas est vide.").Show();
                return false;
            }
            if (!HoldsInCodePage(path)) {
                ShowResult(L"L'importation du fichier %s ne s'est pas déroulée correctement !", path);
                return false;
            }
            const std::string ansiPath = plat::toAnsi(path);
            bool readable = false;
            const std::wstring subtypes = TextFileSubtypes(ansiPath, readable);
            if (!readable) {
                ShowResult(L"L'importation du fichier %s ne s'est pas déroulée correctement !", path);
                return false;
            }
            if (!TextFileHoldsAtlas(subtypes, atlasName)) {
                KvExceptWarn(L"Le fichier " + path + L" ne contient pas l'atlas " + atlasName +
                             L" : il n'est pas importé.")
                    .Show();
                return false;
            }

            // complete records, before the import, whether all seven subtypes already exist. When
            // they do not, the structure is created after the import.
            bool complete = GetAtlasTypeNumber() != 0;
            for (const wchar_t* setting : kExportOrder)
                complete = complete && GetAtlasSubTypeNumber(atlasName, setting) != 0;
            // The objects already in the map are collected before the import, so that only these
            // are deleted afterwards.
            xgo::ListScope previous(map, AtlasObjects(map, atlasName));
            if (XgoGetListCount(map, previous.get()) > 0 &&
                KvQuestionBox(WithPath(L"Voulez-vous écraser l'atlas %s ?", atlasName), kCaption, kMbYesNo) !=
                    plat::ui::IDYES)
                return true;

            // The import is all or nothing; the previous objects go only once
            // the new ones are in.
            if (XgoImportText(map, ansiPath.c_str(), 4)) {
                {
                    // All the deletions are grouped in one update scope.
                    xgo::UpdateScope update(map);
                    for (long i = 1; i <= XgoGetListCount(map, previous.get()); ++i)
                        XgoDeleteObject(map, XgoGetListItem(map, previous.get(), i));
                }
                if (!complete) CreateAtlasStructure(atlasName);
                SetAtlasDrawLayers(atlasName);  // the text format does not keep them
                XgoClearSelection(map);
                // Success means an object of the parameters subtype now carries this atlas name in
                // its name field.
                imported = TrouverObjet(AtlasTypeName(), AtlasSubTypeName(atlasName, L"SousTypeP"),
                                        FieldNameOf(L"ChampPNomAtlas"), atlasName, L"=") != nullptr;
                if (imported) {
                    // The imported atlas is made current, read and activated before its invisible
                    // pages are hidden again.
                    SetCurrentMap(map, atlasName);
                    CATLAS atlas;
                    atlas.NomAtlas = atlasName;
                    atlas.Carte = map;
                    atlas.GST_LireAtlas();
                    atlas.GST_Activer();
                    XgoRedrawMap(map);
                    XgoUpdateMapView(map);
                    HideInvisibleTiles(map, atlasName);
                }
            }
        }
        ShowResult(imported ? L"L'importation du fichier %s s'est déroulée correctement !"
                            : L"L'importation du fichier %s ne s'est pas déroulée correctement !",
                   path);
        // The display is refreshed on every path that reaches the result message, whatever the
        // result.
        RefreshDisplay();
        return imported;
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
    return false;
}

void ExportAtlasCommand() {
    // The command entry drops the result, which the message box has already reported.
    ExportAtlasPages();
}

void ImportAtlasCommand() {
    ImportAtlasPages();
}
