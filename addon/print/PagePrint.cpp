/*
 * Prints one small or large atlas page on its own sheet through the atlas's page layout. Each
 * entry point loads the active atlas and its parameter object, skips pages the run should not
 * print, stamps the print dates, fills the layout's text blocks, hides neighbouring pages and
 * page-number labels, then centres and scales the map block on the page. The filled layout is
 * saved as a working copy, sent to the printer after a short wait, and the copy is deleted. Scope
 * guards put subtypes, neighbours, labels and the display back on every exit, including thrown
 * stop failures. One module-level optional holds the run settings that every page of a run reads.
 */
#include "addon/print/PagePrint.h"

#include "addon/atlas/AtlUnits.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/DisplayRefresh.h"
#include "addon/base/KvExcept.h"
#include "addon/base/Settings.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/print/XgoPrint.h"
#include "addon/res/StringTable.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/CodePage.h"
#include <xgo_scopes.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Empty until SetPrintRunSettings is called; until then GetPrintRunSettings falls back to the
// clock's current time for both dates.
std::optional<PrintRunSettings> g_runSettings;

// Runs an action when the scope ends, on every path.
class OnScopeExit {
public:
    explicit OnScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~OnScopeExit() { run(); }
    OnScopeExit(const OnScopeExit&) = delete;
    OnScopeExit& operator=(const OnScopeExit&) = delete;
    // Moves the action out and clears the member before calling it. An explicit run() followed by
    // the destructor therefore fires the action only once, and an action that throws is not
    // retried by the destructor.
    void run() {
        if (!m_action) return;
        auto action = std::move(m_action);
        m_action = nullptr;
        action();
    }

private:
    std::function<void()> m_action;
};

// Wraps GetObjectField so callers can compare or test a field's text inline; the buffer handed to
// it starts empty.
std::wstring Field(XGOMAP map, XGOOBJECT* object, const wchar_t* setting) {
    std::wstring text;
    GetObjectField(map, object, setting, text);
    return text;
}

// The status bar takes narrow text, so the wide message is converted with plat::toAnsi first.
void Status(XGOMAP map, const std::wstring& text) {
    XgoSetStatusText(map, plat::toAnsi(text).c_str());
}

// The active atlas with its parameters, as every page needs them.
struct AtlasOfPage {
    CATLAS atlas;
    XGOOBJECT* parameters = nullptr;
};

// False when the atlas type, the active atlas, its parameter subtype or its
// parameter object is missing: the page is then abandoned without a message.
bool LoadActiveAtlas(XGOMAP map, AtlasOfPage& out) {
    // The atlas reads its own parameters (GST_LireAtlas) before the subtype check. out.parameters
    // is then whatever TrouverObjet returns for the atlas's SousTypeP subtype, and a null result
    // means failure.
    if (GetAtlasTypeNumber() == 0) return false;
    std::wstring name;
    if (!GetCurrentAtlas(map, name)) return false;
    out.atlas.NomAtlas = name;
    out.atlas.Carte = map;
    out.atlas.GST_LireAtlas();
    short subtype = 0, kind = 0;
    if (!IsAtlasSubTypeCorrect(name, L"SousTypeP", subtype, kind)) return false;
    out.parameters = TrouverObjet(AtlasTypeName(), AtlasSubTypeName(name, L"SousTypeP"), L"", L"", L"=");
    return out.parameters != nullptr;
}

// The first-print field is written only while it is still empty, so a reprint keeps the original
// date. The reprint field is overwritten on every print with the run's reprint date.
void Stamp(XGOMAP map, XGOOBJECT* page, const wchar_t* firstPrintSetting, const wchar_t* reprintSetting) {
    const PrintRunSettings settings = GetPrintRunSettings();
    if (Field(map, page, firstPrintSetting).empty())
        SetObjectField(map, page, firstPrintSetting, PrintDateText(settings.printDate));
    SetObjectField(map, page, reprintSetting, PrintDateText(settings.reprintDate));
}

// The layout named in the parameter object, opened; stop failures when the
// name is empty or the layout is missing.
std::wstring LayoutName(XGOMAP map, XGOOBJECT* parameters) {
    // Only the empty name is refused here; the callers raise kMsgNoLayout after constructing
    // XgoPrint when the named layout is not valid.
    const std::wstring name = Field(map, parameters, L"ChampPMEPPag");
    if (name.empty()) throw KvExceptStop(kMsgEmptyLayoutName);
    return name;
}

