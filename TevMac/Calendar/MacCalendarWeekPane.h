#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Calendar/MacCalendarWeekModel.h"
#include "TevMac/Day/MacPlanActions.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QGridLayout;
class QScrollArea;

namespace tev {

class MacPageHeader;

// The Week page of the Calendar: the head with the week's name, its range and the paging
// controls, and one card per day of the loaded week with its all-day events and its numbered
// rows. A click selects a row, Space completes the selected one, the arrows walk the rows.
// Everything it knows comes from its model; every change goes through the model's actions.
class MacCalendarWeekPane final : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        MacPlanActions::Dependencies actions;
        MacCalendarWeekModel::Dependencies model;
        // The open day (the late-checkout hour considered); default: the store's rule.
        std::function<Date()> openDay;
    };

    explicit MacCalendarWeekPane(Dependencies deps, QWidget* parent = nullptr);
    ~MacCalendarWeekPane() override;

    MacPlanActions& actions() const { return *m_actions; }
    MacCalendarWeekModel& model() const { return *m_model; }

    // Shows the week holding `day` (realigned to the week's first day).
    void showWeekOf(Date day);
    void showNextWeek(int direction);
    // Cards per row for a pane `width` points wide: seven when they fit, else four.
    static int cardsPerRow(int width);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildHeader();
    void rebuildCards();
    void selectAndFocus(const MacPlanOccurrence& occurrence);
    void toggleSelected();
    void walk(int step);

    Dependencies m_deps;
    MacPlanActions* m_actions = nullptr;
    MacCalendarWeekModel* m_model = nullptr;
    MacPageHeader* m_header = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    int m_perRow = 7;
};

} // namespace tev
