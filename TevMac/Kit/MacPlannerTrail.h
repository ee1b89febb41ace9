#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tev {

enum class MacAnalyticsTab { calendar, habits, goals, notes, journal };
QString macAnalyticsTabName(MacAnalyticsTab tab);
// The tab of a place's raw value; none on Settings and for unknown places.
std::optional<MacAnalyticsTab> macAnalyticsTabOfPlace(const QString& place);

// What a tab shows, for the trail.
struct MacTabFacts {
    QString view;
    bool isEmpty = false;
    std::optional<QString> emptyState;
    std::optional<QString> tip;
    std::optional<QString> card;
    bool showsOldHabitsCard = false;
    bool operator==(const MacTabFacts&) const = default;
};

// What the planner has on screen, told to analytics once per change: the visible tab and its
// facts ("tab_viewed", "empty_state_viewed", "tip_shown", "old_habits_card"), and the trail of
// open screens ("screen_viewed"). Owned by the composition root; the app wires `send` to its
// analytics and `firstArrival` to its once-per-planner arrival report.
class MacPlannerTrail {
public:
    std::function<void(const QString& event, const QVariantMap& properties)> send = [](const QString&, const QVariantMap&) {};
    std::function<void()> firstArrival = [] {};

    std::optional<MacAnalyticsTab> visibleTab;
    std::optional<std::pair<MacAnalyticsTab, QString>> reportedView;
    std::optional<QString> reportedEmptyState;

    void setFacts(const std::optional<MacTabFacts>& facts, MacAnalyticsTab tab);
    std::optional<MacTabFacts> facts(MacAnalyticsTab tab) const;
    void tabShown();

    // The screen trail: one entry per token, newest last.
    void screenOpened(const QString& name, const QUuid& token);
    void screenClosed(const QUuid& token);
    void trackScreenViewed(const QString& name, const std::optional<QString>& kind);
    const std::vector<std::pair<QUuid, QString>>& screens() const { return m_screens; }

    // Screens recorded inside each sheet, closed with it.
    std::map<QUuid, std::set<QUuid>> sheetScreens;
    void closeScreens(const QUuid& sheet);

    // Which reporter last spoke for each tab.
    std::map<MacAnalyticsTab, QUuid> owners;

private:
    std::map<MacAnalyticsTab, MacTabFacts> m_facts;
    std::set<QString> m_shownTips;
    bool m_arrived = false;
    std::vector<std::pair<QUuid, QString>> m_screens;
};

// Works out which sidebar tab is really on screen and tells the trail when that changes.
class MacPlannerTabObserver {
public:
    struct Facts {
        QString place;
        bool sectionLocked = false; // the candidate tab's section is locked
        bool loadingPostAuthContent = false;
        bool shellIsUp = true;
        bool appLocked = false;
    };
    explicit MacPlannerTabObserver(MacPlannerTrail& trail) : m_trail(trail) {}

    static std::optional<MacAnalyticsTab> shownTab(const Facts& facts);
    // Recomputes from the current facts (call on every change); reports changes.
    void update(const Facts& facts);
    // The shell went away.
    void disappear();

private:
    void report(std::optional<MacAnalyticsTab> tab);
    MacPlannerTrail& m_trail;
    bool m_first = true;
    std::optional<MacAnalyticsTab> m_tab;
};

// Tells the trail what a tab's page shows while the page is on screen.
class MacTabFactsReporter : public QObject {
    Q_OBJECT
public:
    MacTabFactsReporter(QWidget* page, MacPlannerTrail& trail, MacAnalyticsTab tab, bool speaks = true);
    ~MacTabFactsReporter() override;

    void setFacts(const std::optional<MacTabFacts>& facts);
    void setSpeaks(bool speaks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void speak();
    void release();
    MacPlannerTrail& m_trail;
    MacAnalyticsTab m_tab;
    bool m_speaks;
    std::optional<MacTabFacts> m_facts;
    QUuid m_token = QUuid::createUuid();
    bool m_shown = false;
};

// Reports a screen visit once per opening and keeps the screen trail right, also for screens
// in sheets that are dismissed from outside. The sheet is found up the parent chain.
class MacAnalyticsScreenReporter : public QObject {
    Q_OBJECT
public:
    // The property a sheet presenter sets (a QUuid) on the sheet's widget.
    static constexpr const char* sheetIdProperty = "macQuitSheetID";

    MacAnalyticsScreenReporter(QWidget* view, MacPlannerTrail& trail, QString screen, bool opened = true,
        std::optional<QString> kind = std::nullopt);
    ~MacAnalyticsScreenReporter() override;

    void set(QString screen, bool opened, std::optional<QString> kind);
    const QUuid& token() const { return m_token; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QUuid> sheet() const;
    void report();
    void close();
    QPointer<QWidget> m_view;
    MacPlannerTrail& m_trail;
    QString m_screen;
    bool m_opened;
    std::optional<QString> m_kind;
    QUuid m_token = QUuid::createUuid();
    bool m_isUp = false;
    bool m_reported = false;
};

} // namespace tev
