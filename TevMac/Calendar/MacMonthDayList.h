#pragma once

#include "TevMac/Calendar/MacMonthCellHost.h"
#include "TevMac/Kit/MacScrollEdgeFade.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tev {

class MacPlanActions;
class MacWeekRow;

// One day of the month grid as a list, shown in the cell's popover: the heading, the all-day
// strip, the day's rows (a selection walked by the keyboard, Space completing, Return opening,
// Delete deleting) or "Nothing planned", and "Open day" at the foot. Every change goes through
// the page's plan actions; the host hands in new rows whenever the day changes.
class MacMonthDayList : public QWidget {
    Q_OBJECT
public:
    static constexpr double listWidth = 300;

    struct Inputs {
        Date day;
        MacMonthDayListContent content;
        QPointer<MacPlanActions> actions;
        std::function<std::vector<DayItem>()> actives = [] { return std::vector<DayItem>(); };
        std::function<void(const DayItem&)> onOpenItem = [](const DayItem&) {};
        std::function<void()> onOpenDay = [] {};
    };

    explicit MacMonthDayList(Inputs inputs, QWidget* parent = nullptr);

    // New rows and all-day events from the host; the selection is repaired.
    void setContent(MacMonthDayListContent content);

    const std::optional<MacPlanOccurrence>& selection() const { return m_selection; }
    std::optional<MacMonthDayRow> selectedRow() const;
    // "Tuesday, March 4", capitalised in the current locale.
    static QString dayTitle(Date day);
    QString heading() const;
    const std::vector<MacWeekRow*>& rowViews() const { return m_rowViews; }
    bool showsNothingPlanned() const;
    QWidget* openDayButton() const { return m_openDay; }
    QScrollArea* scrollArea() const { return m_scroll; }
    MacScrollEdgeFade fade() const { return m_fade; }
    // The paper gradients drawn over the scroll area's viewport.
    QWidget* fadeMask() const { return m_fadeMask; }

    // Keys; each answers whether it took the key.
    bool moveSelection(int step);
    bool selectEdge(bool last);
    bool toggleSelected();
    bool openSelected();
    void deleteSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void refreshSelection();
    void resizeViewport();
    void updateFade();
    void select(const MacPlanOccurrence& occurrence, bool takesFocus);
    std::vector<MacPlanOccurrence> occurrences() const;

    Inputs m_in;
    std::optional<MacPlanOccurrence> m_selection;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_allDay = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_fadeMask = nullptr;
    QWidget* m_openDay = nullptr;
    std::vector<MacWeekRow*> m_rowViews;
    std::map<QString, double> m_rowHeights; // by occurrence id
    MacScrollEdgeFade m_fade;
    bool m_focused = false;
    bool m_askedFocus = false;
};

} // namespace tev
