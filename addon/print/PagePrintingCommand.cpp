/*
 * Runs the page printing dialog and the print passes it starts. On confirmation the dialog selects
 * the atlas's page tab and stores the run settings: the picked reprint date, the current print
 * date and the validation filter. It then prints, according to mode, all pages, the selection, the
 * pages intersecting the selection, or a typed page list. Each pass hands single pages to
 * PrintSmallPage or PrintLargePage. Small pages deal with their own failures, while a large page's
 * failure is dropped by the walks, ends the intersecting pass, or ends a page-list run.
 */
#include "addon/print/PagePrintingCommand.h"

#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/host/QueryText.h"
#include "addon/print/PageList.h"
#include "addon/print/PagePrint.h"
#include "addon/res/PrintPageDialogTemplate.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <algorithm>
#include <set>

using namespace plat::ui;

namespace {

constexpr wchar_t kMsgNothingPrinted[] = L"Aucune tuile n'a pu être imprimée.";

std::wstring ActiveAtlasName() {
    std::wstring name;
    XGOMAP map = XgoGetCurrentMap();
    if (map) GetCurrentAtlas(map, name);
    return name;
}

// A new list of the objects of one subtype of the active atlas, restricted
// by the spatial mode.
long AtlasSubtypeList(const wchar_t* subtypeSetting, int mode) {
    // mode is the spatial restriction passed to TrouverListObjet; the callers wrap the returned
    // list in ListScope.
    return TrouverListObjet(AtlasTypeName(), AtlasSubTypeName(ActiveAtlasName(), subtypeSetting), L"", L"", L"=", mode);
}

// Every page number of the atlas's small and large pages, each once.
std::vector<std::wstring> AtlasPageNumbers(XGOMAP map) {
    // The set removes duplicate numbers and sorts them as strings; a page without a number adds an
    // empty entry.
    std::set<std::wstring> names;
    const std::wstring type = AtlasTypeName(), atlas = ActiveAtlasName();
    for (auto [subtype, field] :
         {std::pair{L"SousTypeD", L"ChampDNumPage"}, std::pair{L"SousTypeGD", L"ChampGDNumPage"}}) {
        xgo::ListScope list(map, TrouverListObjetConserve(type, AtlasSubTypeName(atlas, subtype), L"", L"", L"="));
        const long count = XgoGetListCount(map, list.get());
        for (long i = 1; i <= count; ++i) {
            std::wstring number;
            GetObjectField(map, XgoGetListItem(map, list.get(), i), field, number);
            names.insert(std::move(number));
        }
    }
    return {names.begin(), names.end()};
}

// A page named exactly so: the small page, else the large page. Answers 1
// when one was found (whatever its printing then decides). A failing large
// page passes its failure on.
int PrintNamedPage(const std::wstring& name) {
    if (XGOOBJECT* page = TrouverTuile(name)) {
        PrintSmallPage(page);
        return 1;
    }
    if (XGOOBJECT* page = TrouverGrandeTuile(name)) {
        PrintLargePage(page);
        return 1;
    }
    return 0;
}

// The page tab of the atlas becomes current before a run.
void SelectPageTab(XGOMAP map, const std::wstring& atlasName) {
    // The tab's name comes from the "Page" tab setting formatted with the atlas name; the tabs and
    // view are redrawn once it is selected.
    const std::wstring tab = FormatNamePattern(GetTabSetting(L"Page"), atlasName);
    XgoSelectTab(map, XgoFindTab(map, plat::toAnsi(tab).c_str()));
    XgoRefreshTabs(map);
    XgoRedrawView(map);
}

}  // namespace

// ---- walks -----------------------------------------------------------------------

extern "C" int EnumObjetDPourImprimer(XGOOBJECT* object, long) {
    // Returning 1 keeps the enumeration going, and any failure of one page is dropped so that
    // later pages still print.
    try {
        PrintSmallPage(object);
    } catch (...) {}
    return 1;
}

extern "C" int EnumObjetGDPourImprimer(XGOOBJECT* object, long) {
    try {
        PrintLargePage(object);
    } catch (...) {}
    return 1;
}

extern "C" int EnumObjetSelectionPourImprimer(XGOOBJECT* object, long) {
    try {
        XGOMAP map = XgoGetCurrentMap();
        const std::wstring atlas = ActiveAtlasName();
        short d = 0, gd = 0, kind = 0;
        // An object is skipped unless there is a map, an active atlas, and valid SousTypeD and
        // SousTypeGD subtypes; d and gd receive the subtype numbers compared below.
        if (!map || atlas.empty() || !IsAtlasSubTypeCorrect(atlas, L"SousTypeD", d, kind) ||
            !IsAtlasSubTypeCorrect(atlas, L"SousTypeGD", gd, kind))
            return 1;
        // Another type may have subtypes of the same numbers.
        if (XgoGetObjectTypeNo(map, object) != GetAtlasTypeNumber()) return 1;
        const short subtype = XgoGetObjectSubtypeNo(map, object);
        if (subtype == d)
            PrintSmallPage(object);
        else if (subtype == gd)
            PrintLargePage(object);
    } catch (...) {}
    return 1;
}

void PrintAllPages() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    {
        // Small pages are handled in their own scope, so their list is freed before the large-page
        // list is built.
        xgo::ListScope pages(map, AtlasSubtypeList(L"SousTypeD", kSpatialNone));
        XgoEnumList(map, pages.get(), EnumObjetDPourImprimer, 0);
    }
    xgo::ListScope large(map, AtlasSubtypeList(L"SousTypeGD", kSpatialNone));
    XgoEnumList(map, large.get(), EnumObjetGDPourImprimer, 0);
}

