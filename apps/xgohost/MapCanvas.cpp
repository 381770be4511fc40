/*
 * Draws a map session in a widget and passes mouse, wheel and key input to it. Drawing runs on a
 * worker thread through std::async: startRender works out the visible region and the selection
 * outlines on the interface thread, the worker fills an image, then posts renderFinished back. At
 * most one drawing is in flight, and m_renderWanted asks for one more once it ends. View changes,
 * fitting and mouse input through sendMouse first call waitForRender, so the session is not
 * changed while the worker draws it. m_view is a copy of the session's view used for coordinate
 * conversions; while m_busy is set, requested drawings wait for setBusy(false).
 */
#include "apps/xgohost/MapCanvas.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include <xgo_host.h>

namespace xgohost {

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 150);
}

MapCanvas::~MapCanvas() {
    // Blocks until a drawing in flight has finished, so the worker does not outlive the widget.
    waitForRender();
}

void MapCanvas::setMap(XGOMAP map) {
    // The worker may still be drawing the previous map, so it is waited for before the map
    // changes.
    waitForRender();
    m_map = map;
    m_picture = QImage();
    if (m_map) {
        XgoHostSetViewWindow(this);
        // The display state is made here, not by the first drawing on the worker.
        resizeView();
    }
    updateCursor();
    requestRender();
}

void MapCanvas::setBusy(bool busy) {
    m_busy = busy;
    // Ending the busy state starts the drawing that was asked for in the meantime.
    if (!busy && m_renderWanted) startRender();
}

// Draws synchronously while busy: the drawing in flight is collected first, because startRender
// does nothing while one is running. Then a new one is started, waited for and painted at once.
void MapCanvas::drawPendingNow() {
    if (!m_busy || !m_renderWanted || !m_map) return;
    waitForRender();
    startRender();
    waitForRender();
    repaint();
}

void MapCanvas::requestRender() {
    // The flag is set first; startRender clears it only when it really starts a drawing, so a
    // request made while one is in flight is picked up by renderFinished.
    m_renderWanted = true;
    if (!m_busy) startRender();
    update();
}

void MapCanvas::waitForRender() {
    // get() blocks until the worker ends and leaves the future invalid, so the renderFinished call
    // already posted then finds nothing and returns.
    if (m_rendering.valid()) {
        m_picture = m_rendering.get();
        update();
    }
}

void MapCanvas::startRender() {
    if (m_rendering.valid()) return;  // the next one starts when this one ends
    m_renderWanted = false;
    // Without a map or with a zero-sized widget there is nothing to draw: the picture is cleared
    // and no worker starts.
    if (!m_map || width() <= 0 || height() <= 0) {
        m_picture = QImage();
        update();
        return;
    }
    XgoHostView view{};
    XgoHostGetView(m_map, &view);
    m_view = view;
    const int w = width(), h = height();
    XGORECT region{};
    // The region is the view's centre plus or minus half the widget in map units. With centre x
    // 1000, 200 pixels of width and 2 units per pixel, x1 = 800 and x2 = 1200.
    region.x1 = static_cast<int32_t>(std::llround(view.centreX - w / 2.0 * view.unitsPerPixel));
    region.x2 = static_cast<int32_t>(std::llround(view.centreX + w / 2.0 * view.unitsPerPixel));
    region.y1 = static_cast<int32_t>(std::llround(view.centreY - h / 2.0 * view.unitsPerPixel));
    region.y2 = static_cast<int32_t>(std::llround(view.centreY + h / 2.0 * view.unitsPerPixel));
    // Selection outlines, read here on the interface thread.
    std::vector<QRect> selected;
    // At most 5000 selected objects get an outline; each box is turned into window pixels and
    // grown by 2 pixels on every side.
    for (long i = 1, n = XgoGetSelectionCount(m_map); i <= n && i <= 5000; ++i) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        XGOPOINT a{}, b{};
        if (XgoGetObjectBox(m_map, XgoGetSelectedObject(m_map, i), &x1, &y1, &x2, &y2) &&
            XgoHostViewToWindow(&view, x1, y1, &a) && XgoHostViewToWindow(&view, x2, y2, &b))
            selected.push_back(QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized().adjusted(-2, -2, 2, 2));
    }
    XGOMAP map = m_map;
    // The queued call checks this pointer, so it does nothing if the canvas has gone.
    QPointer<MapCanvas> self(this);
    // Everything the worker needs is captured by value; it does not touch the widget.
    m_rendering = std::async(std::launch::async, [map, region, w, h, selected, self]() {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        // The map is drawn into the image's pixels, then the selection outlines are painted over
        // it with a translucent fill.
        XgoHostRenderPixels(map, &region, w, h, image.bits(), image.bytesPerLine(), nullptr);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(230, 0, 90), 2));
        painter.setBrush(QColor(230, 0, 90, 40));
        for (const QRect& r : selected)
            painter.drawRect(r);
        painter.end();
        // Queued, so renderFinished runs on the canvas's thread.
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->renderFinished();
            },
            Qt::QueuedConnection);
        return image;
    });
}

