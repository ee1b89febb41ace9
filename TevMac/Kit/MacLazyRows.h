#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace tev {

// A column of rows inside a scroll area in which only the rows within reach of the viewport
// exist as widgets. The column knows every item by key and height; as the view scrolls,
// resizes or the items change, rows that leave the reach go back to a pool and are bound
// again to the items that come in, so a long day or a page switch makes no new widgets once
// the pool holds a screenful. Heights are measured once per width and per measure key (the
// text a row wraps, say), so items with the same words share the figure. Only the items down to
// the end of the reach are measured at once: the items below stand at the height of the
// shortest row measured until idle turns measure them, a slice at a time, so a long list is
// painted before all of it is measured and nothing in view moves as the rest comes in.
//
// A row's callbacks are set once, when it is made, and read the item it shows when they run
// (a row may be bound to another item inside its own callback).
class MacLazyRows : public QWidget {
    Q_OBJECT
public:
    struct Source {
        // A new row, a child of `parent`, for the item at `index` (it is bound next).
        std::function<QWidget*(QWidget* parent, int index)> make;
        // `row` now shows the item at `index` (also called again on a row that stays, after
        // the items were set anew).
        std::function<void(QWidget* row, int index)> bind;
        // `row` no longer shows an item; optional.
        std::function<void(QWidget* row)> release;
        // What a row's height depends on besides the width; items with the same key share one
        // measurement. Empty: the item's key.
        std::function<QString(int index)> measureKey;
        // The height of the item at `index` at `width`.
        std::function<int(int index, int width)> measure;
    };

    MacLazyRows(Source source, QScrollArea* scrollArea, QWidget* parent = nullptr);
    ~MacLazyRows() override;

    // The items, in order, by their unique keys. Rows bound to keys that remain are kept.
    void setItems(std::vector<QString> keys);
    // Whether every item has its measured height at the current width (else idle turns are
    // measuring the rest).
    bool isFullyMeasured() const;
    // Forgets the measured heights (the font or the rows' looks changed).
    void invalidateHeights();
    // Reads the items' measure keys again (what stands beside their words changed); heights
    // already measured for a key are kept.
    void rereadMeasureKeys();

    int count() const { return int(m_keys.size()); }
    const std::vector<QString>& keys() const { return m_keys; }
    int indexOf(const QString& key) const;
    // The item's frame in this widget's coordinates (its measured height at the current width;
    // the items above it are measured first).
    QRect itemRect(int index) const;
    // The item under `y` (this widget's coordinates), or -1.
    int indexAt(int y) const;
    // The row showing the item, or null when it is out of reach.
    QWidget* rowAt(int index) const;
    // Rows made so far, bound or pooled.
    int madeRows() const { return int(m_made.size()); }
    // Binds the rows now in reach (done on its own after scrolls, resizes and setItems).
    void placeRows();
    // How far beyond the viewport rows are kept bound, in pixels.
    void setReach(int pixels) { m_reach = pixels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lays the tops out at `width`: the measured items first, the rest at the estimate; a new
    // width (or new items) starts again from the heights known at that width.
    void measure(int width) const;
    // Measures the items at the current width through `index` (inclusive, clamped); whether
    // any height changed.
    bool measureThrough(int index) const;
    int measuredHeightOf(int index) const;
    // The column's height at another width than its own, from the heights known there (the
    // estimate for the rest), measuring nothing.
    int heightKnownAt(int width) const;
    void layTops() const;
    int columnWidth() const;
    void schedulePlace();
    // The measured height changed outside a layout pass: the layout asks again on the next place.
    void oweGeometry();
    void scheduleIdleMeasure();
    void measureSlice();
    QHash<QString, QWidget*>::iterator recycle(QHash<QString, QWidget*>::iterator it);

    Source m_source;
    QPointer<QScrollArea> m_scrollArea;
    std::vector<QString> m_keys;
    QHash<QString, int> m_indexOfKey;
    // Tops of the items (and their total height at the end) at m_measuredWidth: the first
    // m_measured items at their measured heights, the others at m_estimate.
    mutable std::vector<int> m_tops;
    mutable int m_measuredWidth = -1;
    mutable int m_measured = 0;
    mutable int m_estimate = 0;
    // The measure keys read so far, by index (read once per setItems).
    mutable std::vector<std::optional<QString>> m_measureKeys;
    // Heights by measure key, for each width asked lately (layouts ask at a few widths).
    mutable QHash<int, QHash<QString, int>> m_heightsAtWidth;
    // Rows showing items, by key; rows waiting in the pool; every row made.
    QHash<QString, QWidget*> m_bound;
    std::vector<QWidget*> m_pool;
    std::vector<QPointer<QWidget>> m_made;
    int m_reach = 240;
    bool m_placeScheduled = false;
    bool m_idleScheduled = false;
    bool m_geometryOwed = false;
    // A layout was told a height for a width other than the column's own.
    mutable bool m_guessedForLayout = false;
    bool m_placing = false;
    // The items were set anew: rows that stay are bound again at their new places.
    bool m_rebindAll = false;
};

} // namespace tev