void PrintSelectedPages() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map || GetAtlasTypeNumber() == 0) return;
    XgoEnumSelection(map, EnumObjetSelectionPourImprimer, 0);
}

void PrintIntersectingPages() {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) return;
    {
        xgo::ListScope pages(map, AtlasSubtypeList(L"SousTypeD", kSpatialIntersectingSelection));
        const long count = XgoGetListCount(map, pages.get());
        // No try is needed here because PrintSmallPage catches its own failures.
        for (long i = 1; i <= count; ++i)
            PrintSmallPage(XgoGetListItem(map, pages.get(), i));
    }
    xgo::ListScope large(map, AtlasSubtypeList(L"SousTypeGD", kSpatialIntersectingSelection));
    const long count = XgoGetListCount(map, large.get());
    try {
        for (long i = 1; i <= count; ++i)
            PrintLargePage(XgoGetListItem(map, large.get(), i));
    } catch (...) {
        // A failing large page ends the pass over large pages.
    }
}

int PrintPageRange(const std::wstring& item) {
    try {
        // A rejected item is shown as a warning. The names printed are those PagesOfRange picks
        // from the atlas's page numbers, and the count is of names that matched a page.
        const PageListItem range = ParsePageListItem(item);
        if (!range.rejection.empty()) throw KvExceptWarn(range.rejection);
        XGOMAP map = XgoGetCurrentMap();
        // A reversed range, with first after last, prints nothing and counts 0.
        if (!map || range.first > range.last) return 0;
        int counted = 0;
        for (const std::wstring& name : PagesOfRange(range, AtlasPageNumbers(map)))
            counted += PrintNamedPage(name);
        return counted;
    } catch (const KvExcept& e) {
        e.Show();
    }
    return 0;
}

bool PrintPageList(const std::wstring& text) {
    int counted = 0;
    // Range items are counted through PrintPageRange, which shows its own failures; each single
    // name adds 1 when it matches a page.
    for (const PageListItem& item : ParsePageList(text)) {
        if (item.range) {
            counted += PrintPageRange(item.text);
            continue;
        }
        try {
            counted += PrintNamedPage(item.text);
        } catch (const KvExcept& e) {
            // A large page named alone that fails ends the run.
            e.Show();
            return counted > 0;
        }
    }
    // When no name matched, the message is shown and false keeps the dialog open, because onOK
    // then returns without ending it.
    if (counted > 0) return true;
    KvAppMessageBox(kMsgNothingPrinted);
    return false;
}

// ---- dialog ----------------------------------------------------------------------

AtlDlgPrintPage::AtlDlgPrintPage() : Dialog(*FindAddOnDialogTemplate(IDD_PRINT_PAGE)) {}

bool AtlDlgPrintPage::onInitDialog() {
    Dialog::onInitDialog();
    // The choice shown is the one a confirmation uses: all pages.
    checkRadioButton(IDC_PRINT_PAGES, IDC_PRINT_INTERSECTING, IDC_PRINT_ALL);
    mode = 0;
    const plat::LocalDateTime today = plat::localNow();
    dateSet(IDC_PRINT_REPRINT_DATE, {today.year, today.month, today.day, today.hour, today.minute, today.second});
    return true;
}

bool AtlDlgPrintPage::onCommand(int id, int notifyCode) {
    // A radio click only sets mode. The page-list radio also moves focus to the list box, and
    // focusing the list box in turn selects that radio.
    if (notifyCode == BN_CLICKED) {
        switch (id) {
            case IDC_PRINT_ALL:
                mode = 0;
                return true;
            case IDC_PRINT_SELECTION:
                mode = 1;
                return true;
            case IDC_PRINT_INTERSECTING:
                mode = 3;
                return true;
            case IDC_PRINT_PAGES:
                mode = 2;
                setFocus(IDC_PRINT_PAGE_LIST);
                return true;
            default:
                break;
        }
    }
    if (id == IDC_PRINT_PAGE_LIST && notifyCode == EN_SETFOCUS) {
        mode = 2;
        checkRadioButton(IDC_PRINT_PAGES, IDC_PRINT_INTERSECTING, IDC_PRINT_PAGES);
        return true;
    }
    return false;
}

void AtlDlgPrintPage::onOK() {
    XGOMAP map = XgoGetCurrentMap();
    std::wstring atlas;
    // Without a map or an active atlas the dialog closes as cancelled and nothing is printed.
    if (!map || !GetCurrentAtlas(map, atlas) || atlas.empty()) {
        endDialog(IDCANCEL);
        return;
    }
    SelectPageTab(map, atlas);
    PrintRunSettings settings;
    // The settings are stored before any pass, so every page of the run stamps the same two dates.
    settings.reprintDate = ReprintTimeOfPickedDate(dateGet(IDC_PRINT_REPRINT_DATE));
    settings.printDate = plat::currentClock()->time();
    settings.validationFilter = isDlgButtonChecked(IDC_PRINT_VALIDATION) == BST_CHECKED;
    SetPrintRunSettings(settings);
    switch (mode) {
        case 1:
            PrintSelectedPages();
            break;
        case 2:
            if (!PrintPageList(getText(IDC_PRINT_PAGE_LIST))) return;
            break;
        case 3:
            PrintIntersectingPages();
            break;
        default:
            PrintAllPages();
            break;
    }
    endDialog(IDOK);
}

// Failures from building or running the dialog are shown when they are KvExcept and dropped
// otherwise.
void PrintPagesCommand() {
    try {
        AtlDlgPrintPage dialog;
        dialog.doModal();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}
