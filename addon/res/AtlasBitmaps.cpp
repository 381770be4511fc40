// Drawings of the atlas dialogs' bitmaps. No text is drawn: the pictures must
// not depend on the fonts of the machine.
#include "addon/res/AtlasBitmaps.h"

#include "addon/res/AtlasDialogTemplates.h"
#include "addon/res/TileDialogTemplates.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// One palette serves every picture, so overlap, net area, bands and binding keep the same colours
// from one dialog picture to the next.
const QColor kPaper(255, 255, 255);
const QColor kInk(40, 40, 40);
const QColor kNet(205, 225, 245);      // the ground a page alone shows
const QColor kOverlap(245, 200, 170);  // ground repeated by the neighbour
const QColor kBand(70, 90, 140);
const QColor kBinding(160, 30, 30);

// Every picture starts on this light grey ground, so any part left undrawn shows grey.
QImage blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    return image;
}

// One page: the sheet, its overlap on the sides asked for, the net area.
void drawPage(QPainter& p, const QRectF& sheet, bool overlapWest, bool overlapEast, bool overlapNorth,
              bool overlapSouth) {
    // Width in pixels of the overlap band on each side that has one.
    const double m = 9;
    p.setPen(Qt::NoPen);
    p.setBrush(kOverlap);
    // The whole sheet is painted in the overlap colour first. The net area is then drawn over it,
    // so the overlap shows only as a border on the sides asked for.
    p.drawRect(sheet);
    const QRectF net =
        sheet.adjusted(overlapWest ? m : 0, overlapNorth ? m : 0, overlapEast ? -m : 0, overlapSouth ? -m : 0);
    p.setBrush(kNet);
    p.drawRect(net);
    // The grid of cells on the net area.
    p.setPen(QPen(QColor(150, 170, 200), 1));
    // i = 1 and 2 draw two inner lines each way, dividing the net area into 3 x 3 cells.
    for (int i = 1; i < 3; ++i) {
        const double x = net.left() + net.width() * i / 3;
        const double y = net.top() + net.height() * i / 3;
        p.drawLine(QPointF(x, net.top()), QPointF(x, net.bottom()));
        p.drawLine(QPointF(net.left(), y), QPointF(net.right(), y));
    }
    // The outline comes last so it lies over the fills and the grid.
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
}

// Two neighbouring pages, side by side (portrait) or one above the other
// (landscape); with `bindingOverlap` the overlap also runs along the binding.
QImage pairPicture(bool portrait, bool bindingOverlap) {
    QImage image = blank(130, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (portrait) {
        // Sheets at x 8 and 66, each 56 wide, leave a gap from 64 to 66; the binding line at 65
        // runs down its middle.
        const QRectF left(8, 10, 56, 100), right(66, 10, 56, 100);
        // The binding side is east for the left page and west for the right one, so overlap there
        // appears only with bindingOverlap.
        drawPage(p, left, true, bindingOverlap, true, true);
        drawPage(p, right, bindingOverlap, true, true, true);
        p.setPen(QPen(kBinding, 2.5));
        p.drawLine(QPointF(65, 4), QPointF(65, 116));
    } else {
        // The top page spans y 5 to 59 and the bottom page 61 to 115; the binding line at 60 lies
        // between them.
        const QRectF top(10, 5, 110, 54), bottom(10, 61, 110, 54);
        drawPage(p, top, true, true, true, bindingOverlap);
        drawPage(p, bottom, true, true, bindingOverlap, true);
        p.setPen(QPen(kBinding, 2.5));
        p.drawLine(QPointF(4, 60), QPointF(126, 60));
    }
    return image;
}

// Nothing chosen yet: two empty sheets, crossed out.
QImage noChoicePicture() {
    QImage image = blank(130, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Dashed outlines on paper, then two grey diagonals crossing both sheets.
    p.setPen(QPen(kInk, 1.5, Qt::DashLine));
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 10, 56, 100));
    p.drawRect(QRectF(66, 10, 56, 100));
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.drawLine(QPointF(20, 30), QPointF(110, 90));
    p.drawLine(QPointF(110, 30), QPointF(20, 90));
    return image;
}