// The block named by the MEP setting `key` gets `value`, or keeps the
// layout's text when the value is empty.
void FillBlock(XgoPrint& print, const wchar_t* key, const std::wstring& value) {
    // GetLayoutSetting maps the key to the block name the layout actually uses, so the same keys
    // serve any layout whose settings name its blocks.
    const std::wstring block = GetLayoutSetting(key);
    if (value.empty())
        print.KeepBlockText(block);
    else
        print.SetBlockText(block, value);
}

// A cross-reference block gets its page numbers; without a neighbour on that
// side there is nothing to refer to and the box is left off the sheet.
void FillReference(XgoPrint& print, const wchar_t* key, const std::wstring& value) {
    FillBlock(print, key, value);
    // The text is set or kept first and the box hidden afterwards. An empty neighbour therefore
    // leaves the layout's own text in a hidden box.
    if (value.empty()) print.ShowBlock(GetLayoutSetting(key), false);
}

// The large page a small page belongs to, with its label; both left off the
// sheet of a page that belongs to none (and of a large page itself).
void FillLargePageReference(XgoPrint& print, const std::wstring& associated) {
    // The large-page path passes an empty string here, which keeps and hides both the number block
    // and its label.
    const std::wstring number = GetLayoutSetting(L"NumGrandeTuileAssocie");
    const std::wstring label = GetLayoutSetting(L"LabelNumGrandeTuileAssocie");
    if (associated.empty()) {
        print.KeepBlockText(number);
        print.KeepBlockText(label);
        print.ShowBlock(number, false);
        print.ShowBlock(label, false);
    } else {
        print.SetBlockText(number, associated);
    }
}

// The page-number labels (each page's number in its middle, as the screen
// shows them) are left off while a page is printed: the sheet gives its own
// number in its box.
class HiddenPageNumbers {
public:
    // The destructor shows a layer again only when hiding it returned true here.
    HiddenPageNumbers()
        : m_pages(ShowAtlasLabelLayer(L"CVNoPage", false)), m_large(ShowAtlasLabelLayer(L"CVNoGrandeTuile", false)) {}
    ~HiddenPageNumbers() {
        if (m_pages) ShowAtlasLabelLayer(L"CVNoPage", true);
        if (m_large) ShowAtlasLabelLayer(L"CVNoGrandeTuile", true);
    }
    HiddenPageNumbers(const HiddenPageNumbers&) = delete;
    HiddenPageNumbers& operator=(const HiddenPageNumbers&) = delete;

private:
    bool m_pages, m_large;
};

// The first page number of a cross-reference ("1010;1011" -> "1010").
std::wstring FirstNumber(const std::wstring& list) {
    // Without a ';' find returns npos and substr keeps the whole string. An empty list gives an
    // empty string, which MarkPrintedSheet skips.
    return list.substr(0, list.find(L';'));
}

// Outline entry of the sheet just printed, and links from the neighbour
// blocks to their sheets (links to sheets outside the run are left out when
// the run ends).
void MarkPrintedSheet(XgoPrint& print, const std::wstring& number, bool large,
                      const std::vector<std::pair<const wchar_t*, std::wstring>>& linkedBlocks) {
    // Small pages get top-level bookmarks (null parent); large pages are placed under
    // kLargePagesBookmark. A page with no number gets no bookmark, but its links are still added.
    if (!number.empty())
        XgoAddPrintBookmark(plat::toAnsi(PageBookmarkTitle(number)).c_str(),
                            large ? plat::toAnsi(kLargePagesBookmark).c_str() : nullptr);
    for (const auto& [key, value] : linkedBlocks) {
        const std::wstring target = FirstNumber(value);
        // Each link targets the bookmark title of the first listed neighbour: "1010;1011" links to
        // "Page 1010".
        if (!target.empty()) print.AddLink(GetLayoutSetting(key), nullptr, PageBookmarkTitle(target));
    }
}

// Waits 5 seconds on the platform clock (virtual in tests and batch runs).
// A clock that does not move on gives up after a bounded number of sleeps; a
// clock that fails stops the page.
void WaitBeforePrinting() {
    using namespace std::chrono;
    try {
        const auto clock = plat::currentClock();
        const auto end = clock->monotonic() + seconds(5);
        // Sleeping for the whole remaining time normally ends within one or two rounds. The
        // 100-round bound keeps a clock that never reaches the end from holding the run; the wait
        // then just ends without error. Rounding up with ceil stops a sub-millisecond remainder
        // from becoming a zero-length sleep.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto now = clock->monotonic();
            if (now >= end) return;
            clock->sleepFor(ceil<milliseconds>(end - now));
        }
    } catch (const KvExcept&) {
        throw;
    } catch (...) {
        throw KvExceptStop(kMsgWaitFailed);
    }
}

