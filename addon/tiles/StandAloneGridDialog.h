#pragma once
// Dialog 129 "Création d'un carroyage" of command 200: extent and cell size
// in metres, numbering corner, origins, steps and modulos.
#include "addon/tiles/StandAloneGrid.h"
#include "platform/ui/Dialog.h"

#include <xgo.h>

class CDialogNewCarroyage : public plat::ui::Dialog {
public:
    explicit CDialogNewCarroyage(XGOMAP map);

    bool onInitDialog() override;
    bool onCommand(int id, int notifyCode) override;
    void onOK() override;

    // Numbering (corner, origins, steps, modulos) as typed.
    CarroyageNumbering numbering;
    // Extent and cell size in whole metres.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double cellWidth = 0, cellHeight = 0;
    // After OK: the extent and cell size in stored map coordinates.
    CarroyageGeometry geometry;

    XGOMAP map = nullptr;
    // Metres per stored coordinate unit of the map.
    double metresPerUnit = 1;

private:
    void selectCorner(CarroyageCorner corner);
    void showExtentValue(int id, double metres);
    std::wstring extentFormat() const;
    int extentDecimals = 0;
};
