#pragma once

#include "Platform/Foundation/Calendar.h"
#include "TevMac/Day/MacDayMonthBlock.h"
#include "TevMac/Day/MacDayMonthsGeometry.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QGraphicsOpacityEffect;
class QScrollArea;
class QTimer;
class QVariantAnimation;

namespace tev {

// The months column's view: weekday letters over a scroll area of month blocks without bars.
// Only months within two of those in view are built; it reports the months in view (with a
// margin) for their dots, follows the page's day, offers the way home and runs a keyboard
// cursor over the days.
class MacDayMonths final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::vector<Date>&)> onMarkedMonths;
        std::function<bool(const QString&, Date)> onDropRow;
        std::function<bool(Date)> dropLights;
        std::function<void(Date)> onPickDay;
        std::function<void()> onLeave;
    };
    struct Range {
        int lower = 0;
        int upper = 0;
        bool operator==(const Range&) const = default;
    };

    MacDayMonths(Date day, Date openDay, MacDayMonthRange months, std::optional<double> room, Actions actions,
                 QWidget* parent = nullptr);
    ~MacDayMonths() override;

    static double cardHeight(std::optional<double> room);
    double viewportHeight() const { return cardHeight(m_room) - 33; }
    double clearHeight() const { return viewportHeight() - 24; }

    const MacDayMonthsGeometry& geometry() const;
    void setDay(Date day);
    // A new range of months; the same month stays at the top.
    void setMonths(MacDayMonthRange months);
    void setOpenDay(Date openDay);
    void setDottedDays(std::set<Date> days);
    void setDrawnCursor(std::optional<Date> day);
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    // Whether assistive keyboard navigation is on: focus by click then shows a cursor too.
    void setFullKeyboardAccess(bool on) { m_fullKeyboardAccess = on; }

    Date day() const { return m_day; }
    const std::set<Date>& dottedDays() const { return m_dotted; }
    Range shown() const { return m_shown; }
    std::optional<int> wayHome() const { return m_wayHome; }
    const std::set<int>& liveMonths() const { return m_live; }
    double scrollOffset() const;
    std::optional<double> flight() const { return m_flight; }
    bool owesOffset() const { return m_owed.has_value(); }
    int placeTries() const { return m_placeTries; }
    // Height of the top and bottom fades of the scrolling months.
    static constexpr double fadeLength = 12;
    std::optional<Date> cursor() const { return m_cursor; }
    std::optional<Date> shownCursor() const;
    Date defaultCursor() const;
    MacDayMonthBlock* blockFor(int month) const;
    const MacDayMonthDoors& doors() const { return *m_doors; }

    void pickDay(Date day);
    void goToToday();
    void moveCursor(Date day);
    // Settles after scrolling stops (the idle timer), also callable by tests.
    void settle();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double currentOffset() const;
    int firstWeekday() const;
    void scrollMoved(int value);
    void updateShown(double y);
    void reportMarkedMonths(int lower, int upper);
    void updateWayHome();
    void growLiveMonths();
    void jump(double y);
    void glide(double y);
    void rekey();
    void reveal(Date day, bool minimally);
    bool rowFullyInView(Date day, double y) const;
    void moveCursorBy(int days);
    void moveCursorToMonthEdge(bool end);
    void refreshBlocks();
    void refreshDoors();
    void setScrollValue(double y);
    void scrollReported();
    void confirmOrRetry();
    void settleDebt();
    void retryPlacement();
    void updateFades();

    Date m_day;
    Date m_openDay;
    MacDayMonthRange m_months;
    std::optional<double> m_room;
    Actions m_actions;
    Calendar m_calendar;
    std::set<Date> m_dotted;
    std::optional<Date> m_drawnCursor;
    bool m_reduceMotion = false;
    bool m_fullKeyboardAccess = false;

    Range m_shown;
    std::optional<int> m_wayHome;
    std::set<int> m_live;
    bool m_isMoving = false;
    bool m_settingScroll = false;
    std::optional<Date> m_cursor;
    std::optional<Date> m_pickedInMonths;
    std::optional<double> m_flight;
    std::optional<double> m_owed; // placed before the scroll area could take it
    int m_placeTries = 0;
    bool m_placing = false;
    double m_glideFrom = 0;
    double m_glideTo = 0;
    MacDayMonthsGeometry::Key m_key;
    std::shared_ptr<MacDayMonthDoors> m_doors;
    std::map<int, MacDayMonthBlock*> m_blocks;

    MacDayMonthLetters* m_letters;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QTimer* m_idle;
    QTimer* m_grow;
    QVariantAnimation* m_glide;
    QGraphicsOpacityEffect* m_fades;
};

} // namespace tev
