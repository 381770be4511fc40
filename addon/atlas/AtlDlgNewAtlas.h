#pragma once
// The atlas parameter dialog (resource 167) of command 1311: name,
// orientation, format, scale, overlaps, overlap on the binding side and the
// grid of cells. The caller fills the initial values, runs it modally and
// reads the members back once it closed with "Valider".
#include "addon/atlas/CATLAS.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>

class AtlDlgNewAtlas : public plat::ui::Dialog {
public:
    AtlDlgNewAtlas();

    std::wstring m_nom;
    Orientation m_orientation = Orientation::Unknown;
    uint32_t m_echelle = 0;  // scale denominator
    std::wstring m_format;   // format name
    int32_t m_debordH = 0;   // overlaps, metres
    int32_t m_debordV = 0;
    uint8_t m_oriente = 0;  // 1: no overlap on the binding side
    uint8_t m_ok = 0;
    uint8_t m_suppress = 0;  // set while the dialog rewrites the grid edits
    int32_t m_carroX = 0;    // cell counts across and down
    int32_t m_carroY = 0;

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    void onOK() override;
    void onCancel() override;

    // The picture for the radios' state (resource id).
    int PictureForState() const;

private:
    void UpdatePicture();
    void ClearCounts();
    void OnGridEditChanged(int id);
    void UpdateGridButtons();
    bool BindingChosen() const;
    // A CATLAS with the name, orientation, format, scale, overlaps and
    // binding option of the controls, on the current map.
    CATLAS AtlasFromControls() const;
    // "Calculer": false when the calculation failed (its message shown).
    bool Calculer();
};