// Welcome: one sheet with its north and west bands and its grid.
QImage sheetPicture() {
    QImage image = blank(64, 64);
    QPainter p(&image);
    // A 48 x 56 sheet whose north and west bands are 6-pixel strips along its top and left edges.
    const QRectF sheet(8, 4, 48, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawRect(sheet);
    p.setBrush(kBand);
    p.drawRect(QRectF(8, 4, 48, 6));
    p.drawRect(QRectF(8, 4, 6, 56));
    p.setPen(QPen(QColor(150, 170, 200), 1));
    // Lines for i = 1 to 3 divide the area right of and below the bands, x 14 to 56 (42 wide) and
    // y 10 to 60 (50 high), into 4 x 4 cells.
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(14 + 42.0 * i / 4, 10), QPointF(14 + 42.0 * i / 4, 60));
        p.drawLine(QPointF(14, 10 + 50.0 * i / 4), QPointF(56, 10 + 50.0 * i / 4));
    }
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
    return image;
}

// Welcome: pages laid over a map.
QImage mapPicture() {
    QImage image = blank(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(2, 2, 60, 60), QColor(240, 235, 215));
    p.setPen(QPen(QColor(200, 120, 60), 2));
    // Two lines crossing the ground stand for the map under the pages.
    p.drawLine(QPointF(2, 40), QPointF(62, 20));
    p.drawLine(QPointF(25, 2), QPointF(35, 62));
    p.setPen(QPen(kBand, 1.5));
    p.setBrush(Qt::NoBrush);
    // A 3 x 3 block of 18-pixel squares, from 5 to 59 each way, stands for the pages.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            p.drawRect(QRectF(5 + c * 18, 5 + r * 18, 18, 18));
    return image;
}

// A band strip: filled when the band is present, an empty dashed outline when not.
QImage stripPicture(bool horizontal, bool present) {
    // A horizontal strip is 100 x 8 and a vertical one 8 x 80, matching the strip pictures'
    // rectangles in the wizard's step 5.
    const int w = horizontal ? 100 : 8, h = horizontal ? 8 : 80;
    QImage image = blank(w, h);
    QPainter p(&image);
    // The half-pixel inset puts a one-pixel outline on whole pixels inside the image.
    const QRectF r(0.5, 0.5, w - 1, h - 1);
    if (present) {
        p.fillRect(r, kBand);
        p.setPen(QPen(kPaper, 1));
        // Four white lines divide the strip into five parts along its length.
        for (int i = 1; i < 5; ++i) {
            if (horizontal)
                p.drawLine(QPointF(w * i / 5.0, 1), QPointF(w * i / 5.0, h - 1));
            else
                p.drawLine(QPointF(1, h * i / 5.0), QPointF(w - 1, h * i / 5.0));
        }
    } else {
        p.fillRect(r, kPaper);
        p.setPen(QPen(kBand, 1, Qt::DotLine));
        p.drawRect(r);
    }
    return image;
}

// An arrow along a page edge, pointing the way labels run (dx, dy unit steps).
QImage arrowPicture(int dx, int dy) {
    // dx of 0 means a vertical arrow: the image is 8 x 40, otherwise 40 x 8.
    const bool vertical = dx == 0;
    const int w = vertical ? 8 : 40, h = vertical ? 40 : 8;
    QImage image = blank(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kBinding, 1.5));
    p.setBrush(kBinding);
    const QPointF centre(w / 2.0, h / 2.0);
    // Tail and head sit 2 pixels inside each end along the direction. For arrowPicture(0, 1):
    // centre (4, 20), tail (4, 2), head (4, 38).
    const QPointF tail = centre - QPointF(dx * (w / 2.0 - 2), dy * (h / 2.0 - 2));
    const QPointF head = centre + QPointF(dx * (w / 2.0 - 2), dy * (h / 2.0 - 2));
    p.drawLine(tail, head);
    const QPointF back = head - QPointF(dx * 6, dy * 6);
    // Swapping dx and dy gives the perpendicular. For (0, 1), side is (3.5, 0), so the head
    // triangle is (4, 38), (7.5, 32), (0.5, 32).
    const QPointF side(dy * 3.5, dx * 3.5);
    p.drawPolygon(QPolygonF({head, back + side, back - side}));
    return image;
}

