#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Calendar/MacTimelineDayPreview.h"

#include <QWidget>
#include <vector>

namespace tev {

class MacWeekCardHead;

// The picture of a week card drawn on the neighbouring weeks while the Week page turns: the
// card's head, the day's all-day pills and its rows as the timeline store's preview has them
// (pinned events with the clock, then the plan, then the record), on a face with no wash. It
// takes no clicks, drags, menus or hover.
class MacWeekStillCard final : public QWidget {
    Q_OBJECT
public:
    MacWeekStillCard(const MacTimelineDayPreview& preview, bool isToday, int minHeight, const Calendar& calendar,
                     QWidget* parent = nullptr);

    const MacTimelineDayPreview& preview() const { return m_preview; }
    MacWeekCardHead* head() const { return m_head; }
    // The all-day pills' strip (none when the day has no all-day event) and the still lines,
    // in the order drawn.
    QWidget* chips() const { return m_chips; }
    const std::vector<QWidget*>& lines() const { return m_lines; }

private:
    MacTimelineDayPreview m_preview;
    MacWeekCardHead* m_head = nullptr;
    QWidget* m_chips = nullptr;
    std::vector<QWidget*> m_lines;
};

} // namespace tev
