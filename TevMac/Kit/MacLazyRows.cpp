#include "TevMac/Kit/MacLazyRows.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace tev {

MacLazyRows::MacLazyRows(Source source, QScrollArea* scrollArea, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_scrollArea(scrollArea)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_scrollArea) {
        m_scrollArea->viewport()->installEventFilter(this);
        connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacLazyRows::placeRows);
    }
}

MacLazyRows::~MacLazyRows()
{
    if (m_scrollArea)
        m_scrollArea->viewport()->removeEventFilter(this);
}

void MacLazyRows::setItems(std::vector<QString> keys)
{
    m_keys = std::move(keys);
    m_indexOfKey.clear();
    m_indexOfKey.reserve(qsizetype(m_keys.size()));
    for (int i = 0; i < int(m_keys.size()); ++i)
        m_indexOfKey.insert(m_keys[std::size_t(i)], i);
    // Measurements of words no longer shown go once they outnumber the items well.
    for (auto& heights : m_heightsAtWidth)
        if (heights.size() > 4 * qsizetype(m_keys.size()) + 64)
            heights.clear();
    m_measureKeys.assign(m_keys.size(), std::nullopt);
    m_measuredWidth = -1;
    // Rows of items that left go back to the pool; the others are bound again where they stand.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (m_indexOfKey.contains(it.key())) {
            ++it;
            continue;
        }
        it = recycle(it);
    }
    m_rebindAll = true;
    updateGeometry();
    placeRows();
}

void MacLazyRows::invalidateHeights()
{
    m_heightsAtWidth.clear();
    m_measuredWidth = -1;
    updateGeometry();
    schedulePlace();
}

void MacLazyRows::rereadMeasureKeys()
{
    m_measureKeys.assign(m_keys.size(), std::nullopt);
    m_measuredWidth = -1;
    updateGeometry();
    schedulePlace();
}

bool MacLazyRows::isFullyMeasured() const
{
    return m_measuredWidth == std::max(1, columnWidth()) && m_tops.size() == m_keys.size() + 1
        && m_measured == count();
}

int MacLazyRows::indexOf(const QString& key) const
{
    return m_indexOfKey.value(key, -1);
}

int MacLazyRows::columnWidth() const
{
    if (width() > 0)
        return width();
    return m_measuredWidth > 0 ? m_measuredWidth : 400;
}

void MacLazyRows::measure(int width) const
{
    width = std::max(1, width);
    if (width == m_measuredWidth && m_tops.size() == m_keys.size() + 1)
        return;
    if (!m_heightsAtWidth.contains(width) && m_heightsAtWidth.size() >= 8)
        m_heightsAtWidth.clear();
    m_measuredWidth = width;
    m_measured = 0;
    m_tops.assign(m_keys.size() + 1, 0);
    // Rows are mostly one line: the shortest height known at this width stands in for the
    // items not measured yet; with none known, the first item is measured for it.
    m_estimate = -1;
    for (const int height : std::as_const(m_heightsAtWidth[width]))
        m_estimate = m_estimate < 0 ? height : std::min(m_estimate, height);
    if (m_estimate < 0 && !m_keys.empty())
        measureThrough(0);
    m_estimate = std::max(0, m_estimate);
    layTops();
}

int MacLazyRows::measuredHeightOf(int index) const
{
    std::optional<QString>& key = m_measureKeys[std::size_t(index)];
    if (!key)
        key = m_source.measureKey ? m_source.measureKey(index) : m_keys[std::size_t(index)];
    QHash<QString, int>& heights = m_heightsAtWidth[m_measuredWidth];
    if (const auto found = heights.constFind(*key); found != heights.constEnd())
        return found.value();
    const int height = std::max(0, m_source.measure(index, m_measuredWidth));
    heights.insert(*key, height);
    return height;
}