void MapCanvas::renderFinished() {
    if (!m_rendering.valid()) return;  // already collected by waitForRender
    m_picture = m_rendering.get();
    update();
    if (onRendered) onRendered();
    // A drawing asked for while this one ran starts now, unless the canvas is busy.
    if (m_renderWanted && !m_busy) startRender();
}

QPoint MapCanvas::toWindow(int32_t x, int32_t y) const {
    if (!m_map) return {};
    // The copy taken on this thread: the worker may be reading the session.
    XGOPOINT p{};
    XgoHostViewToWindow(&m_view, x, y, &p);
    return {p.x, p.y};
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White first, then the last picture at the origin; after a resize it may not cover the widget
    // until the next drawing arrives.
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) painter.drawImage(0, 0, m_picture);
    if (m_dragFrom) {
        // Rubber band of the rectangle being dragged.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // XOR drawing keeps the dashed band visible on light and dark parts of the map alike.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawRect(QRect(*m_dragFrom, m_dragTo).normalized());
    }
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    if (!m_map) return;
    waitForRender();
    // The session learns the new size before the next drawing works out its region from it.
    resizeView();
    requestRender();
}

// Pushes the widget's size, at least 1 × 1, into the session's view and keeps a copy in m_view.
void MapCanvas::resizeView() {
    XgoHostView view{};
    if (!XgoHostGetView(m_map, &view)) return;
    view.width = std::max(1, width());
    view.height = std::max(1, height());
    XgoHostSetView(m_map, &view);
    m_view = view;
}

void MapCanvas::sendMouse(unsigned message, QPoint point) {
    if (!m_map) return;
    waitForRender();
    // The hooks wrap only clicks made while an add-on's mouse mode is active; moves and the host's
    // selection tool do not call them.
    const bool addOnMode = XgoGetMouseMode() != 0 && message != XGO_MOUSE_MOVE;
    if (addOnMode && beforeModeInput) beforeModeInput();
    XgoHostMouseInput(m_map, message, point.x(), point.y());
    if (addOnMode && afterModeInput) afterModeInput();
}

