#pragma once
// The map view of the desktop host: draws the current map through the
// renderer on a worker thread, pans (middle or right button, arrow keys),
// zooms with the wheel around the cursor, and hands the left button to the
// current mouse mode (mode 0, the host's selection tool, selects by click or
// by rectangle). The selection is outlined, a dragged rectangle shows as a
// rubber band, and an add-on's mode gets the cross cursor.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <atomic>
#include <functional>
#include <future>
#include <optional>

#include <xgo_host.h>

namespace xgohost {

class MapCanvas : public QWidget {
public:
    explicit MapCanvas(QWidget* parent = nullptr);
    ~MapCanvas() override;

    void setMap(XGOMAP map);
    XGOMAP map() const { return m_map; }

    // Asks for a new picture (the map or the view changed). While the host is
    // busy (a command runs) the request waits for the end of the command.
    void requestRender();
    // The interface thread is about to change maps: the picture being drawn
    // is finished first (the renderer reads the map).
    void waitForRender();
    void setBusy(bool busy);
    // While busy: draws now the picture a redraw asked for (the command is
    // paused in a question, the map stands still).
    void drawPendingNow();

    void zoomBy(double factor, QPoint around);
    void panBy(QPoint pixels);
    // Fits the view to what is drawn: the objects of the visible subtypes
    // (an atlas's parameter point, kept away from the map, is not drawn).
    void fitMap();
    // The cursor follows the current mouse mode (call after a mode change).
    void updateCursor();

    // Window point <-> stored coordinates of the current view.
    QPoint toWindow(int32_t x, int32_t y) const;
    // The last picture drawn (tests, screenshots).
    const QImage& picture() const { return m_picture; }
    // Called with the map position under the cursor (status line).
    std::function<void(int32_t x, int32_t y)> onCursorMoved;
    // Called after a picture arrived.
    std::function<void()> onRendered;
    // Called after a click or rectangle of the selection tool.
    std::function<void()> onSelectionChanged;
    // Around the mouse input an add-on's mouse mode receives (it may change
    // the map).
    std::function<void()> beforeModeInput;
    std::function<void()> afterModeInput;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startRender();
    void renderFinished();
    void sendMouse(unsigned message, QPoint point);
    // The map's view takes the widget's size (m_view follows).
    void resizeView();

    XGOMAP m_map = nullptr;
    XgoHostView m_view{};  // as last drawn or changed on the interface thread
    QImage m_picture;
    std::future<QImage> m_rendering;
    bool m_renderWanted = false;
    bool m_busy = false;
    std::optional<QPoint> m_panFrom;
    std::optional<QPoint> m_dragFrom;
    QPoint m_dragTo;
    double m_wheelRest = 0;  // wheel movement not yet turned into zoom
};

}  // namespace xgohost