bool MacLazyRows::measureThrough(int index) const
{
    index = std::min(index, count() - 1);
    if (index < m_measured)
        return false;
    const int total = m_tops.back();
    int y = m_tops[std::size_t(m_measured)];
    for (int i = m_measured; i <= index; ++i) {
        m_tops[std::size_t(i)] = y;
        const int height = measuredHeightOf(i);
        m_estimate = m_estimate < 0 ? height : std::min(m_estimate, height);
        y += height;
    }
    m_measured = index + 1;
    m_tops[std::size_t(m_measured)] = y;
    layTops();
    return m_tops.back() != total;
}

void MacLazyRows::layTops() const
{
    for (std::size_t i = std::size_t(m_measured) + 1; i < m_tops.size(); ++i)
        m_tops[i] = m_tops[i - 1] + m_estimate;
}

QRect MacLazyRows::itemRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    measure(columnWidth());
    // Its place is exact once the items above it and itself are measured.
    if (measureThrough(index))
        const_cast<MacLazyRows*>(this)->oweGeometry();
    const int top = m_tops[std::size_t(index)];
    return QRect(0, top, columnWidth(), m_tops[std::size_t(index) + 1] - top);
}

int MacLazyRows::indexAt(int y) const
{
    if (m_keys.empty() || y < 0)
        return -1;
    measure(columnWidth());
    bool changed = false;
    while (m_measured < count() && m_tops[std::size_t(m_measured)] <= y)
        changed = measureThrough(m_measured + 63) || changed;
    if (changed)
        const_cast<MacLazyRows*>(this)->oweGeometry();
    if (y >= m_tops.back())
        return -1;
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return int(after - m_tops.begin()) - 1;
}

QWidget* MacLazyRows::rowAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_bound.value(m_keys[std::size_t(index)], nullptr);
}

QSize MacLazyRows::sizeHint() const
{
    measure(columnWidth());
    return QSize(columnWidth(), m_tops.back());
}

QSize MacLazyRows::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

int MacLazyRows::heightForWidth(int width) const
{
    // Layouts also ask at widths the column does not have (a scroll bar coming or going, say):
    // those answers come from what is known there and leave the measuring at its width alone.
    // Either way such an answer is a guess for the items not measured there, and the layouts
    // keep it: once the column has that width, they must ask again.
    const int own = this->width();
    if (own > 0 && width != own)
        m_guessedForLayout = true;
    if (own > 0 && width != own && m_measuredWidth == own)
        return heightKnownAt(width);
    measure(width);
    return m_tops.back();
}

int MacLazyRows::heightKnownAt(int width) const
{
    width = std::max(1, width);
    const auto known = m_heightsAtWidth.constFind(width);
    int estimate = -1;
    if (known != m_heightsAtWidth.constEnd())
        for (const int height : *known)
            estimate = estimate < 0 ? height : std::min(estimate, height);
    if (estimate < 0)
        estimate = m_estimate;
    int total = 0;
    for (const std::optional<QString>& key : m_measureKeys) {
        int height = estimate;
        if (key && known != m_heightsAtWidth.constEnd())
            if (const auto found = known->constFind(*key); found != known->constEnd())
                height = found.value();
        total += height;
    }
    return total;
}

void MacLazyRows::oweGeometry()
{
    m_geometryOwed = true;
    schedulePlace();
}

void MacLazyRows::scheduleIdleMeasure()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_idleScheduled = false;
        measureSlice();
    });
}

// Measures the items below the measured ones for a few milliseconds, then lets the view breathe.
void MacLazyRows::measureSlice()
{
    // A hidden list (one being replaced, say) may read a source that has moved on: it measures
    // again when shown.
    if (!isVisible() || width() <= 0)
        return;
    measure(width());
    QElapsedTimer slice;
    slice.start();
    bool changed = false;
    while (m_measured < count() && slice.elapsed() < 6)
        changed = measureThrough(m_measured + 15) || changed;
    if (changed)
        updateGeometry();
    if (m_measured < count())
        scheduleIdleMeasure();
}

void MacLazyRows::schedulePlace()
{
    if (m_placeScheduled)
        return;
    m_placeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_placeScheduled = false;
        placeRows();
    });
}

