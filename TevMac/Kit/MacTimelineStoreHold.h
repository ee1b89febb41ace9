#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

namespace tev {

// Holds the calendar timeline store while a page is on screen: keeps its to-do list current
// and tells it the span of days the page shows or may slide to. The calendar area wires the
// store's calls; the page tells the hold its span and the to-do revision.
class MacTimelineStoreHold : public QObject {
    Q_OBJECT
public:
    struct Store {
        std::function<void()> hold = [] {};
        std::function<void()> release = [] {};
        // The coordinator's current to-dos at this revision.
        std::function<void(int revision)> setLatestTodos = [](int) {};
        std::function<void(QDate first, QDate last, QDate anchor)> moveNeedle = [](QDate, QDate, QDate) {};
    };

    MacTimelineStoreHold(QWidget* page, Store store, std::pair<QDate, QDate> days, QDate anchor, int todosRevision);
    ~MacTimelineStoreHold() override;

    void setDays(std::pair<QDate, QDate> days);
    // A change of the anchor alone does not reach the store.
    void setAnchor(QDate anchor) { m_anchor = anchor; }
    void setTodosRevision(int revision);
    bool isHolding() const { return m_holding; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appear();
    void disappear();
    Store m_store;
    std::pair<QDate, QDate> m_days;
    QDate m_anchor;
    int m_revision;
    bool m_holding = false;
};

} // namespace tev
