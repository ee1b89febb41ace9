#include "TevMac/Kit/MacLazyRows.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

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
    m_measuredWidth = -1;
    updateGeometry();
    schedulePlace();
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
    QHash<QString, int>& heights = m_heightsAtWidth[width];
    m_tops.resize(m_keys.size() + 1);
    int y = 0;
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const QString key = m_source.measureKey ? m_source.measureKey(i) : m_keys[std::size_t(i)];
        auto found = heights.constFind(key);
        int height = 0;
        if (found != heights.constEnd()) {
            height = found.value();
        } else {
            height = std::max(0, m_source.measure(i, width));
            heights.insert(key, height);
        }
        m_tops[std::size_t(i)] = y;
        y += height;
    }
    m_tops.back() = y;
    m_measuredWidth = width;
}

QRect MacLazyRows::itemRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    measure(columnWidth());
    const int top = m_tops[std::size_t(index)];
    return QRect(0, top, columnWidth(), m_tops[std::size_t(index) + 1] - top);
}

int MacLazyRows::indexAt(int y) const
{
    if (m_keys.empty() || y < 0)
        return -1;
    measure(columnWidth());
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
    measure(width);
    return m_tops.back();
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
    m_placing = true;
    measure(w);
    // The band in reach: the viewport's part of this column and a margin around it (all of the
    // column without a scroll area).
    int bandTop = 0, bandBottom = m_tops.back();
    if (m_scrollArea) {
        const QWidget* viewport = m_scrollArea->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        bandTop = top - m_reach;
        bandBottom = top + viewport->height() + m_reach;
    }
    int first = 0, last = -1;
    if (!m_keys.empty() && bandBottom > 0 && bandTop < m_tops.back()) {
        first = std::max(0, int(std::upper_bound(m_tops.begin(), m_tops.end() - 1, bandTop) - m_tops.begin()) - 1);
        last = int(std::lower_bound(m_tops.begin(), m_tops.end() - 1, bandBottom) - m_tops.begin()) - 1;
        last = std::min(last, count() - 1);
    }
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
}

void MacLazyRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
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
