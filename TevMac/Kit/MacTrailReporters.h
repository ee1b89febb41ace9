#pragma once

#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Kit/PlannerTrail.h"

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
    explicit MacPlannerTabObserver(PlannerTrail& trail) : m_trail(trail) {}

    static std::optional<AnalyticsTab> shownTab(const Facts& facts);
    // Recomputes from the current facts (call on every change); reports changes.
    void update(const Facts& facts);
    // The shell went away.
    void disappear();

private:
    void report(std::optional<AnalyticsTab> tab);
    PlannerTrail& m_trail;
    bool m_first = true;
    std::optional<AnalyticsTab> m_tab;
};

// Tells the trail what a tab's page shows while the page is on screen.
class TabFactsReporter : public QObject {
    Q_OBJECT
public:
    TabFactsReporter(QWidget* page, PlannerTrail& trail, AnalyticsTab tab, bool speaks = true);
    ~TabFactsReporter() override;

    void setFacts(const std::optional<TabFacts>& facts);
    void setSpeaks(bool speaks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void speak();
    void release();
    PlannerTrail& m_trail;
    AnalyticsTab m_tab;
    bool m_speaks;
    std::optional<TabFacts> m_facts;
    Uuid m_token = Uuid::create();
    bool m_shown = false;
};

// Reports a screen visit once per opening and keeps the screen trail right, also for screens
// in sheets that are dismissed from outside. The sheet is found up the parent chain.
class MacAnalyticsScreenReporter : public QObject {
    Q_OBJECT
public:
    // The property a sheet presenter sets (a QUuid) on the sheet's widget.
    static constexpr const char* sheetIdProperty = macSheetIdProperty;

    MacAnalyticsScreenReporter(QWidget* view, PlannerTrail& trail, QString screen, bool opened = true,
        std::optional<QString> kind = std::nullopt);
    ~MacAnalyticsScreenReporter() override;

    void set(QString screen, bool opened, std::optional<QString> kind);
    const Uuid& token() const { return m_token; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QUuid> sheet() const;
    void report();
    void close();
    QPointer<QWidget> m_view;
    PlannerTrail& m_trail;
    QString m_screen;
    bool m_opened;
    std::optional<QString> m_kind;
    Uuid m_token = Uuid::create();
    bool m_isUp = false;
    bool m_reported = false;
};

} // namespace tev
