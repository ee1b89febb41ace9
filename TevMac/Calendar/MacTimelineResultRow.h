#pragma once

#include "TevMac/Calendar/MacTimelineSearchRule.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Kit/MacRowSurface.h"

#include <QColor>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

struct ThemeEnvironmentValues;

// One hit of the Timeline's search list: its title with every occurrence of the query marked,
// at most three lines then an ellipsis, and at the right an event's time, which never gives
// way. It stands on the kit's row surface (hover, choice, keyboard focus); a single click runs
// `onShow` on the release, the second click of a double click `onGo`, later clicks and
// Meta-clicks nothing. Assistive technology reads it as one button named by the title, valued
// "day, time", selected when chosen; pressing it goes.
class MacTimelineResultRow final : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    static constexpr int maxTitleLines = 3;

    // `day` is the title of the hit's day group (read out only); `query` the text as typed.
    MacTimelineResultRow(MacTimelineSearchResult result, QString day, QString query, QWidget* parent = nullptr);

    std::function<void()> onShow;
    std::function<void()> onGo;

    const MacTimelineSearchResult& result() const { return m_result; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_state.isSelected; }
    void setListHasKeyboard(bool hasKeyboard);
    MacRowSurface* surface() const { return m_surface; }

    // The title's marked ranges, as drawn: one background format per match of the query.
    QList<QTextLayout::FormatRange> titleFormats() const;
    // The marks' colour here: the theme's ink (or the fallback for the scheme) at 0.2, 0.32
    // with increased contrast.
    QColor tint() const;
    // How the title is drawn at the row's width: its lines (at most three) and whether it was cut.
    int titleLineCount() const;
    bool titleIsCut() const;
    // The time as drawn, whole; empty for a to-do.
    QString timeText() const { return m_result.time.value_or(QString()); }

    QString planAccessibleValue() const override;
    bool planAccessibleSelected() const override { return m_state.isSelected; }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Face;
    void refreshState();

    MacTimelineSearchResult m_result;
    QString m_day;
    QString m_query;
    MacRowState m_state;
    MacRowSurface* m_surface = nullptr;
    Face* m_face = nullptr;
    // A release that ends a press begun as the third click (or later) of a run does nothing.
    bool m_pressCounts = false;
    std::optional<qulonglong> m_doubleClickAt;
};

} // namespace tev
