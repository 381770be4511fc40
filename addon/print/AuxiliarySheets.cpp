/*
 * Prints the legend, the instructions and the assembly table of the active atlas, each from the
 * layout named in the atlas parameter object's field for that kind. Every print starts with
 * LoadContext and returns false when it fails. The legend and the assembly table gather the small
 * (D) and large (GD) pages into one extent. The assembly table then centres and scales its map
 * block on that extent and alters the view through an AssemblyTableView for the print only. Once
 * the view is put back, it adds a link over each page that holds data.
 */
#include "addon/print/AuxiliarySheets.h"

#include "addon/base/KvExcept.h"
#include "addon/base/NamePattern.h"
#include "addon/base/Settings.h"
#include "addon/host/ActiveAtlas.h"
#include "addon/host/AtlasSchema.h"
#include "addon/host/FieldAccess.h"
#include "addon/host/Finders.h"
#include "addon/print/AssemblyTableScale.h"
#include "addon/print/AtlDlgCreateMEP.h"
#include "addon/print/DisplayTabs.h"
#include "addon/print/PagePrint.h"
#include "addon/print/XgoPrint.h"
#include "platform/codepage/CodePage.h"

#include <xgo_scopes.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// What every sheet needs: the map, the active atlas with its parameter object.
struct SheetContext {
    XGOMAP map = nullptr;
    std::wstring atlas;
    XGOOBJECT* parameters = nullptr;
};

// False when there is no current map, the atlas type number is 0, there is no current atlas or its
// name is empty, the SousTypeP setting is rejected, or no parameter object is found; the subtype
// and kind read here serve only that check.
bool LoadContext(SheetContext& c) {
    c.map = XgoGetCurrentMap();
    if (!c.map || GetAtlasTypeNumber() == 0 || !GetCurrentAtlas(c.map, c.atlas) || c.atlas.empty()) return false;
    short subtype = 0, kind = 0;
    if (!IsAtlasSubTypeCorrect(c.atlas, L"SousTypeP", subtype, kind)) return false;
    c.parameters = FindAtlasParameterObject(c.atlas);
    return c.parameters != nullptr;
}

// The name starts empty and holds only what GetObjectField writes into it; XgoPrint receives it
// unchecked.
std::wstring KindLayoutName(const SheetContext& c, MepKind kind) {
    std::wstring name;
    GetObjectField(c.map, c.parameters, MepKindField(kind), name);
    return name;
}

// The warning is shown here rather than thrown, so the caller sees only false; the bookmark is
// added only after a successful print, with its title converted to ANSI text.
bool PrintSheet(XgoPrint& layout, const wchar_t* bookmark) {
    if (!layout.Print()) {
        KvExceptWarn(L"La mise en page n'a pu être imprimée.").Show();
        return false;
    }
    XgoAddPrintBookmark(plat::toAnsi(bookmark).c_str(), nullptr);
    return true;
}

// These titles are also the bookmark names PrintSheet adds; a value outside the four kinds gives
// an empty title.
const wchar_t* SheetTitle(MepKind kind) {
    switch (kind) {
        case MepKind::ModeEmploi:
            return L"Mode d'emploi";
        case MepKind::Legende:
            return L"Légende";
        case MepKind::Page:
            return L"Page";
        case MepKind::TableauAssemblage:
            return L"Tableau d'assemblage";
    }
    return L"";
}

// A unit whose info the host cannot give yields a factor of 0, which PageNumberHeight turns into a
// height of 0.
AssemblyScaleInputs ScaleInputs(XGOMAP map, const std::array<int32_t, 4>& blockPixels) {
    AssemblyScaleInputs in;
    in.blockPixels = blockPixels;
    in.screen = plat::screenMetrics();
    in.precision = XgoGetMapPrecision(map);
    XGOUNITINFO mm{}, unit{};
    in.mmFactor = XgoGetUnitInfo(XgoGetUnitCode("mm"), &mm) ? mm.factor : 0;
    in.mapFactor = XgoGetUnitInfo(XgoGetMapUnit(map), &unit) ? unit.factor : 0;
    return in;
}

