#pragma once

#include "MacRowDragging.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The insertion line: the theme's ink, 3 points high, as wide as the row; shown and hidden
// without animation.
class MacDropIndicator : public QWidget {
public:
    explicit MacDropIndicator(QWidget* parent = nullptr);
    static constexpr int height = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The drop zones of a list of plan rows: each active row's upper and lower half (reaching
// `dropOutset` beyond the row), a zone before the first row and one after the last, and the
// 3-point ink line where a drop would land. Takes only plan rows dragged in this program.
class MacRowDropArea : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QPointer<QWidget> widget;
        bool isActive = true;
    };

    MacRowDropArea(QWidget* list, double dropOutset = 0);

    void setRows(std::vector<Row> rows);
    // The rows the edge zones stand for (from MacRowDragging::edgeTarget); none disables a zone.
    void setEdges(std::optional<QString> firstRowId, std::optional<QString> lastRowId);
    // Maps the targeted zone to where the line is drawn (the identity by default).
    std::function<MacRowDropTarget(const MacRowDropTarget&)> drawnTarget = [](const MacRowDropTarget& t) { return t; };
    // Which keys the list holds; drops of other keys are refused.
    std::function<bool(const QString&)> listed = [](const QString&) { return true; };
    // The dropped row (the first payload) onto a row's half; an edge drop names the edge row.
    std::function<void(const QString& value, const MacRowDropTarget& target)> onDrop;

    const std::optional<MacRowDropTarget>& dropTarget() const { return m_target; }
    QWidget* indicator() const { return m_indicator; }
    // The zone under a point of the list; none between zones.
    std::optional<MacRowDropTarget> zoneAt(QPointF point) const;

signals:
    void dropTargetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTarget(std::optional<MacRowDropTarget> target);
    void placeIndicator();
    QPointer<QWidget> m_list;
    double m_outset;
    std::vector<Row> m_rows;
    std::optional<QString> m_first;
    std::optional<QString> m_last;
    std::optional<MacRowDropTarget> m_target;
    QWidget* m_indicator;
};

} // namespace tev
