#pragma once

#include "Platform/Calendar/CalendarStore.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tev {

class EventKitManager;
class UserDefaults;

// One calendar as the calendar settings show it.
struct MacCalendarChoice {
    QString id;
    QString title;
    QColor color;        // invalid when the calendar names none (drawn in the theme's meta ink)
    QString sourceId;    // the account's id; empty when no account holds it
    QString sourceTitle; // the account's title; empty when no account holds it
    bool takesNewEvents = false;

    static MacCalendarChoice of(const CalendarInfo& calendar);
    bool operator==(const MacCalendarChoice&) const = default;
};

// How the settings group calendars by account and order groups and calendars: by title in
// the locale's standard order (runs of digits by value), the id breaking ties.
struct MacCalendarChoiceRule {
    struct Group {
        QString id;    // the shared account id
        QString title; // the account title of its first calendar as given
        std::vector<MacCalendarChoice> calendars; // in display order

        bool operator==(const Group&) const = default;
    };

    static std::vector<Group> groups(const std::vector<MacCalendarChoice>& calendars);
    static bool comesBefore(const MacCalendarChoice& first, const MacCalendarChoice& second);
    static bool comesBefore(const Group& first, const Group& second);
};

// The calendars of the calendar settings: every event calendar (in the door's order, by title
// in code-point order; none without full access), the ones the person hid, and the one marked
// as taking new events ("home"). Signals fire only on change, except that `setVisible` always
// tells `hiddenChanged`. It watches nothing by itself: its page calls `reload` and
// `refreshHome`. Main thread only.
class MacCalendarList final : public QObject {
    Q_OBJECT
public:
    // Reads the calendars when first asked for them (the launch does not wait for the folder).
    MacCalendarList(EventKitManager& door, UserDefaults& defaults, QObject* parent = nullptr);
    ~MacCalendarList() override;

    // The composition root's instance, set once.
    static MacCalendarList* shared();
    static void setShared(MacCalendarList* list);

    const std::vector<MacCalendarChoice>& calendars() const { return readOnce().m_calendars; }
    const QSet<QString>& hidden() const { return readOnce().m_hidden; }
    const std::optional<QString>& home() const { return readOnce().m_home; }
    // The page marks the default it just set; nothing is written.
    void setHome(const std::optional<QString>& home);
    // The calendars that may take new events, in the order of `calendars`.
    std::vector<MacCalendarChoice> writable() const;
    // `calendars` grouped by account, in display order.
    std::vector<MacCalendarChoiceRule::Group> groups() const { return MacCalendarChoiceRule::groups(calendars()); }

    // Reads the calendars, the hidden ones and the home again.
    void reload();
    // Works the home out again from the calendars already read.
    void refreshHome();
    // Shows or hides one calendar everywhere (through the door), then marks it here.
    void setVisible(bool visible, const QString& id);

signals:
    void calendarsChanged();
    void hiddenChanged();
    void homeChanged();

private:
    std::optional<QString> homeAmong(const std::vector<MacCalendarChoice>& calendars) const;
    // The first read is quiet: nobody saw the list before it.
    const MacCalendarList& readOnce() const;
    void read(bool tell);

    EventKitManager& m_door;
    UserDefaults& m_defaults;
    std::vector<MacCalendarChoice> m_calendars;
    QSet<QString> m_hidden;
    std::optional<QString> m_home;
    bool m_read = false;
};

} // namespace tev
