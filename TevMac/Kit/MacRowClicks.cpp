#include "MacRowClicks.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tev {

namespace MacRowGeometry {

QWindow* windowOf(const QWidget* widget)
{
    return widget ? widget->window()->windowHandle() : nullptr;
}

std::optional<QRectF> visibleFrame(const QWidget* row)
{
    if (!row || !row->isVisible())
        return std::nullopt;
    const QRect visible = row->visibleRegion().boundingRect();
    if (visible.isEmpty())
        return std::nullopt;
    return QRectF(visible.translated(row->mapTo(row->window(), QPoint(0, 0))));
}

bool inEditedText(QWindow* window, QPointF point)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || windowOf(focus) != window
        || !(qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QLineEdit*>(focus)))
        return false;
    const QPointF local = point - QPointF(focus->mapTo(focus->window(), QPoint(0, 0)));
    return QRectF(focus->rect()).contains(local);
}

bool inSidebarBand(const MacRowWindowFacts& facts, QWindow* window, QPointF point)
{
    return facts.sidebarPeeks(window) && point.x() >= 0 && point.x() < 220;
}

} // namespace MacRowGeometry

namespace {
// Half-open containment: a row owns its top and left edges, not its bottom and right.
bool macRowFrameHolds(const QRectF& r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

void MacRowFrameStore::setRow(const QVariant& id, QWidget* row)
{
    removeRow(id);
    m_rows.emplace_back(id, row);
}

void MacRowFrameStore::removeRow(const QVariant& id)
{
    std::erase_if(m_rows, [&](const auto& r) { return r.first == id; });
}

std::optional<QVariant> MacRowFrameStore::rowAt(QWindow* window, QPointF point) const
{
    for (const auto& [id, row] : m_rows) {
        if (!row || MacRowGeometry::windowOf(row) != window)
            continue;
        if (const auto frame = MacRowGeometry::visibleFrame(row); frame && macRowFrameHolds(*frame, point))
            return id;
    }
    return std::nullopt;
}

int MacClickCounter::count(const QMouseEvent& event)
{
    const QPointF p = event.scenePosition();
    const bool again = event.button() == m_lastButton && m_count > 0
        && event.timestamp() - m_lastAt <= ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval())
        && (p - m_lastPoint).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
    m_count = again ? m_count + 1 : 1;
    m_lastAt = event.timestamp();
    m_lastPoint = p;
    m_lastButton = event.button();
    return m_count;
}

// ---- right click

MacRightClickSelector::MacRightClickSelector(MacRowWindowFacts facts, QObject* parent)
    : QObject(parent), m_facts(std::move(facts))
{
}

MacRightClickSelector::~MacRightClickSelector()
{
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
}

void MacRightClickSelector::registerStore(MacRowFrameStore* store)
{
    m_stores.insert(store);
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void MacRightClickSelector::unregisterStore(MacRowFrameStore* store)
{
    m_stores.erase(store);
    if (m_stores.empty() && m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
}

bool MacRightClickSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    return handle(static_cast<QWindow*>(watched), *mouse, m_counter.count(*mouse));
}

bool MacRightClickSelector::handle(QWindow* window, const QMouseEvent& event, int clickCount)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool left = event.button() == Qt::LeftButton;
    const bool context = event.button() == Qt::RightButton || (left && (mods & Qt::MetaModifier));
    std::optional<MacRowClick> kind;
    if (left && clickCount == 1 && !(mods & Qt::MetaModifier)) {
        if (mods & Qt::ControlModifier)
            kind = MacRowClick::toggle;
        else if (mods & Qt::ShiftModifier)
            kind = MacRowClick::extend;
    }
    if (!context && !kind)
        return false;
    if (!window)
        return false;
    const QPointF point = event.scenePosition();
    if (MacRowGeometry::inSidebarBand(m_facts, window, point))
        return false;
    for (MacRowFrameStore* store : m_stores) {
        const std::optional<QVariant> id = store->rowAt(window, point);
        if (!id)
            continue;
        if (context) {
            if (store->onHit)
                store->onHit(*id);
            return false; // the click goes on to open the context menu
        }
        if (!store->onSetClick || MacRowGeometry::inEditedText(window, point))
            return false;
        store->onSetClick(*id, *kind);
        return true;
    }
    return false;
}

// ---- drag lift

MacRowDragLift::MacRowDragLift(MacRowWindowFacts facts, QObject* parent) : QObject(parent), m_facts(std::move(facts))
{
    exec = [](QDrag* drag) { return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction); };
}

MacRowDragLift::~MacRowDragLift()
{
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
}

void MacRowDragLift::registerFace(QWidget* row, MacRowDragHandle handle, std::function<QPixmap()> picture)
{
    for (Face& f : m_faces)
        if (f.row == row) {
            f.handle = std::move(handle);
            f.picture = std::move(picture);
            return;
        }
    m_faces.push_back(Face{row, std::move(handle), std::move(picture)});
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void MacRowDragLift::unregisterFace(QWidget* row)
{
    std::erase_if(m_faces, [&](const Face& f) { return f.row == row || !f.row; });
    if (m_faces.empty() && m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
        m_press.reset();
    }
}

bool MacRowDragLift::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        || !watched->isWindowType())
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int count = t == QEvent::MouseButtonPress ? m_counter.count(*mouse) : 1;
    return handle(static_cast<QWindow*>(watched), *mouse, count);
}