// Prints the working copy: saved under the page's working name, printed,
// then the saved copy deleted from the map.
bool SendToPrinter(XGOMAP map, XgoPrint& print, const std::wstring& number, bool statusText) {
    // The copy is named after the page number, or a fixed text when there is none, followed by " -
    // ": for page 1010 that gives "1010 - ".
    const std::wstring workingName = (number.empty() ? std::wstring(L"Module ORVALIS du KoLB") : number) + L" - ";
    print.SaveAs(workingName);
    // Declared before the wait and the print, so the saved copy is looked up by name and deleted
    // even when waiting throws or printing fails. The lambda captures map and workingName by
    // reference, and both outlive the guard.
    OnScopeExit removeCopy([&] {
        if (const long saved = XgoFindLayout(map, plat::toAnsi(workingName).c_str())) XgoDeleteLayout(map, saved);
    });
    WaitBeforePrinting();
    if (statusText) Status(map, L"Envoi de l'impression à l'imprimante...");
    return print.Print();
}

bool IsOrientedPortrait(XGOMAP map, XGOOBJECT* parameters) {
    // Compared with the localized IDS_PORTRAIT string, so any other value, including an empty
    // field, counts as not portrait.
    return Field(map, parameters, L"ChampPOrientAtlas") == LoadResString(IDS_PORTRAIT);
}

// Offsets of the map block from the atlas's parameters.
CentreOffsetInputs OffsetInputs(XGOMAP map, const AtlasOfPage& a, double scale, bool firstPage) {
    // in.band stays 0 unless atlas.BandeauExterieurDebord is set. In that case the band's paper
    // thickness for the atlas format is converted to a map length at the given scale. Both
    // overlaps are read as metres and converted to map units.
    CentreOffsetInputs in;
    const CATLAS& atlas = a.atlas;
    if (atlas.BandeauExterieurDebord) {
        int32_t thickness = 0;
        GetFormatBandThickness(Field(map, a.parameters, L"ChampPFormatAtlas"), thickness);
        in.band = PaperToMapLength(map, scale, thickness);
    }
    MetresToMapLength(map, DecimalToLong(Field(map, a.parameters, L"ChampPDebord")), in.overlapH);
    MetresToMapLength(map, DecimalToLong(Field(map, a.parameters, L"ChampPDebordV")), in.overlapV);
    in.north = atlas.BandeauOnNord;
    in.south = atlas.BandeauOnSud;
    in.east = atlas.BandeauOnEst;
    in.west = atlas.BandeauOnOuest;
    // Only the exact KvText::Oui value makes the atlas oriented.
    in.oriented = Field(map, a.parameters, L"ChampPAtlasOriente") == KvText::Oui;
    in.portrait = IsOrientedPortrait(map, a.parameters);
    in.firstPage = firstPage;
    return in;
}

// ---- neighbours of a small page ------------------------------------------------

struct SmallNeighbour {
    // dr and dc are the row and column steps from the printed page's grid index. page and bands
    // are filled only for a neighbour that Hide actually hid, and they are what Restore undoes.
    const wchar_t* side;
    int dr, dc;
    XGOOBJECT* page = nullptr;
    long bands = 0;  // its bands and cells, hidden with it
};

// The eight neighbours hidden while a small page prints, shown again and
// marked "Visible" when the page ends, whatever way it ends.
class HiddenSmallNeighbours {
public:
    explicit HiddenSmallNeighbours(XGOMAP map) : m_map(map) {}
    ~HiddenSmallNeighbours() { Restore(); }
    HiddenSmallNeighbours(const HiddenSmallNeighbours&) = delete;
    HiddenSmallNeighbours& operator=(const HiddenSmallNeighbours&) = delete;