// Gives a bound row back to the pool, hidden and released by the source.
QHash<QString, QWidget*>::iterator MacLazyRows::recycle(QHash<QString, QWidget*>::iterator it)
{
    QWidget* row = it.value();
    it = m_bound.erase(it);
    if (m_source.release)
        m_source.release(row);
    row->hide();
    m_pool.push_back(row);
    return it;
}

void MacLazyRows::placeRows()
{
    if (m_placing) {
        schedulePlace();
        return;
    }
    const int w = width();
    if (w <= 0)
        return;
    // A column not yet inside its scroll area (items given before the area holds it) has no
    // view to place rows for: it places them when shown there.
    if (m_scrollArea && !m_scrollArea->viewport()->isAncestorOf(this))
        return;
    m_placing = true;
    measure(w);
    const int total = m_tops.back();
    // The band in reach: the viewport's part of this column and a margin around it (all of the
    // column without a scroll area).
    int bandTop = 0, bandBottom = -1;
    if (m_scrollArea) {
        const QWidget* viewport = m_scrollArea->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        bandTop = top - m_reach;
        bandBottom = top + viewport->height() + m_reach;
    }
    // The items down to the band's end are measured, so the rows in it stand where they stay.
    int first = 0, last = -1;
    for (;;) {
        const int end = m_scrollArea ? bandBottom : m_tops.back();
        first = 0, last = -1;
        if (!m_keys.empty() && end > 0 && bandTop < m_tops.back()) {
            first = std::max(0, int(std::upper_bound(m_tops.begin(), m_tops.end() - 1, bandTop) - m_tops.begin()) - 1);
            last = int(std::lower_bound(m_tops.begin(), m_tops.end() - 1, end) - m_tops.begin()) - 1;
            last = std::min(last, count() - 1);
        }
        if (last < m_measured)
            break;
        measureThrough(last);
    }
    if (m_tops.back() != total)
        m_geometryOwed = true;
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        const int index = m_indexOfKey.value(it.key(), -1);
        if (index >= first && index <= last) {
            ++it;
            continue;
        }
        it = recycle(it);
    }
    const bool rebindAll = m_rebindAll;
    m_rebindAll = false;
    bool bound = rebindAll;
    for (int i = first; i <= last; ++i) {
        const QString& key = m_keys[std::size_t(i)];
        QWidget* row = m_bound.value(key, nullptr);
        const bool fresh = !row;
        if (fresh) {
            if (!m_pool.empty()) {
                row = m_pool.back();
                m_pool.pop_back();
            } else {
                row = m_source.make(this, i);
                m_made.emplace_back(row);
            }
            m_bound.insert(key, row);
        }
        if (fresh || rebindAll)
            m_source.bind(row, i);
        bound = bound || fresh;
        const QRect frame(0, m_tops[std::size_t(i)], w, m_tops[std::size_t(i) + 1] - m_tops[std::size_t(i)]);
        if (row->geometry() != frame)
            row->setGeometry(frame);
        if (row->isHidden())
            row->show();
    }
    // Assistive technology reads a widget's children in their order: the rows in reach follow
    // their items, whichever row each came from.
    if (bound)
        for (int i = first; i <= last; ++i)
            m_bound.value(m_keys[std::size_t(i)])->raise();
    m_placing = false;
    if (std::exchange(m_geometryOwed, false))
        updateGeometry();
    if (m_measured < count())
        scheduleIdleMeasure();
}

void MacLazyRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layouts may hold a height guessed for this width before the column had it (a column
    // laid out at a guess keeps blank paper below its rows, or cuts them off).
    if (event->size().width() != event->oldSize().width() && std::exchange(m_guessedForLayout, false))
        m_geometryOwed = true;
    placeRows();
}

void MacLazyRows::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    placeRows();
}

void MacLazyRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeRows();
}

bool MacLazyRows::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden list (one being replaced, or on a tab not shown) places its rows when shown again;
    // its source may already describe other items than the ones it holds.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize && isVisible())
        placeRows();
    return QWidget::eventFilter(watched, event);
}

} // namespace tev