// A page of the atlas as the assembly table shows it.
struct PageBox {
    std::wstring number;
    XGORECT box{};
    XGOOBJECT* page = nullptr;
    // True for SousTypeD pages; only those are screened for visibility, sized for labels and
    // possibly hidden as empty.
    bool small = false;
};

// Pages of one subtype: widens the extent, and keeps the visible ones for links.
void CollectPages(const SheetContext& c, const wchar_t* subtypeSetting, const wchar_t* numberSetting, bool small,
                  AtlasExtent& extent, std::vector<PageBox>& pages) {
    // Kept objects of the atlas type with the subtype named by the setting; a missing list leaves
    // both extent and pages untouched.
    xgo::ListScope list(
        c.map, TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(c.atlas, subtypeSetting), L"", L"", L"="));
    if (!list.get()) return;
    // The extent takes in every page of the list, including the invisible and unnumbered ones left
    // out of `pages` below.
    XgoEnumList(c.map, list.get(), EnumObjetCalculExtend, reinterpret_cast<long>(&extent));
    for (long i = 1, n = XgoGetListCount(c.map, list.get()); i <= n; ++i) {
        XGOOBJECT* page = XgoGetListItem(c.map, list.get(), i);
        std::wstring visibility;
        // Only small pages are screened: one whose field reads anything but "Visible" is skipped,
        // while one whose field cannot be read is kept.
        if (small && GetObjectField(c.map, page, L"ChampDIsInvisible", visibility) && visibility != L"Visible")
            continue;
        PageBox p;
        p.page = page;
        p.small = small;
        GetObjectField(c.map, page, numberSetting, p.number);
        // A page without a number or a box is dropped: it gets no link and is never hidden.
        if (!p.number.empty() && XgoGetObjectBox(c.map, page, &p.box.x1, &p.box.y1, &p.box.x2, &p.box.y2))
            pages.push_back(std::move(p));
    }
}

// Small pages over which the map has nothing but the atlas itself (open sea,
// an empty corner of the extent): flagged in `empty`, same order as `pages`.
std::vector<bool> PagesWithoutData(XGOMAP map, const std::vector<PageBox>& pages) {
    // Each page becomes one probe; the callback gets the probe's index and marks that page as
    // holding data.
    std::vector<XGOPROBE> probes;
    for (const PageBox& p : pages)
        probes.push_back({p.page, 0, 0});
    std::vector<bool> holding(pages.size(), false);
    const short atlasType = GetAtlasTypeNumber();
    // Every type but the atlas's own is searched, so the atlas's own objects never count as data.
    for (short type = XgoGetFirstType(map); type > 0; type = XgoGetNextType(map, type)) {
        if (type == atlasType) continue;
        for (short sub = XgoGetFirstSubtype(map, type); sub > 0; sub = XgoGetNextSubtype(map, type, sub))
            XgoFindIntersectingObjects(
                map, type, sub, XGO_RELATION_INTERSECTS, probes.data(), long(probes.size()),
                [](long probe, XGOOBJECT*, void* data) {
                    (*static_cast<std::vector<bool>*>(data))[size_t(probe)] = true;
                    return 1;
                },
                &holding);
    }
    // Large pages are never flagged: pages {small, no hit}, {large, no hit}, {small, hit} give
    // true, false, false.
    std::vector<bool> empty(pages.size());
    for (size_t i = 0; i < pages.size(); ++i)
        empty[i] = pages[i].small && !holding[i];
    return empty;
}