// The folder chooser's tree images, 17 x 16 pixels each, side by side on a
// white ground (its transparent colour): 0 open folder (selected), 1 folder,
// 2 removable drive, 3 fixed drive, 4 network drive, 5 CD-ROM, 6 RAM disk,
// 7 the network root, then network resources by display type + 7: 8 domain,
// 9 server, 10 share, 11 other resource.
constexpr int kTreeImageWidth = 17;
// With 17-pixel slots the strip is 204 pixels wide; the order of indices is the one listed above.
constexpr int kTreeImages = 12;

// A folder body with a tab on the upper left; open adds a lighter front flap over its lower part.
void drawFolder(QPainter& p, double x, bool open) {
    const QColor body(230, 190, 80), edge(150, 110, 30);
    p.setPen(QPen(edge, 1));
    p.setBrush(body);
    p.drawPolygon(QPolygonF({QPointF(x + 1.5, 3.5), QPointF(x + 6.5, 3.5), QPointF(x + 8, 5.5), QPointF(x + 14.5, 5.5),
                             QPointF(x + 14.5, 13.5), QPointF(x + 1.5, 13.5)}));
    if (open) {
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(
            QPolygonF({QPointF(x + 3.5, 7.5), QPointF(x + 16, 7.5), QPointF(x + 14.5, 13.5), QPointF(x + 1.5, 13.5)}));
    }
}

// A drive: a box with a coloured light; `slot` marks removable media.
void drawDrive(QPainter& p, double x, QColor light, bool slot) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(200, 200, 205));
    // Every drive shares the box and the light at its right end; only the slot line differs.
    p.drawRect(QRectF(x + 1.5, 5.5, 14, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRect(QRectF(x + 12, 9, 2, 2));
    if (slot) {
        p.setPen(QPen(kInk, 1));
        p.drawLine(QPointF(x + 4, 8.5), QPointF(x + 10, 8.5));
    }
}

// A network cable under a picture: the mark of remote things.
void drawCable(QPainter& p, double x) {
    p.setPen(QPen(QColor(40, 110, 40), 1.5));
    p.drawLine(QPointF(x + 8.5, 12.5), QPointF(x + 8.5, 15));
    p.drawLine(QPointF(x + 3, 15), QPointF(x + 14, 15));
}

// A screen w wide and 0.75 w high with a thin stand centred under it.
void drawComputer(QPainter& p, double x, double y, double w) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(120, 160, 210));
    p.drawRect(QRectF(x, y, w, w * 0.75));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(x + w / 4, y + w * 0.75, w / 2, 1.5));
}

