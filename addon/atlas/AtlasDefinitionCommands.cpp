// Commands 1311 (parameter dialog) and the page creation of event 0x8085
// (extent dialog), as the shell calls them (AtlasCommands.h).
#include "addon/atlas/AtlAtlasExtent.h"
#include "addon/atlas/AtlDlgNewAtlas.h"
#include "addon/atlas/AtlasCommands.h"
#include "addon/atlas/AtlasList.h"
#include "addon/atlas/CATLAS.h"
#include "addon/base/KvExcept.h"
#include "addon/host/AtlasSchema.h"
#include "addon/res/AtlasDialogTemplates.h"
#include "platform/ui/Constants.h"

#include <xgo.h>

#include <algorithm>

namespace {

constexpr wchar_t kDialogNotBuilt[] = L"La boîte de dialgue de paramétrage de l'atlas\nn'a pu être créée.";

}  // namespace

// Prefills the dialog with the active atlas name, or "Atlas" when there is none, and fixed
// defaults. A negative doModal result means the dialog could not be built, and m_ok false means
// the user cancelled.
void SetAtlasParams() {
    try {
        XGOMAP map = XgoGetCurrentMap();
        std::wstring activeName;
        GetCurrentAtlas(map, activeName);

        if (!FindAddOnDialogTemplate(IDD_ATLAS_PARAMETRES)) {
            KvAppMessageBox(kDialogNotBuilt);
            return;
        }
        AtlDlgNewAtlas dlg;
        dlg.m_nom = activeName.empty() ? std::wstring(L"Atlas") : activeName;
        dlg.m_orientation = kOrientPortrait;
        dlg.m_format = L"A4";
        dlg.m_echelle = 25000;
        dlg.m_debordH = 1000;
        dlg.m_debordV = 1000;
        if (dlg.doModal() < 0) {
            KvAppMessageBox(kDialogNotBuilt);
            return;
        }
        if (!dlg.m_ok) return;

        // The current map is read again after the modal dialog, and the command stops if there is
        // no longer one.
        map = XgoGetCurrentMap();
        if (!map) return;
        CATLAS atlas;
        atlas.NomAtlas = dlg.m_nom;
        atlas.Carte = map;
        // A new name gets its structure generated. An existing name is kept only after a yes, and
        // then DestroyAtlasObjects empties all seven of its subtypes while the structure itself
        // stays.
        if (!atlas.GST_IsAtlasValid()) {
            if (!atlas.CRE_GenererStructure()) return;
        } else {
            if (KvQuestionBox(L"L'atlas que vous voulez créer existe déjà.\nVoulez-vous le remplacer ?", L"ATLAS",
                              kMbYesNo) != plat::ui::IDYES)
                return;
            DestroyAtlasObjects(dlg.m_nom);
        }

        // A second CATLAS carries the parameters. A format or scale that is not found falls back
        // to a default-constructed AtlFormat or AtlScale.
        CATLAS params;
        params.NomAtlas = dlg.m_nom;
        params.Carte = map;
        params.OrientAtlas = dlg.m_orientation;
        params.Debord = dlg.m_debordH;
        params.DebordV = dlg.m_debordV;
        params.CarroX = dlg.m_carroX;
        params.CarroY = dlg.m_carroY;
        params.AtlasOriente = dlg.m_oriente != 0;
        params.Format = FindFormat(dlg.m_format).value_or(AtlFormat());
        params.Echelle = FindScaleByDenominator(dlg.m_echelle).value_or(AtlScale());
        // A new atlas takes the current band position; from then on its own
        // stored value decides for all its pages.
        params.BandeauExterieurDebord = GetCurrentBandPosition();
        if (!params.CreateAtlasPObject()) return;

        // Once the parameter object exists, the atlas becomes the map's current one and is read
        // back from the map before activation, so the active state reflects what was stored.
        SetCurrentMap(map, dlg.m_nom);
        CATLAS fresh;
        fresh.NomAtlas = dlg.m_nom;
        fresh.Carte = map;
        fresh.GST_LireAtlas();
        fresh.GST_Activer();
        XgoUpdateInterface();
        KvAppMessageBox(L"Atlas paramétré avec succès.", plat::ui::MB_ICONEXCLAMATION);
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {
        // silent abort
    }
}

// Stops silently when there is no map, no atlas type, no current atlas, or a P subtype that does
// not check out. Only a missing dialog template is reported.
void CreateAtlasPages(const std::array<int32_t, 4>& rectangle) {
    try {
        XGOMAP map = XgoGetCurrentMap();
        std::wstring name;
        short subtype = 0, kind = 0;
        if (!map || GetAtlasTypeNumber() == 0 || !GetCurrentAtlas(map, name) || name.empty() ||
            !IsAtlasSubTypeCorrect(name, L"SousTypeP", subtype, kind))
            return;
        if (!FindAddOnDialogTemplate(IDD_ATLAS_EMPRISE)) {
            KvAppMessageBox(kDialogNotBuilt);
            return;
        }
        AtlAtlasExtent dlg;

        CATLAS atlas;
        atlas.NomAtlas = name;
        atlas.Carte = map;
        atlas.GST_LireAtlas();

        int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        // The dialog starts from the extent derived from the drawn rectangle. The first column and
        // row numbers default to 10.
        if (!atlas.PAR_CalculerEmprise(rectangle.data(), xMin, yMin, xMax, yMax)) return;
        dlg.NOX = xMin;
        dlg.NOY = yMin;
        dlg.SEX = xMax;
        dlg.SEY = yMax;
        dlg.PremiereColonne = 10;
        dlg.PremiereLigne = 10;
        if (dlg.doModal() != plat::ui::IDOK || !dlg.m_ok) return;

        // Corners typed the wrong way round are put in order.
        atlas.NOX = std::min(dlg.NOX, dlg.SEX);
        atlas.SEX = std::max(dlg.NOX, dlg.SEX);
        atlas.NOY = std::min(dlg.NOY, dlg.SEY);
        atlas.SEY = std::max(dlg.NOY, dlg.SEY);
        atlas.PremiereColonne = dlg.PremiereColonne;
        atlas.PremiereLigne = dlg.PremiereLigne;
        atlas.SensNumerotation = dlg.SensNumerotation;

        // The new extent is checked before the previous pages go: a refused
        // extent leaves the atlas as it was.
        if (!atlas.GEN_VerifierTuiles()) return;
        DestroyAtlasPages(name);
        atlas.GEN_CreerTuiles();
    } catch (const KvExcept& e) {
        e.Show();
    } catch (...) {
        // silent abort
    }
}