// What the assembly table shows differs from the working view: no bands nor
// grid cells, page numbers large enough to read at a glance, the pages that
// hold no data left out. Everything is put back when the sheet is printed.
class AssemblyTableView {
public:
    // Each change is recorded as it is made, so the destructor undoes only these: subtypes hidden
    // beforehand stay hidden, and only the pages flagged empty come back.
    AssemblyTableView(XGOMAP map, const std::vector<PageBox>& pages, const std::vector<bool>& empty, long labelHeight)
        : m_map(map) {
        for (const wchar_t* subtype : {L"SousTypeB", L"SousTypeC", L"SousTypeBGD", L"SousTypeCGD"})
            Hide(subtype);
        for (size_t i = 0; i < pages.size(); ++i)
            if (empty[i]) {
                XgoSetObjectVisible(map, pages[i].page, 0);
                m_hiddenPages.push_back(pages[i].page);
            }
        for (const wchar_t* layer : {L"CVNoPage", L"CVNoGrandeTuile"})
            SetLabelHeight(layer, labelHeight);
    }
    // Runs when the scope in PrintAssemblyTable ends, whether the print succeeded, returned false
    // or threw; the label height is set to 0, not to a value read beforehand.
    ~AssemblyTableView() {
        for (const wchar_t* layer : {L"CVNoPage", L"CVNoGrandeTuile"})
            SetLabelHeight(layer, 0);
        for (XGOOBJECT* page : m_hiddenPages)
            XgoSetObjectVisible(m_map, page, 1);
        for (const auto& [type, subtype] : m_hiddenSubtypes)
            XgoSetSubtypeVisible(m_map, type, subtype, 1);
    }
    AssemblyTableView(const AssemblyTableView&) = delete;
    AssemblyTableView& operator=(const AssemblyTableView&) = delete;

private:
    // A subtype setting the atlas rejects is skipped; only a subtype whose visibility is exactly 1
    // is hidden and recorded.
    void Hide(const wchar_t* subtypeSetting) {
        std::wstring atlas;
        short subtype = 0, kind = 0;
        const short type = GetAtlasTypeNumber();
        if (!GetCurrentAtlas(m_map, atlas) || !IsAtlasSubTypeCorrect(atlas, subtypeSetting, subtype, kind)) return;
        if (XgoGetSubtypeVisible(m_map, type, subtype) != 1) return;
        XgoSetSubtypeVisible(m_map, type, subtype, 0);
        m_hiddenSubtypes.emplace_back(type, subtype);
    }
    void SetLabelHeight(const wchar_t* layerSetting, long height) {
        std::wstring atlas;
        if (!GetCurrentAtlas(m_map, atlas)) return;
        // When no virtual layer has the name from the atlas's setting, nothing is set.
        xgo::LayerScope layer(
            XgoFindVirtualLayer(m_map, plat::toAnsi(AtlasSubTypeName(atlas, layerSetting)).c_str(), 16));
        const int32_t value = static_cast<int32_t>(height);
        if (layer) XgoSetLayerProperty(layer.get(), 101, sizeof value, &value);
    }

    XGOMAP m_map;
    std::vector<std::pair<short, short>> m_hiddenSubtypes;
    std::vector<XGOOBJECT*> m_hiddenPages;
};

// Height of the page numbers on the table, tenths of a millimetre: a number
// of four or five characters fits well inside a small page's frame (a
// quarter of its width, a third of its height), between 2.5 and 15 mm.
long PageNumberHeight(const std::vector<PageBox>& pages, const AssemblyScaleInputs& in, double scale) {
    // Box sides are divided by 10^precision, then by units per millimetre, then multiplied by the
    // scale. E.g. precision 2, sides 50000 by 40000, 0.001 units per mm, scale 0.0001: w = 50 and
    // h = 40, so min(12.5, 13.3) = 12.5, giving 125 tenths.
    const double p = std::pow(10.0, double(in.precision));
    const double unitsPerMm = in.mapFactor > 0 ? in.mmFactor / in.mapFactor : 0;
    double height = 0;
    for (const PageBox& page : pages)
        if (page.small && unitsPerMm > 0) {
            // The side is taken in 64 bits so that corners far apart cannot overflow 32-bit
            // arithmetic.
            const double w = std::fabs(double(int64_t{page.box.x2} - page.box.x1)) / p / unitsPerMm * scale;
            const double h = std::fabs(double(int64_t{page.box.y2} - page.box.y1)) / p / unitsPerMm * scale;
            height = std::max(height, std::min(w / 4, h / 3));
        }
    // No small page, a zero unit factor or a non-finite result gives 0.
    if (!(height > 0) || !std::isfinite(height)) return 0;
    // E.g. 1.2 mm is raised to 2.5 (25 tenths) and 20 mm lowered to 15 (150 tenths).
    return std::lround(std::clamp(height, 2.5, 15.0) * 10);
}

}  // namespace

