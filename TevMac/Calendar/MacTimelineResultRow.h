#pragma once

#include "TevMac/Calendar/MacTimelineSearchRule.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Kit/MacSearchResultRow.h"

#include <QColor>
#include <QTextLayout>

namespace tev {

struct ThemeEnvironmentValues;

// One hit of the Timeline's search list: its title with every occurrence of the query marked,
// at most three lines then an ellipsis, and at the right an event's time, which never gives
// way. It stands on the kit's row surface (hover, choice, keyboard focus); a single click runs
// `onShow` on the release, the second click of a double click `onGo`, later clicks and
// Meta-clicks nothing. Assistive technology reads it as one button named by the title, valued
// "day, time", selected when chosen; pressing it goes.
class MacTimelineResultRow final : public MacSearchResultRow, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    static constexpr int maxTitleLines = 3;

    // `day` is the title of the hit's day group (read out only); `query` the text as typed.
    MacTimelineResultRow(MacTimelineSearchResult result, QString day, QString query, QWidget* parent = nullptr);

    const MacTimelineSearchResult& result() const { return m_result; }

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
    bool planAccessibleSelected() const override { return isChosen(); }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

private:
    class Face;

    MacTimelineSearchResult m_result;
    QString m_day;
    QString m_query;
    Face* m_face = nullptr;
};

} // namespace tev