    void Hide(const std::wstring& gridIndex) {
        // The grid index holds the row in its first three digits and the column in the next three,
        // and neighbours are looked up in the same six-digit form. For example, index "012034"
        // gives row 12 and column 34, so the north-west neighbour is "011033".
        const long row = DecimalToLong(gridIndex.substr(0, 3));
        const long column = gridIndex.size() > 3 ? DecimalToLong(gridIndex.substr(3, 3)) : 0;
        for (SmallNeighbour& n : m_sides) {
            Status(m_map, std::wstring(L"La tuile ") + n.side + L" est rendue invisible...");
            wchar_t ident[32];
            std::swprintf(ident, 32, L"%03ld%03ld", row + n.dr, column + n.dc);
            XGOOBJECT* page = TrouverTuileParIdent(ident);
            // A missing neighbour, or one not marked Visible, is skipped and left unrecorded, so
            // Restore never shows a page that this object did not hide.
            if (!page || Field(m_map, page, L"ChampDIsInvisible") != KvText::Visible) continue;
            n.page = page;
            XgoSetObjectVisible(m_map, page, 0);
            SetObjectField(m_map, page, L"ChampDIsInvisible", KvText::Invisible);
            // The bands list found for the neighbour's page number is kept so Restore can show it
            // again and free it.
            n.bands = TrouverBandeau(Field(m_map, page, L"ChampDNumPage"));
            SetListVisible(m_map, n.bands, false);
        }
    }

    // Each slot is cleared after it is shown, and the status flag is dropped at the end. The
    // explicit call after printing and the destructor's call therefore neither show a page twice
    // nor repeat the status texts.
    void Restore() {
        // West, north, east, south, north-east, north-west, south-east, south-west.
        for (int i : {3, 0, 2, 1, 5, 4, 7, 6}) {
            SmallNeighbour& n = m_sides[static_cast<size_t>(i)];
            // While armed, a status text is shown for every side, including sides where nothing
            // was hidden.
            if (m_restoreStatus) Status(m_map, std::wstring(L"La tuile ") + n.side + L" est rendue visible...");
            if (!n.page) continue;
            XgoSetObjectVisible(m_map, n.page, 1);
            SetObjectField(m_map, n.page, L"ChampDIsInvisible", KvText::Visible);
            SetListVisible(m_map, n.bands, true);
            if (n.bands) XgoFreeList(m_map, n.bands);
            n.page = nullptr;
            n.bands = 0;
        }
        m_restoreStatus = false;
    }
    // Nothing was hidden yet: no status texts at the end.
    void Armed() { m_restoreStatus = true; }

private:
    XGOMAP m_map;
    // Set by Armed; while it is false, Restore works without status texts.
    bool m_restoreStatus = false;
    // North, south, east, west, north-west, north-east, south-west, south-east.
    std::array<SmallNeighbour, 8> m_sides{{{L"Nord", -1, 0},
                                           {L"Sud", 1, 0},
                                           {L"Est", 0, 1},
                                           {L"Ouest", 0, -1},
                                           {L"Nord-Ouest", -1, -1},
                                           {L"Nord-Est", -1, 1},
                                           {L"Sud-Ouest", 1, -1},
                                           {L"Sud-Est", 1, 1}}};
};

// ---- neighbours of a large page ------------------------------------------------

struct TakenPage {
    std::wstring name;
    XGOOBJECT* page = nullptr;
};

// Gathers the pages around a large page, hides them together with the bands of every large page
// among them, and shows them again in Restore or the destructor. Collect must run before Hide.
// Restore shows pages only if Hide ran, but it always frees the band lists and empties both
// vectors.
class HiddenLargeNeighbours {
public:
    explicit HiddenLargeNeighbours(XGOMAP map) : m_map(map) {}
    ~HiddenLargeNeighbours() { Restore(); }
    HiddenLargeNeighbours(const HiddenLargeNeighbours&) = delete;
    HiddenLargeNeighbours& operator=(const HiddenLargeNeighbours&) = delete;