bool MacRowDragLift::handle(QWindow* window, const QMouseEvent& event, int clickCount)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        if (event.button() == Qt::LeftButton)
            m_press = findPress(window, event, clickCount);
        return false; // the row still gets its click
    case QEvent::MouseButtonRelease:
        if (event.button() == Qt::LeftButton)
            m_press.reset();
        return false;
    case QEvent::MouseMove: {
        if (!m_press || !(event.buttons() & Qt::LeftButton))
            return false;
        // From another window the pointer has not moved, so no drag starts there.
        const QPointF now = window == m_press->window ? event.scenePosition() : m_press->at;
        if (std::hypot(now.x() - m_press->at.x(), now.y() - m_press->at.y()) < threshold)
            return false;
        const Press press = *std::exchange(m_press, std::nullopt);
        if (!press.window || m_facts.holdsSheet(press.window))
            return false;
        startDrag(press);
        return true;
    }
    default:
        return false;
    }
}

std::optional<MacRowDragLift::Press> MacRowDragLift::findPress(QWindow* window, const QMouseEvent& event, int clickCount) const
{
    if (clickCount != 1 || (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    if (!window || m_facts.holdsSheet(window))
        return std::nullopt;
    const QPointF point = event.scenePosition();
    if (MacRowGeometry::inSidebarBand(m_facts, window, point))
        return std::nullopt;
    for (const Face& f : m_faces) {
        if (!f.row || !f.handle.isActive || MacRowGeometry::windowOf(f.row) != window)
            continue;
        const auto frame = MacRowGeometry::visibleFrame(f.row);
        if (!frame || !macRowFrameHolds(*frame, point))
            continue;
        if (MacRowGeometry::inEditedText(window, point))
            return std::nullopt;
        return Press{point, f.handle, f.picture, window};
    }
    return std::nullopt;
}

bool macDragImagesShowAlpha()
{
    // X11's drag window paints white wherever the image is see-through (it takes no alpha
    // without a compositor, and its shape mask is not applied to it), so there the lifted row
    // is the opaque rectangle it was taken from: its surroundings blend into the page instead
    // of showing white corners.
    return QGuiApplication::platformName() != QLatin1String("xcb");
}

void MacRowDragLift::startDrag(const Press& press)
{
    std::vector<QString> ids{press.handle.id};
    for (const QString& id : press.handle.carried) // std::set: ascending
        if (id != press.handle.id)
            ids.push_back(id);

    // One image stacking the rows that are on screen, each with 10 points around it sideways
    // and 7 above and below, rounded and slightly see-through; the pressed row on top.
    QWidget* source = nullptr;
    std::vector<QPixmap> shots;
    // Where the press was in the image, so the row stays under the pointer as it was taken.
    std::optional<QPoint> hotSpot;
    for (const QString& id : ids) {
        for (const Face& f : m_faces) {
            if (!f.row || f.handle.id != id || MacRowGeometry::windowOf(f.row) != press.window)
                continue;
            const auto frame = MacRowGeometry::visibleFrame(f.row);
            if (!frame)
                break;
            QWidget* top = f.row->window();
            const QRect grown = frame->adjusted(-10, -7, 10, 7).toAlignedRect().intersected(top->rect());
            if (grown.isEmpty())
                break;
            if (!source)
                source = f.row;
            if (id == press.handle.id) // the pressed row is the first image, at the stack's corner
                hotSpot = press.at.toPoint() - grown.topLeft();
            const QPixmap grabbed = top->grab(grown);
            QPixmap shot(grabbed.size());
            shot.setDevicePixelRatio(grabbed.devicePixelRatio());
            shot.fill(Qt::transparent);
            QPainter p(&shot);
            if (macDragImagesShowAlpha()) {
                QPainterPath clip;
                clip.addRoundedRect(QRectF(QPointF(), grabbed.deviceIndependentSize()), 9, 9);
                p.setClipPath(clip);
                p.setOpacity(0.9);
            }
            p.drawPixmap(0, 0, grabbed);
            p.end();
            shots.push_back(shot);
            break;
        }
    }
    if (!source) {
        for (const Face& f : m_faces)
            if (f.row && f.handle.id == press.handle.id)
                source = f.row;
    }
    if (!source)
        return;

    if (QWidget* focus = QApplication::focusWidget(); focus && MacRowGeometry::windowOf(focus) == press.window.data())
        focus->clearFocus();

    auto* mime = new QMimeData;
    mime->setData(QLatin1String(macPlanRowsMimeType), MacRowDragging::encodePayloads(ids));
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    if (press.picture) {
        // A row with a picture of its own travels as that picture, held at its middle.
        const QPixmap picture = press.picture();
        if (!picture.isNull()) {
            drag->setPixmap(picture);
            const QSizeF size = picture.deviceIndependentSize();
            drag->setHotSpot(QPoint(int(size.width() / 2), int(size.height() / 2)));
        }
    } else if (!shots.empty()) {
        QSize size;
        for (const QPixmap& s : shots)
            size = size.expandedTo(s.deviceIndependentSize().toSize() + QSize(6, 6) * int(shots.size() - 1));
        QPixmap stack(size * shots.front().devicePixelRatio());
        stack.setDevicePixelRatio(shots.front().devicePixelRatio());
        stack.fill(Qt::transparent);
        QPainter p(&stack);
        for (size_t i = shots.size(); i-- > 0;)
            p.drawPixmap(QPointF(6.0 * i, 6.0 * i), shots[i]);
        p.end();
        drag->setPixmap(stack);
        if (hotSpot)
            drag->setHotSpot(*hotSpot);
    }

    MacRowBinding binding = press.handle.draggingId;
    const QString id = press.handle.id;
    binding.set(id);
    exec(drag);
    // A newer drag of the same list may own the binding by now.
    if (binding.get() == id)
        binding.set(std::nullopt);
    drag->deleteLater();
}

} // namespace tev
