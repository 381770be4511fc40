#pragma once
// Printing one page of the active atlas on its own sheet through the atlas's
// page layout: stamps, text blocks, neighbouring pages hidden while the
// sheet is printed, map block centred on the page at the atlas scale. The
// page printing command and the wizard's test page use it
// (addon/atlas/PagePrinting.h declares PrintSmallPage for the latter).
#include "addon/atlas/PagePrinting.h"

#include "platform/ui/Control.h"

#include <xgo.h>

#include <cstdint>
#include <ctime>
#include <string>

// What every page of a print run uses; replaced at each confirmation of the
// page printing dialog.
struct PrintRunSettings {
    std::time_t reprintDate = 0;
    std::time_t printDate = 0;
    bool validationFilter = false;
};
void SetPrintRunSettings(const PrintRunSettings& settings);
// The settings of the last confirmation; before any, both dates are the
// current time of the platform clock and the filter is off.
PrintRunSettings GetPrintRunSettings();
// Forgets the last confirmation (a fresh load of the add-on, tests).
void ResetPrintRunSettings();

// "day/month/year" of the local calendar date, without leading zeros
// ("7/3/2007"); "0/0/0" when the time cannot be converted.
std::wstring PrintDateText(std::time_t when);
// The time of a date picked in the dialog (local time); a year before 1900
// gives time 0.
std::time_t ReprintTimeOfPickedDate(const plat::ui::DateTime& picked);

// Prints a large page (subtype GD). Stop failures (no map, no layout name,
// missing layout, unusable scale) go to the caller; false when the page was
// skipped or not printed.
bool PrintLargePage(XGOOBJECT* page);

// Hides (visible false) or shows every object of the list, last first; the
// list itself is unchanged.
void SetListVisible(XGOMAP map, long list, bool visible);

// Where the map block's centre moves from the page's centre.
struct CentreOffsetInputs {
    double band = 0;  // band thickness, map units; 0 unless outside the overlap
    int32_t overlapH = 0;
    int32_t overlapV = 0;
    bool north = false, south = false, east = false, west = false;
    bool oriented = false;
    bool portrait = false;
    bool firstPage = false;  // first page of an A/B pair
};
void SmallPageCentreOffset(const CentreOffsetInputs& in, double& dx, double& dy);
// The same for a large page of `ratio` small pages a side, in integers.
void LargePageCentreOffset(const CentreOffsetInputs& in, int64_t ratio, int64_t& dx, int64_t& dy);

// Outline titles of the printed sheets: "Page <number>"; large pages are
// gathered under kLargePagesBookmark.
std::wstring PageBookmarkTitle(const std::wstring& number);
inline constexpr wchar_t kLargePagesBookmark[] = L"Grandes pages";

// Failure texts of a page.
inline constexpr wchar_t kMsgNoMap[] = L"Pas de carte Active. \n Arret de l'impression";
inline constexpr wchar_t kMsgEmptyLayoutName[] = L"Le nom de la mise en page est vide";
inline constexpr wchar_t kMsgNoLayout[] = L"La mise en page n'existe pas";
inline constexpr wchar_t kMsgBadScale[] = L"L'échelle de l'atlas ne permet pas d'imprimer la page";
inline constexpr wchar_t kMsgWaitFailed[] = L"L'attente avant l'envoi à l'imprimante a échoué";
inline constexpr wchar_t kMsgPageFailed[] = L"L'impression de la page a échoué";