    void Collect(XGOOBJECT* page) {
        std::wstring joined;
        // The four cross-reference fields are joined into one list in which every number ends with
        // a ';'. For example, north "1010;1011" and east "1020" give "1010;1011;1020;", so find
        // always succeeds inside the loop below.
        for (const wchar_t* side : {L"ChampGDPageNord", L"ChampGDPageSud", L"ChampGDPageEst", L"ChampGDPageOuest"}) {
            const std::wstring value = Field(m_map, page, side);
            if (!value.empty()) joined += value + L";";
        }
        size_t start = 0;
        while (start < joined.size()) {
            const size_t end = joined.find(L';', start);
            const std::wstring number = joined.substr(start, end - start);
            start = end + 1;
            // A number that names a large page is taken with its bands; otherwise a small page of
            // that number is taken, whatever its visibility. A number matching neither kind is
            // ignored.
            if (XGOOBJECT* large = TrouverGrandeTuile(number)) {
                TakeLarge(number, large);
            } else if (XGOOBJECT* small = TrouverTuile(number)) {
                m_taken.push_back({number, small});
            }
        }
        // Corners are given as grid indexes. A corner small page is taken only if it is marked
        // Visible, but the large page it belongs to is taken with its bands either way.
        for (const wchar_t* corner :
             {L"ChampGDIndentRenvoiNE", L"ChampGDIndentRenvoiNO", L"ChampGDIndentRenvoiSE", L"ChampGDIndentRenvoiSO"}) {
            const std::wstring ident = Field(m_map, page, corner);
            XGOOBJECT* small = ident.empty() ? nullptr : TrouverTuileParIdent(ident);
            if (!small) continue;
            if (Field(m_map, small, L"ChampDIsInvisible") == KvText::Visible) m_taken.push_back({ident, small});
            const std::wstring associated = Field(m_map, small, L"ChampDGrandeTuileAssocie");
            if (associated.empty()) continue;
            if (XGOOBJECT* large = TrouverGrandeTuile(associated)) TakeLarge(associated, large);
        }
    }

    void Hide() {
        m_hidden = true;
        // m_hidden is set before any object is hidden, so a failure part-way through still lets
        // Restore show everything that was taken.
        for (const TakenPage& t : m_taken) {
            Status(m_map, t.name + L" : invisible");
            XgoSetObjectVisible(m_map, t.page, 0);
        }
        for (long list : m_bands)
            SetListVisible(m_map, list, false);
    }

    void Restore() {
        if (m_hidden) {
            for (const TakenPage& t : m_taken) {
                Status(m_map, t.name + L" : visible");
                XgoSetObjectVisible(m_map, t.page, 1);
            }
            for (long list : m_bands)
                SetListVisible(m_map, list, true);
            m_hidden = false;
        }
        // Band lists are freed whether or not Hide ran; a zero handle is skipped here and ignored
        // by SetListVisible.
        for (long list : m_bands)
            if (list) XgoFreeList(m_map, list);
        m_bands.clear();
        m_taken.clear();
    }

private:
    // Every taken large page adds exactly one entry to m_bands, which keeps the band lists paired
    // with the pages taken.
    void TakeLarge(const std::wstring& number, XGOOBJECT* large) {
        m_taken.push_back({number, large});
        m_bands.push_back(TrouverBandeauGD(number));
    }

    XGOMAP m_map;
    bool m_hidden = false;
    std::vector<TakenPage> m_taken;
    std::vector<long> m_bands;
};

