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
#include "platform/codepage/CodePage.h"

#include <xgo_scopes.h>

#include <string>
#include <vector>

namespace {

constexpr long kPropertyScale = 18;
constexpr long kPropertyCentreX = 25;
constexpr long kPropertyCentreY = 26;
constexpr long kPropertyExtent = 29;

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

XGOLAYOUT OpenKindLayout(const SheetContext& c, MepKind kind) {
    std::wstring name;
    GetObjectField(c.map, c.parameters, MepKindField(kind), name);
    return name.empty() ? nullptr : XgoOpenLayout(c.map, plat::toAnsi(name).c_str());
}

bool PrintSheet(XGOLAYOUT layout, const wchar_t* bookmark) {
    if (!XgoPrintLayout(layout)) {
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

// Frame of the map block in screen pixels; the box of GetMapBlockExtent.
bool ReadBlockExtent(XGOLAYOUT layout, XGOBLOCK block, std::array<int32_t, 4>& out) {
    XgoRefreshLayout(layout, 1, 1);
    if (XgoBlockPropertySize(layout, block, kPropertyExtent) != long(sizeof out) ||
        !XgoGetBlockProperty(layout, block, kPropertyExtent, long(sizeof out), out.data())) {
        KvAppMessageBox(L"Problème lors du calcul de l'emprise du bloc carte du TA");
        return false;
    }
    return true;
}

bool SetCentre(XGOLAYOUT layout, XGOBLOCK block, const std::array<int32_t, 2>& centre) {
    return XgoSetBlockProperty(layout, block, kPropertyCentreX, sizeof(int32_t), &centre[0]) &&
           XgoSetBlockProperty(layout, block, kPropertyCentreY, sizeof(int32_t), &centre[1]);
}

bool SetScale(XGOLAYOUT layout, XGOBLOCK block, double scale) {
    return XgoBlockPropertySize(layout, block, kPropertyScale) == long(sizeof scale) &&
           XgoSetBlockProperty(layout, block, kPropertyScale, sizeof scale, &scale);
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

template <typename F>
void RunCommand(F&& body) {
    try {
        body();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {}
}

}  // namespace

bool PrintAuxiliarySheet(MepKind kind) {
    SheetContext c;
    if (!LoadContext(c)) return false;
    XGOLAYOUT layout = OpenKindLayout(c, kind);
    if (!layout) return false;
    return PrintSheet(layout, SheetTitle(kind));
}

bool PrintAssemblyTable() {
    SheetContext c;
    if (!LoadContext(c)) return false;
    SelectNamedTab(c.map, AssemblyTableTabName(c.atlas));
    XGOLAYOUT layout = OpenKindLayout(c, MepKind::TableauAssemblage);

    AtlasExtent extent;
    std::vector<PageBox> pages;
    CollectPages(c, L"SousTypeD", L"ChampDNumPage", true, extent, pages);
    CollectPages(c, L"SousTypeGD", L"ChampGDNumPage", false, extent, pages);
    if (!layout) return false;

    const std::wstring blockName = GetLayoutSetting(L"BlocCarteTA");
    XGOBLOCK block = XgoFindLayoutBlock(layout, plat::toAnsi(blockName).c_str());
    std::array<int32_t, 4> pixels{};
    if (!block || !ReadBlockExtent(layout, block, pixels))
        throw KvExceptWarn(
            FormatNamePattern(L"Aucun bloc carte nommé '%s' n'a été trouvé dans ce modèle de mise en "
                              L"page !\nLe choix de la mise en page est annulé.",
                              blockName));
    if (!SetCentre(layout, block, AtlasExtentCentre(extent)))
        throw KvExceptWarn(L"Le tableau d'assemblage n'a pu être centré dans la mise en page.");
    const auto scale = AssemblyTableScale(extent, ScaleInputs(c.map, pixels));
    if (!scale || !SetScale(layout, block, *scale))
        throw KvExceptWarn(L"L'échelle de la mise en page n'a pu être ajustée !");

    if (!PrintSheet(layout, SheetTitle(MepKind::TableauAssemblage))) return false;
    // Links reach only the sheets of this print run that carry the title.
    for (const PageBox& p : pages)
        XgoAddPrintLink(layout, block, &p.box, plat::toAnsi(L"Page " + p.number).c_str());
    return true;
}

void PrintLegendCommand() {
    RunCommand([] { PrintAuxiliarySheet(MepKind::Legende); });
}
void PrintInstructionsCommand() {
    RunCommand([] { PrintAuxiliarySheet(MepKind::ModeEmploi); });
}
void PrintAssemblyTableCommand() {
    RunCommand([] { PrintAssemblyTable(); });
}
