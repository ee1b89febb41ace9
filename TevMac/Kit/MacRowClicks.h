#pragma once

#include "MacRowDragging.h"
#include "MacRowSelection.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QDrag;
class QMouseEvent;
class QWindow;

namespace tev {

// What the application window tells the row monitors: whether a window shows the sidebar over
// the page (its left 220 points then belong to the sidebar) and whether it holds a sheet.
struct MacRowWindowFacts {
    std::function<bool(QWindow*)> sidebarPeeks = [](QWindow*) { return false; };
    std::function<bool(QWindow*)> holdsSheet = [](QWindow*) { return false; };
};

namespace MacRowGeometry {
// The part of `row` that is not clipped by its ancestors, in its window's coordinates; none
// when hidden or scrolled fully out of view.
std::optional<QRectF> visibleFrame(const QWidget* row);
QWindow* windowOf(const QWidget* widget);
// A press at `point` in `window` that falls in the text being edited belongs to the text.
bool inEditedText(QWindow* window, QPointF point);
// True inside the peeking sidebar's band.
bool inSidebarBand(const MacRowWindowFacts& facts, QWindow* window, QPointF point);
} // namespace MacRowGeometry

// One list's rows for the right-click selector: their widgets by identifier (frames are read
// live), and what to call when a row is hit.
class MacRowFrameStore {
public:
    void setRow(const QVariant& id, QWidget* row);
    void removeRow(const QVariant& id);
    std::optional<QVariant> rowAt(QWindow* window, QPointF point) const;

    std::function<void(const QVariant&)> onHit;
    std::function<void(const QVariant&, MacRowClick)> onSetClick;

private:
    std::vector<std::pair<QVariant, QPointer<QWidget>>> m_rows;
};

// Tells a press from the second press of a double click (Qt delivers both as presses).
class MacClickCounter {
public:
    int count(const QMouseEvent& event);

private:
    ulong m_lastAt = 0;
    QPointF m_lastPoint;
    Qt::MouseButton m_lastButton = Qt::NoButton;
    int m_count = 0;
};

// Selects the row under a right click (or Control-click) before the context menu opens, and
// hands single Command/Shift-clicks to lists that take them. One application event filter,
// present while a list is registered.
class MacRightClickSelector : public QObject {
    Q_OBJECT
public:
    explicit MacRightClickSelector(MacRowWindowFacts facts = {}, QObject* parent = nullptr);
    ~MacRightClickSelector() override;

    void registerStore(MacRowFrameStore* store);
    void unregisterStore(MacRowFrameStore* store);
    bool isMonitoring() const { return m_monitoring; }

    // Answers whether the press is consumed.
    bool handle(QWindow* window, const QMouseEvent& event, int clickCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MacRowWindowFacts m_facts;
    std::set<MacRowFrameStore*> m_stores;
    bool m_monitoring = false;
    MacClickCounter m_counter;
};

// Whether a drag image's see-through parts show as such on this platform (rounded, 0.9 opaque
// lifted rows); where they would show white, the image is the opaque rectangle it was taken from.
bool macDragImagesShowAlpha();

// Starts plan-row drags itself: a plain press on an active registered row, then a move of
// 4 points in that window, lifts the row and its carried rows in one QDrag.
class MacRowDragLift : public QObject {
    Q_OBJECT
public:
    struct Face {
        QPointer<QWidget> row;
        MacRowDragHandle handle;
        // The drag's picture when this row is pressed (a chip of its title); none: the lift
        // photographs the rows.
        std::function<QPixmap()> picture;
    };

    explicit MacRowDragLift(MacRowWindowFacts facts = {}, QObject* parent = nullptr);
    ~MacRowDragLift() override;

    // A face per row on screen, keyed by its widget.
    void registerFace(QWidget* row, MacRowDragHandle handle, std::function<QPixmap()> picture = {});
    void unregisterFace(QWidget* row);
    bool isMonitoring() const { return m_monitoring; }
    bool hasPress() const { return m_press.has_value(); }

    // Runs the drag; by default QDrag::exec. Tests replace it.
    std::function<Qt::DropAction(QDrag*)> exec;

    bool handle(QWindow* window, const QMouseEvent& event, int clickCount);

    static constexpr double threshold = 4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointF at;
        MacRowDragHandle handle;
        std::function<QPixmap()> picture;
        QPointer<QWindow> window;
    };
    std::optional<Press> findPress(QWindow* window, const QMouseEvent& event, int clickCount) const;
    void startDrag(const Press& press);

    MacRowWindowFacts m_facts;
    std::vector<Face> m_faces;
    std::optional<Press> m_press;
    bool m_monitoring = false;
    MacClickCounter m_counter;
};

} // namespace tev