// Returns false for a skipped page: no usable atlas, a page not marked Visible, or a page not
// validated while the run's filter is on. Otherwise it returns what the printer reports. Stop
// failures propagate to PrintSmallPage.
bool PrintSmallPageOrThrow(XGOOBJECT* page) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) throw KvExceptStop(kMsgNoMap);
    xgo::UpdateScope update(map);
    AtlasOfPage a;
    if (!LoadActiveAtlas(map, a)) return false;
    if (Field(map, page, L"ChampDIsInvisible") != KvText::Visible) return false;
    // With the filter on, only pages whose validation field is exactly "1" go through.
    if (GetPrintRunSettings().validationFilter && Field(map, page, L"ChampDTuileValideImpression") != L"1")
        return false;
    // Stamping comes before the layout checks, so a page whose layout then proves missing has
    // already had its dates written.
    Stamp(map, page, L"ChampDTuileImpression", L"ChampDTuileReedition");

    XgoPrint print(map, LayoutName(map, a.parameters));
    if (!print.IsValid()) throw KvExceptStop(kMsgNoLayout);
    // wcstod gives 0 for unparseable text, and the check rejects that along with negatives, NaN
    // and infinity. For example, "25000" passes and later becomes a map block scale of 1/25000.
    const double scale = std::wcstod(Field(map, a.parameters, L"ChampPEchelAtlas").c_str(), nullptr);
    if (!(scale > 0) || !std::isfinite(scale)) throw KvExceptStop(kMsgBadScale);

    // Declared first, so it is destroyed last: the display is refreshed after the labels,
    // neighbours and subtypes have been put back.
    OnScopeExit refresh(RefreshDisplay);
    ShowAtlasSubTypeAndLayer(L"SousTypeB", L"CVNoBandeau", true);
    ShowAtlasSubTypeAndLayer(L"SousTypeGD", L"CVNoGrandeTuile", false);
    // Undoes the two calls above in reverse. It runs explicitly at the end, or from the destructor
    // when a failure leaves early.
    OnScopeExit subtypes([] {
        ShowAtlasSubTypeAndLayer(L"SousTypeGD", L"CVNoGrandeTuile", true);
        ShowAtlasSubTypeAndLayer(L"SousTypeB", L"CVNoBandeau", false);
    });

    const std::wstring number = Field(map, page, L"ChampDNumPage");
    const std::wstring associated = Field(map, page, L"ChampDGrandeTuileAssocie");
    const std::wstring north = Field(map, page, L"ChampDPageNord"), south = Field(map, page, L"ChampDPageSud");
    const std::wstring east = Field(map, page, L"ChampDPageEst"), west = Field(map, page, L"ChampDPageOuest");
    FillLargePageReference(print, associated);
    FillReference(print, L"RenvoiNord", north);
    FillReference(print, L"RenvoiSud", south);
    FillReference(print, L"RenvoiEst", east);
    FillReference(print, L"RenvoiOuest", west);
    FillBlock(print, L"NumPage", number);
    HiddenPageNumbers pageNumbers;

    HiddenSmallNeighbours neighbours(map);
    neighbours.Armed();
    neighbours.Hide(Field(map, page, L"ChampDIndentInterne"));
    XgoUpdateMapView(map);
    RefreshDisplay();

    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    XgoGetObjectBox(map, page, &x1, &y1, &x2, &y2);
    double dx = 0, dy = 0;
    // A number ending in 'A' marks the first page of an A/B pair: "1010A" is first, while "1010B"
    // and "1010" are not.
    const bool firstPage = !number.empty() && number.back() == L'A';
    SmallPageCentreOffset(OffsetInputs(map, a, scale, firstPage), dx, dy);
    // The centre of the page's box plus the offset, computed in double so the int32 corners cannot
    // overflow when summed. For example, a box of 0..1000 by 0..2000 with dx 50 and dy 0 gives the
    // centre (550, 1000).
    const double cx = (static_cast<double>(x1) + x2) / 2 + dx;
    const double cy = (static_cast<double>(y1) + y2) / 2 + dy;
    XgoUpdateMapView(map);
    const std::wstring mapBlock = GetLayoutSetting(L"BlocCartePage");
    print.SetMapBlockCentre(mapBlock, TruncToInt32(cx), TruncToInt32(cy));
    // The layout takes the scale as a ratio, so a denominator of 25000 is passed as 1/25000.
    print.SetMapBlockScale(mapBlock, 1.0 / scale);
    print.FillFieldBlocks(map, page);

    const bool printed = SendToPrinter(map, print, number, true);
    // The bookmark and links are added only after a successful print. The associated large page is
    // linked from its number block like the four neighbours.
    if (printed)
        MarkPrintedSheet(print, number, false,
                         {{L"RenvoiNord", north},
                          {L"RenvoiSud", south},
                          {L"RenvoiEst", east},
                          {L"RenvoiOuest", west},
                          {L"NumGrandeTuileAssocie", associated}});
    // Neighbours are shown before the subtypes are reset. On a thrown failure the destructors do
    // the same work in reverse declaration order.
    neighbours.Restore();
    subtypes.run();
    return printed;
}

}  // namespace

void SetPrintRunSettings(const PrintRunSettings& settings) {
    g_runSettings = settings;
}

PrintRunSettings GetPrintRunSettings() {
    if (g_runSettings) return *g_runSettings;
    PrintRunSettings now;
    // Without stored settings, both dates share one reading of the current time.
    now.printDate = now.reprintDate = plat::currentClock()->time();
    return now;
}

void ResetPrintRunSettings() {
    g_runSettings.reset();
}

std::wstring PrintDateText(std::time_t when) {
    const plat::LocalDateTime d = plat::toLocalDateTime(when);
    // Nothing is zero-padded: day 5 and month 1 print as "5/1/" followed by the year.
    return std::to_wstring(d.day) + L"/" + std::to_wstring(d.month) + L"/" + std::to_wstring(d.year);
}