void MapCanvas::updateCursor() {
    // The host's selection tool keeps the arrow; an add-on's mode draws with a cross.
    setCursor(m_map && XgoGetMouseMode() != 0 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The middle and right buttons pan the view and are not passed to the session.
    if (event->button() == Qt::MiddleButton || event->button() == Qt::RightButton) {
        m_panFrom = p;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A left press starts the rubber band and is passed to the session.
    m_dragFrom = p;
    m_dragTo = p;
    sendMouse(XGO_MOUSE_DOWN, p);
    update();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_map && onCursorMoved) {
        int32_t x = 0, y = 0;
        // The map position under the cursor comes from the m_view copy and is reported on every
        // move, dragging or not.
        XgoHostViewToMap(&m_view, XGOPOINT{p.x(), p.y()}, &x, &y);
        onCursorMoved(x, y);
    }
    if (m_panFrom) {
        // Pans by the distance since the last move, then takes this point as the new start.
        panBy(p - *m_panFrom);
        m_panFrom = p;
        return;
    }
    if (m_dragFrom) {
        m_dragTo = p;
        update();
    }
    // Moves reach the session only during a left drag or while an add-on's mouse mode is active.
    if (m_map && (m_dragFrom || XgoGetMouseMode() != 0)) sendMouse(XGO_MOUSE_MOVE, p);
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The release of a button other than the left one ends a pan.
    if (m_panFrom && event->button() != Qt::LeftButton) {
        m_panFrom.reset();
        updateCursor();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_dragFrom) return;
    m_dragFrom.reset();
    // The mode is read before the release is passed on, so the selection callback follows the tool
    // that made the drag.
    const bool selectionTool = XgoGetMouseMode() == 0;
    sendMouse(XGO_MOUSE_UP, p);
    updateCursor();
    // Redrawn after every left release, so what the click changed is shown.
    requestRender();
    if (selectionTool && onSelectionChanged) onSelectionChanged();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_map) {
        waitForRender();
        XgoHostNotifyMouseMode(m_map, XGO_MODE_DOUBLE_CLICK);
    }
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    // A wheel notch (120) zooms by 1.2; touchpads send fractions of a notch,
    // gathered until they make a visible step.
    m_wheelRest += event->angleDelta().y() / 120.0;
    // Steps under a tenth of a notch wait for more. One notch (120) zooms by 1.2; a touchpad
    // sending 12 units at once reaches 0.1 and zooms by 1.2^0.1, about 1.018.
    if (std::abs(m_wheelRest) < 0.1) return;
    zoomBy(std::pow(1.2, m_wheelRest), event->position().toPoint());
    m_wheelRest = 0;
}

void MapCanvas::keyPressEvent(QKeyEvent* event) {
    // Arrow keys move the picture by 64 pixels: Left moves it right, which shows what lies to the
    // left.
    const int step = 64;
    switch (event->key()) {
        case Qt::Key_Escape:
            if (m_map) {
                waitForRender();
                m_dragFrom.reset();
                // Escape ends the rubber band and tells the session that the mode was cancelled.
                XgoHostNotifyMouseMode(m_map, XGO_MODE_CANCELLED);
                updateCursor();
                update();
            }
            return;
        case Qt::Key_Left:
            return panBy({step, 0});
        case Qt::Key_Right:
            return panBy({-step, 0});
        case Qt::Key_Up:
            return panBy({0, step});
        case Qt::Key_Down:
            return panBy({0, -step});
        case Qt::Key_Plus:
            // 1.25 and 0.8 are inverse, so + then - returns to the same scale.
            return zoomBy(1.25, rect().center());
        case Qt::Key_Minus:
            return zoomBy(0.8, rect().center());
        default:
            QWidget::keyPressEvent(event);
    }
}

void MapCanvas::leaveEvent(QEvent*) {
    // Leaving the widget outside a drag tells the session that it lost the mouse.
    if (m_map && !m_dragFrom) XgoHostNotifyMouseMode(m_map, XGO_MODE_CAPTURE_LOST);
}

void MapCanvas::zoomBy(double factor, QPoint around) {
    if (!m_map || factor <= 0) return;
    waitForRender();
    XgoHostView view{};
    if (!XgoHostGetView(m_map, &view)) return;
    // The map point under `around` stays under it.
    const double mx = view.centreX + (around.x() - width() / 2.0) * view.unitsPerPixel;
    const double my = view.centreY - (around.y() - height() / 2.0) * view.unitsPerPixel;
    // The scale is kept between 0.001 and 10^9 map units per pixel.
    view.unitsPerPixel = std::clamp(view.unitsPerPixel / factor, 1e-3, 1e9);
    view.centreX = mx - (around.x() - width() / 2.0) * view.unitsPerPixel;
    view.centreY = my + (around.y() - height() / 2.0) * view.unitsPerPixel;
    XgoHostSetView(m_map, &view);
    m_view = view;
    // The last picture, stretched, stands in until the new one arrives.
    if (!m_picture.isNull()) {
        QImage preview(m_picture.size(), m_picture.format());
        preview.fill(Qt::white);
        QPainter p(&preview);
        // The old picture is scaled about the cursor, as the view was.
        p.translate(around);
        p.scale(factor, factor);
        p.translate(-around);
        p.drawImage(0, 0, m_picture);
        p.end();
        m_picture = preview;
    }
    requestRender();
}

