#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Goals/MacGoalSubjectRule.h"
#include "TevMac/Goals/MacGoalsCards.h"
#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Models/Goal.h"
#include "TevMac/Models/MacGoalNotice.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tev {

class MacEmptyState;
class MacGoalCelebrationNotice;
class MacLazyRows;
class MacPageListColumn;
class MacTipCard;

// The empty state a column shows: its glyph, title and optional line.
struct MacGoalsEmptyLook {
    QString glyph;
    QString title;
    std::optional<QString> line;
    bool operator==(const MacGoalsEmptyLook&) const = default;
};

// The widget of one Goals column: the road of upcoming items over a scrolling list of cards
// (or, in History, of rows), the tip card and the empty state at the list's head, and the
// completion notice laid over the list's foot. Only the cards in reach of the view exist as
// widgets. It changes nothing itself: every click, key and menu goes to its callbacks.
class MacGoalsColumnView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        GoalKind kind = GoalKind::goal;
        bool inHistory = false;
        std::vector<Goal> rows;
        MacGoalSelection selection;
        Date today;
        bool keyFocused = false;
        std::optional<Uuid> lifted;
        QHash<Uuid, int> pops;
        // The road over the list; none in History or with nothing ahead.
        std::optional<MacGoalsRoadNavigator::Inputs> road;
        // The tip card's words while it shows.
        std::optional<QString> tipLine;
        // Shown when there are no rows.
        std::optional<MacGoalsEmptyLook> empty;
        QString listName;
        // History rows' command title ("Complete", "Complete…", "Uncomplete").
        std::function<QString(const Goal&)> completeTitle;
    };
    struct Callbacks {
        std::function<bool(const QKeyEvent&)> onKey;
        std::function<void(const Uuid&, MacRowClick)> onSelect;
        std::function<void(const Uuid&)> onRightClick;
        std::function<void(const Uuid&)> onOpen;
        std::function<void(const Uuid&)> onOpenEditor;
        std::function<void(const Uuid&)> onToggle;
        std::function<void(const Uuid&, Date)> onRedate;
        std::function<void(const Uuid&, Date)> onCompleteOn;
        // The row's menu (also its accessibility actions).
        std::function<void(const Uuid&, QMenu*)> fillMenu;
        std::function<void()> onDismissTip;
        std::function<void()> onUndoNotice;
        std::function<void(bool)> onNoticeHover;
        // The road's finger lifted a card (none: let go), chose a stop, ended a scrub.
        std::function<void(std::optional<Uuid>)> onLifted;
        std::function<void(const Uuid&)> onChoose;
        std::function<void(int moved, const QString& page)> onScrubbed;
    };

    explicit MacGoalsColumnView(Callbacks callbacks, QWidget* parent = nullptr);
    ~MacGoalsColumnView() override;

    void setContent(Content content);
    const Content& content() const { return m_in; }
    // The completion notice over the list's foot (none: gone); it sits 24 points above the foot
    // while a notice band shows there, else 20.
    void setNotice(const std::optional<MacGoalNotice>& notice, bool footBandShows);
    // Offers the one-shot requests to the rows: the row whose goal has the id scrolls into view,
    // clears the request and opens its popover.
    void offerRequests(std::optional<Uuid>& dateRequest, std::optional<Uuid>& whenRequest);
    // Scrolls the row of `id` into view by the least movement.
    void followRow(const Uuid& id);
    // Scrolls so that the row of `id` stands in the middle of the list.
    void centreRow(const Uuid& id);

    // Runs a row menu; by default QMenu::exec. Tests replace it.
    std::function<void(QMenu*, QPoint)> showMenu;

    // ---- Reading
    QScrollArea* scrollArea() const { return m_scroll; }
    MacLazyRows* rows() const { return m_rows; }
    MacGoalsRoadNavigator* road() const { return m_road; }
    MacTipCard* tipCard() const { return m_tip; }
    MacEmptyState* emptyState() const { return m_empty; }
    MacGoalCelebrationNotice* notice() const { return m_notice; }
    MacPageListColumn* listColumn() const { return m_listColumn; }
    // The widget showing the goal's row, when it is in reach.
    QWidget* rowWidget(const Uuid& id) const;
    // The bottom margin the list keeps for the notice: its height + 24 (20 without a foot
    // band) + 12; 0 without a notice.
    int noticeBandHeight() const;
    MacRowFrameStore& rowFrames() { return m_rowFrames; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeRows();
    QWidget* makeRow(QWidget* parent);
    void bindRow(QWidget* row, int index);
    int measureRow(int index, int width);
    void showRowMenu(QWidget* row, QPoint at);
    void placeNotice();
    void updateMargins();
    std::optional<Uuid> rowId(const QWidget* row) const;

    Callbacks m_cb;
    Content m_in;
    bool m_rowsAreHistory = false;
    bool m_footBandShows = false;
    QVBoxLayout* m_layout;
    QWidget* m_roadHolder;
    MacGoalsRoadNavigator* m_road = nullptr;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    MacPageListColumn* m_listColumn;
    QWidget* m_tipHolder = nullptr;
    MacTipCard* m_tip = nullptr;
    QString m_tipText;
    MacEmptyState* m_empty = nullptr;
    std::optional<MacGoalsEmptyLook> m_emptyLook;
    MacLazyRows* m_rows = nullptr;
    MacGoalCelebrationNotice* m_notice = nullptr;
    std::unique_ptr<QWidget> m_measureCard;
    std::unique_ptr<QWidget> m_measureRow;
    MacRowFrameStore m_rowFrames;
    std::unique_ptr<MacRightClickSelector> m_rightClicks;
};

} // namespace tev