std::time_t ReprintTimeOfPickedDate(const plat::ui::DateTime& picked) {
    // The picked fields map onto std::tm with the year offset by 1900 and months counted from
    // zero. tm_isdst -1 lets mktime decide on daylight saving. A year before 1900, or a time that
    // mktime rejects, gives 0.
    if (picked.year < 1900) return 0;
    std::tm t{};
    t.tm_year = picked.year - 1900;
    t.tm_mon = picked.month - 1;
    t.tm_mday = picked.day;
    t.tm_hour = picked.hour;
    t.tm_min = picked.minute;
    t.tm_sec = picked.second;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    return when == static_cast<std::time_t>(-1) ? 0 : when;
}

void SetListVisible(XGOMAP map, long list, bool visible) {
    if (!map || !list) return;
    // Iterates over a copy held by ListScope, so the caller's list is only read. Items are 1-based
    // and handled from last to first.
    xgo::ListScope copy(map, XgoCreateList(map));
    if (!copy) return;
    XgoAppendList(map, copy.get(), list);
    for (long i = XgoGetListCount(map, copy.get()); i >= 1; --i)
        if (XGOOBJECT* o = XgoGetListItem(map, copy.get(), i)) XgoSetObjectVisible(map, o, visible ? 1 : 0);
}

// Without orientation, each side that has a band moves the centre by half the band: west left,
// east right, north up, south down, so opposite bands cancel. With orientation, one axis is
// replaced: in portrait dx becomes half the horizontal overlap (with the band added when west has
// one), negated on the first page; in landscape dy does the same with the vertical overlap and the
// opposite sign. For example, oriented portrait with overlapH 101, no west band and the first page
// gives dx = -50, from the integer half.
void SmallPageCentreOffset(const CentreOffsetInputs& in, double& dx, double& dy) {
    const double b = in.band;
    const double h = in.overlapH, v = in.overlapV;
    const double hHalf = in.overlapH / 2, vHalf = in.overlapV / 2;  // integer halves
    const auto sidesX = [&] { return (in.west ? -b / 2 : 0.0) + (in.east ? b / 2 : 0.0); };
    const auto sidesY = [&] { return (in.north ? b / 2 : 0.0) - (in.south ? b / 2 : 0.0); };
    dx = sidesX();
    dy = sidesY();
    if (!in.oriented) return;
    const double sign = in.firstPage ? -1.0 : 1.0;
    if (in.portrait)
        dx = sign * (in.west ? (h + b) / 2 : hHalf);
    else
        dy = -sign * (in.north ? (v + b) / 2 : vHalf);
}

// Follows the small-page rule multiplied by c, the count of small pages a side, with every band
// step truncated toward zero. For example, band 3 and c 5 give cb 15. West alone gives dx =
// trunc(-7.5) = -7. West and east give trunc(7.5 - 7) = 0.
void LargePageCentreOffset(const CentreOffsetInputs& in, int64_t c, int64_t& dx, int64_t& dy) {
    const double cb = static_cast<double>(c) * in.band;
    const auto sidesX = [&] {
        double x = 0;
        if (in.west) x = std::trunc(-cb / 2);
        if (in.east) x = std::trunc(cb / 2 + x);
        return static_cast<int64_t>(x);
    };
    const auto sidesY = [&] {
        double y = 0;
        if (in.north) y = std::trunc(cb / 2);
        if (in.south) y = std::trunc(y - cb / 2);
        return static_cast<int64_t>(y);
    };
    dx = sidesX();
    dy = sidesY();
    if (!in.oriented) return;
    const int64_t sign = in.firstPage ? -1 : 1;
    const int64_t hHalf = in.overlapH / 2, vHalf = in.overlapV / 2;
    if (in.portrait)
        dx = in.west ? static_cast<int64_t>(std::trunc(sign * (in.overlapH + in.band) * 0.5 * static_cast<double>(c)))
                     : sign * hHalf * c;
    else
        dy = in.north ? static_cast<int64_t>(std::trunc(-sign * (in.overlapV + in.band) * 0.5 * static_cast<double>(c)))
                      : -sign * vHalf * c;
}

std::wstring PageBookmarkTitle(const std::wstring& number) {
    return L"Page " + number;
}

