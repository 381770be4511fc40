#pragma once
// The extent dialog (resource 169, "Emprise de l'atlas") of page creation by
// rectangle: the corners of the extent, the number of the first page column
// and row, and the type of the first page of an oriented atlas.
#include "addon/base/AtlasValues.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>

class AtlAtlasExtent : public plat::ui::Dialog {
public:
    AtlAtlasExtent();

    int32_t NOX = 0, NOY = 0, SEX = 0, SEY = 0;  // stored coordinates
    int32_t PremiereColonne = 0;
    int32_t PremiereLigne = 0;
    uint8_t m_ok = 0;
    std::wstring m_oriente;                                             // ChampPAtlasOriente of the active atlas
    Orientation m_orientation = Orientation::Unknown;                   // ChampPOrientAtlas of the active atlas
    NumberingDirection SensNumerotation = NumberingDirection::Unknown;  // chosen on Valider
    int m_colonneChecked = 0;  // bound to the first-page edits for the range check
    int m_ligneChecked = 0;

    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;
};
