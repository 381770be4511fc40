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

#include <string>
#include <vector>

namespace {

// What every sheet needs: the map, the active atlas with its parameter object.
struct SheetContext {
    XGOMAP map = nullptr;
    std::wstring atlas;
    XGOOBJECT* parameters = nullptr;
};

bool LoadContext(SheetContext& c) {
    c.map = XgoGetCurrentMap();
    if (!c.map || GetAtlasTypeNumber() == 0 || !GetCurrentAtlas(c.map, c.atlas) || c.atlas.empty()) return false;
    short subtype = 0, kind = 0;
    if (!IsAtlasSubTypeCorrect(c.atlas, L"SousTypeP", subtype, kind)) return false;
    c.parameters = FindAtlasParameterObject(c.atlas);
    return c.parameters != nullptr;
}

std::wstring KindLayoutName(const SheetContext& c, MepKind kind) {
    std::wstring name;
    GetObjectField(c.map, c.parameters, MepKindField(kind), name);
    return name;
}

bool PrintSheet(XgoPrint& layout, const wchar_t* bookmark) {
    if (!layout.Print()) {
        KvExceptWarn(L"La mise en page n'a pu être imprimée.").Show();
        return false;
    }
    XgoAddPrintBookmark(plat::toAnsi(bookmark).c_str(), nullptr);
    return true;
}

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
};

// Pages of one subtype: widens the extent, and keeps the visible ones for links.
void CollectPages(const SheetContext& c, const wchar_t* subtypeSetting, const wchar_t* numberSetting, bool small,
                  AtlasExtent& extent, std::vector<PageBox>& pages) {
    xgo::ListScope list(
        c.map, TrouverListObjetConserve(AtlasTypeName(), AtlasSubTypeName(c.atlas, subtypeSetting), L"", L"", L"="));
    if (!list.get()) return;
    XgoEnumList(c.map, list.get(), EnumObjetCalculExtend, reinterpret_cast<long>(&extent));
    for (long i = 1, n = XgoGetListCount(c.map, list.get()); i <= n; ++i) {
        XGOOBJECT* page = XgoGetListItem(c.map, list.get(), i);
        std::wstring visibility;
        if (small && GetObjectField(c.map, page, L"ChampDIsInvisible", visibility) && visibility != L"Visible")
            continue;
        PageBox p;
        GetObjectField(c.map, page, numberSetting, p.number);
        if (!p.number.empty() && XgoGetObjectBox(c.map, page, &p.box.x1, &p.box.y1, &p.box.x2, &p.box.y2))
            pages.push_back(std::move(p));
    }
}

}  // namespace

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
    SelectNamedTab(c.map, AssemblyTableTabName(c.atlas));
    XgoPrint layout(c.map, KindLayoutName(c, MepKind::TableauAssemblage));

    AtlasExtent extent;
    std::vector<PageBox> pages;
    CollectPages(c, L"SousTypeD", L"ChampDNumPage", true, extent, pages);
    CollectPages(c, L"SousTypeGD", L"ChampGDNumPage", false, extent, pages);
    if (!layout.IsValid()) return false;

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
    const auto scale = AssemblyTableScale(extent, ScaleInputs(c.map, {pixels.e0, pixels.e1, pixels.e2, pixels.e3}));
    if (!scale || !layout.SetMapBlockScale(block, *scale))
        throw KvExceptWarn(L"L'échelle de la mise en page n'a pu être ajustée !");

    if (!PrintSheet(layout, SheetTitle(MepKind::TableauAssemblage))) return false;
    // Links reach only the sheets of this print run that carry the title.
    for (const PageBox& p : pages)
        layout.AddLink(block, &p.box, PageBookmarkTitle(p.number));
    return true;
}

void PrintLegendCommand() {
    RunShowingErrors([] { PrintAuxiliarySheet(MepKind::Legende); });
}
void PrintInstructionsCommand() {
    RunShowingErrors([] { PrintAuxiliarySheet(MepKind::ModeEmploi); });
}
void PrintAssemblyTableCommand() {
    RunShowingErrors([] { PrintAssemblyTable(); });
}