// Catches every exception and returns false for it. A stop failure is shown with the "erreur :"
// prefix, other KvExcept failures show themselves, and anything else is dropped.
bool PrintSmallPage(XGOOBJECT* page) {
    try {
        return PrintSmallPageOrThrow(page);
    } catch (const KvExceptStop& e) {
        KvAppMessageBox(L"erreur :" + e.Text(), e.Style());
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
    return false;
}

// Unlike small pages, there is no visibility check, no update scope and no catch, so stop failures
// reach the caller. The map scale is the atlas denominator times the page's ratio: 25000 times 4
// gives 1/100000. A product that is not above zero is refused.
bool PrintLargePage(XGOOBJECT* page) {
    XGOMAP map = XgoGetCurrentMap();
    if (!map) throw KvExceptStop(kMsgNoMap);
    AtlasOfPage a;
    if (!LoadActiveAtlas(map, a)) return false;
    if (GetPrintRunSettings().validationFilter && Field(map, page, L"ChampGDTuileValideImpression") != L"1")
        return false;
    Stamp(map, page, L"ChampGDTuileImpression", L"ChampGDTuileReedition");

    XgoPrint print(map, LayoutName(map, a.parameters));
    if (!print.IsValid()) throw KvExceptStop(kMsgNoLayout);
    const int64_t ratio = DecimalToLong(Field(map, page, L"ChampGDRapport"));
    const int64_t denominator = DecimalToLong(Field(map, a.parameters, L"ChampPEchelAtlas"));
    const int64_t product = denominator * ratio;
    if (product <= 0) throw KvExceptStop(kMsgBadScale);

    OnScopeExit refresh(RefreshDisplay);
    ShowAtlasSubTypeAndLayer(L"SousTypeBGD", L"CVNoBandeauGD", true);
    ShowAtlasSubType(L"SousTypeCGD", true);
    ShowAtlasSubType(L"SousTypeC", false);
    OnScopeExit subtypes([] {
        ShowAtlasSubTypeAndLayer(L"SousTypeBGD", L"CVNoBandeauGD", false);
        ShowAtlasSubType(L"SousTypeCGD", false);
        ShowAtlasSubType(L"SousTypeC", true);
    });

    const std::wstring number = Field(map, page, L"ChampGDNumPage");
    const std::wstring north = Field(map, page, L"ChampGDPageNord"), south = Field(map, page, L"ChampGDPageSud");
    const std::wstring east = Field(map, page, L"ChampGDPageEst"), west = Field(map, page, L"ChampGDPageOuest");
    FillReference(print, L"RenvoiNord", north);
    FillReference(print, L"RenvoiSud", south);
    FillReference(print, L"RenvoiEst", east);
    FillReference(print, L"RenvoiOuest", west);
    FillBlock(print, L"NumPage", number);
    // An empty associated page makes large pages hide the large-page reference blocks.
    FillLargePageReference(print, {});
    HiddenPageNumbers pageNumbers;

    HiddenLargeNeighbours neighbours(map);
    neighbours.Collect(page);
    neighbours.Hide();

    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    XgoGetObjectBox(map, page, &x1, &y1, &x2, &y2);
    int64_t dx = 0, dy = 0;
    // Large pages count as first unless their number ends in 'B', the opposite default from small
    // pages: "1010" and "1010A" are first, "1010B" is not.
    const bool firstPage = number.empty() || number.back() != L'B';
    // The denominator alone converts the band thickness, and the ratio then multiplies every
    // offset.
    LargePageCentreOffset(OffsetInputs(map, a, static_cast<double>(denominator), firstPage), ratio, dx, dy);
    const int64_t cx = (static_cast<int64_t>(x1) + x2) / 2 + dx;
    const int64_t cy = (static_cast<int64_t>(y1) + y2) / 2 + dy;
    const std::wstring mapBlock = GetLayoutSetting(L"BlocCartePage");
    print.SetMapBlockCentre(mapBlock, TruncToInt32(static_cast<double>(cx)), TruncToInt32(static_cast<double>(cy)));
    print.SetMapBlockScale(mapBlock, 1.0 / static_cast<double>(product));
    print.FillFieldBlocks(map, page);

    const bool printed = SendToPrinter(map, print, number, false);
    if (printed)
        MarkPrintedSheet(print, number, true,
                         {{L"RenvoiNord", north}, {L"RenvoiSud", south}, {L"RenvoiEst", east}, {L"RenvoiOuest", west}});
    // Here subtypes are reset before neighbours are shown, the reverse of the small-page order.
    subtypes.run();
    neighbours.Restore();
    return printed;
}