void MapCanvas::panBy(QPoint pixels) {
    if (!m_map) return;
    waitForRender();
    XgoHostView view{};
    if (!XgoHostGetView(m_map, &view)) return;
    // Dragging right moves the centre left in the map; dragging down moves it up, as map y grows
    // upwards.
    view.centreX -= pixels.x() * view.unitsPerPixel;
    view.centreY += pixels.y() * view.unitsPerPixel;
    XgoHostSetView(m_map, &view);
    m_view = view;
    if (!m_picture.isNull()) {
        QImage moved(m_picture.size(), m_picture.format());
        moved.fill(Qt::white);
        QPainter p(&moved);
        p.drawImage(pixels, m_picture);
        p.end();
        m_picture = moved;
    }
    requestRender();
}

namespace {
constexpr short kPointKind = 1;  // XgoGetObjectKind
}  // namespace

void MapCanvas::fitMap() {
    if (!m_map) return;
    waitForRender();
    // The boxes of the lines, surfaces and texts drawn. Points count only in
    // a map without them: an atlas keeps its parameters in a point at (0, 0),
    // far from the map. A map where nothing is drawn fits its extent.
    std::map<std::pair<short, short>, bool> visible;
    // The boxes start inverted (minimum above maximum), which stands for "nothing found yet".
    XGORECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    XGORECT points = drawn;
    for (long i = 1, n = XgoHostGetObjectCount(m_map); i <= n; ++i) {
        XGOOBJECT* object = XgoHostGetObjectAt(m_map, i);
        const std::pair<short, short> subtype{XgoGetObjectTypeNo(m_map, object), XgoGetObjectSubtypeNo(m_map, object)};
        auto it = visible.find(subtype);
        // Visibility is asked once per type and subtype pair, then taken from the cache.
        if (it == visible.end())
            it = visible.emplace(subtype, XgoGetSubtypeVisible(m_map, subtype.first, subtype.second) == 1).first;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Objects of hidden subtypes, hidden objects and objects without a box are left out.
        if (!it->second || XgoHostGetObjectVisible(m_map, object) != 1 ||
            !XgoGetObjectBox(m_map, object, &x1, &y1, &x2, &y2))
            continue;
        XGORECT& box = XgoGetObjectKind(m_map, object) == kPointKind ? points : drawn;
        box = {std::min(box.x1, x1), std::min(box.y1, y1), std::max(box.x2, x2), std::max(box.y2, y2)};
    }
    // No line, surface or text found: the points' box is used instead.
    if (drawn.x1 > drawn.x2) drawn = points;
    // The host's own fit comes first and is kept when nothing is drawn or the box has no extent.
    XgoHostFitView(m_map);
    XgoHostGetView(m_map, &m_view);
    const double w = double(drawn.x2) - drawn.x1, h = double(drawn.y2) - drawn.y1;
    if (drawn.x1 <= drawn.x2 && (w > 0 || h > 0)) {
        m_view.centreX = (double(drawn.x1) + drawn.x2) / 2;
        m_view.centreY = (double(drawn.y1) + drawn.y2) / 2;
        // The larger of the two scales fits the box, plus 5% margin. A box of 10000 × 5000 map
        // units in a 500 × 250 widget gives max(20, 20) × 1.05 = 21 units per pixel.
        m_view.unitsPerPixel = std::max(w / std::max(width(), 1), h / std::max(height(), 1)) * 1.05;
        XgoHostSetView(m_map, &m_view);
        // Read back, so m_view holds the view as the session stored it.
        XgoHostGetView(m_map, &m_view);
    }
    requestRender();
}

}  // namespace xgohost