QImage treeImages() {
    // The white fill is the chooser's transparent colour, so only the drawn shapes show in the
    // tree.
    QImage image(kTreeImageWidth * kTreeImages, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    for (int i = 0; i < kTreeImages; ++i) {
        // Each image is drawn from the left edge of its own 17-pixel slot.
        const double x = i * kTreeImageWidth;
        switch (i) {
            case 0:
            case 1:
                drawFolder(p, x, i == 0);
                break;
            case 2:
                drawDrive(p, x, QColor(60, 160, 60), true);
                break;
            case 3:
                drawDrive(p, x, QColor(60, 160, 60), false);
                break;
            case 4:
                // A network drive is the fixed drive with the cable added under it.
                drawDrive(p, x, QColor(60, 160, 60), false);
                drawCable(p, x);
                break;
            case 5:
                p.setPen(QPen(kInk, 1));
                p.setBrush(QColor(210, 210, 230));
                p.drawEllipse(QRectF(x + 2, 1, 13, 13));
                p.setBrush(QColor(255, 255, 255));
                p.drawEllipse(QRectF(x + 7, 6, 3, 3));
                break;
            case 6:
                p.setPen(QPen(kInk, 1));
                p.setBrush(QColor(60, 130, 60));
                p.drawRect(QRectF(x + 1.5, 5.5, 14, 6));
                for (int pin = 0; pin < 5; ++pin)
                    p.drawLine(QPointF(x + 3 + 3 * pin, 11.5), QPointF(x + 3 + 3 * pin, 14));
                break;
            case 7:
                p.setPen(QPen(QColor(40, 90, 160), 1));
                p.setBrush(QColor(150, 200, 240));
                p.drawEllipse(QRectF(x + 2, 1, 13, 13));
                p.drawLine(QPointF(x + 2, 7.5), QPointF(x + 15, 7.5));
                p.drawEllipse(QRectF(x + 5.5, 1, 6, 13));
                break;
            case 8:
                drawComputer(p, x + 1, 2, 7);
                drawComputer(p, x + 9, 5, 7);
                drawCable(p, x);
                break;
            case 9:
                drawComputer(p, x + 3, 1, 11);
                drawCable(p, x);
                break;
            case 10:
                drawFolder(p, x, false);
                drawCable(p, x);
                break;
            // Index 11, the last slot, is the only one that reaches here.
            default:
                p.setPen(QPen(kInk, 1));
                p.setBrush(QColor(240, 240, 240));
                p.drawRect(QRectF(x + 3.5, 1.5, 10, 11));
                drawCable(p, x);
                break;
        }
    }
    return image;
}

}  // namespace

// Unknown ids give a null QImage.
QImage AtlasBitmap(int id) {
    switch (id) {
        case IDB_PAYSAGE_AVEC_DEBORD:
            return pairPicture(false, true);
        case IDB_PORTRAIT_AVEC_DEBORD:
            return pairPicture(true, true);
        case IDB_PAYSAGE_SANS_DEBORD:
            return pairPicture(false, false);
        case IDB_PORTRAIT_SANS_DEBORD:
            return pairPicture(true, false);
        case IDB_AUCUN_CHOIX:
            return noChoicePicture();
        case IDB_BIENVENUE_ATLAS:
            return sheetPicture();
        case IDB_BIENVENUE_PAGES:
            return mapPicture();
        case IDB_BANDE_H_PRESENTE:
            return stripPicture(true, true);
        case IDB_BANDE_H_ABSENTE:
            return stripPicture(true, false);
        case IDB_BANDE_V_PRESENTE:
            return stripPicture(false, true);
        case IDB_BANDE_V_ABSENTE:
            return stripPicture(false, false);
        case IDB_FLECHE_SUD:
            return arrowPicture(0, 1);
        case IDB_FLECHE_NORD:
            return arrowPicture(0, -1);
        case IDB_FLECHE_EST:
            return arrowPicture(1, 0);
        case IDB_FLECHE_OUEST:
            return arrowPicture(-1, 0);
        case IDB_DIR_IMAGES:
            return treeImages();
        default:
            return {};
    }
}

// Built once on first call; it holds exactly the 16 ids that AtlasBitmap's switch draws.
const std::vector<int>& AtlasBitmapIds() {
    static const std::vector<int> ids = {
        IDB_PAYSAGE_AVEC_DEBORD, IDB_PORTRAIT_AVEC_DEBORD, IDB_PAYSAGE_SANS_DEBORD, IDB_PORTRAIT_SANS_DEBORD,
        IDB_AUCUN_CHOIX,         IDB_BIENVENUE_ATLAS,      IDB_BIENVENUE_PAGES,     IDB_BANDE_H_PRESENTE,
        IDB_BANDE_H_ABSENTE,     IDB_BANDE_V_PRESENTE,     IDB_BANDE_V_ABSENTE,     IDB_FLECHE_SUD,
        IDB_FLECHE_NORD,         IDB_FLECHE_EST,           IDB_FLECHE_OUEST,        IDB_DIR_IMAGES,
    };
    return ids;
}