// Only the legend gets its area set; the instructions print their layout unchanged.
bool PrintAuxiliarySheet(MepKind kind) {
    SheetContext c;
    if (!LoadContext(c)) return false;
    XgoPrint layout(c.map, KindLayoutName(c, kind));
    if (!layout.IsValid()) return false;
    if (kind == MepKind::Legende) {
        // The legend lists what the atlas's pages show: the classes of the
        // map inside the pages, not the atlas's own signs (drawn above it).
        AtlasExtent extent;
        std::vector<PageBox> pages;
        CollectPages(c, L"SousTypeD", L"ChampDNumPage", true, extent, pages);
        CollectPages(c, L"SousTypeGD", L"ChampGDNumPage", false, extent, pages);
        if (extent.x2 > extent.x1 && extent.y2 > extent.y1)
            layout.SetLegendArea({extent.x1, extent.y1, extent.x2, extent.y2}, AtlasTypeName());
    }
    return PrintSheet(layout, SheetTitle(kind));
}

bool PrintAssemblyTable() {
    SheetContext c;
    if (!LoadContext(c)) return false;
    // The tab is selected before printing, so the visibility stored in that tab is what the table
    // shows.
    SelectNamedTab(c.map, AssemblyTableTabName(c.atlas));
    XgoPrint layout(c.map, KindLayoutName(c, MepKind::TableauAssemblage));

    AtlasExtent extent;
    std::vector<PageBox> pages;
    CollectPages(c, L"SousTypeD", L"ChampDNumPage", true, extent, pages);
    CollectPages(c, L"SousTypeGD", L"ChampGDNumPage", false, extent, pages);
    if (!layout.IsValid()) return false;

    // A layout without a map block of this setting's name throws; the command entry hands the
    // error to RunShowingErrors.
    const std::wstring block = GetLayoutSetting(L"BlocCarteTA");
    BlockExtent pixels;
    if (!layout.GetMapBlockExtent(block, pixels))
        throw KvExceptWarn(
            FormatNamePattern(L"Aucun bloc carte nommé '%s' n'a été trouvé dans ce modèle de mise en "
                              L"page !\nLe choix de la mise en page est annulé.",
                              block));
    const auto centre = AtlasExtentCentre(extent);
    if (!layout.SetMapBlockCentre(block, centre[0], centre[1]))
        throw KvExceptWarn(L"Le tableau d'assemblage n'a pu être centré dans la mise en page.");
    const AssemblyScaleInputs inputs = ScaleInputs(c.map, {pixels.e0, pixels.e1, pixels.e2, pixels.e3});
    const auto scale = AssemblyTableScale(extent, inputs);
    if (!scale || !layout.SetMapBlockScale(block, *scale))
        throw KvExceptWarn(L"L'échelle de la mise en page n'a pu être ajustée !");

    // Computed before the view hides anything, in the same page order the links use below.
    const std::vector<bool> empty = PagesWithoutData(c.map, pages);
    {
        // The inner scope ends the view before links are added, so the map is restored right after
        // printing, also when PrintSheet fails or something throws.
        AssemblyTableView view(c.map, pages, empty, PageNumberHeight(pages, inputs, *scale));
        if (!PrintSheet(layout, SheetTitle(MepKind::TableauAssemblage))) return false;
    }
    // Links reach only the sheets of this print run that carry the title.
    for (size_t i = 0; i < pages.size(); ++i)
        if (!empty[i]) layout.AddLink(block, &pages[i].box, PageBookmarkTitle(pages[i].number));
    return true;
}

// Each command discards the returned flag; errors thrown inside go to RunShowingErrors.
void PrintLegendCommand() {
    RunShowingErrors([] { PrintAuxiliarySheet(MepKind::Legende); });
}
void PrintInstructionsCommand() {
    RunShowingErrors([] { PrintAuxiliarySheet(MepKind::ModeEmploi); });
}
void PrintAssemblyTableCommand() {
    RunShowingErrors([] { PrintAssemblyTable(); });
}
