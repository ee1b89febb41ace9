#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Date.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QEvent;

namespace tev {

// Where focus settles after a popover or menu of a card closed (a "trip").
namespace MacKeyboardReturnRule {
struct Settle {
    enum class Kind { back, leave, caretAtEnd };
    Kind kind = Kind::leave;
    std::optional<int> field; // for `back`: where focus goes (none: no field)

    static Settle back(std::optional<int> field) { return { Kind::back, field }; }
    static Settle leave() { return { Kind::leave, std::nullopt }; }
    static Settle caretAtEnd() { return { Kind::caretAtEnd, std::nullopt }; }
    bool operator==(const Settle& other) const
    {
        return kind == other.kind && (kind != Kind::back || field == other.field);
    }
};

// `focused`: the field that now has focus; `before`: where focus was when the trip began.
Settle settle(int focused, std::optional<int> before, int name, bool movedByPerson, double since);
} // namespace MacKeyboardReturnRule

// Repairs keyboard focus after a card's popover or menu closes: focus that lands on the name
// field within one second, without the person's own key or click into it, goes back where it
// was; when it was on the name field already, a select-all there becomes a caret at the end.
// The card's fields are registered by their focus key.
class MacKeyboardReturns : public QObject {
    Q_OBJECT
public:
    struct Trip {
        std::optional<int> before;
        std::optional<Date> ended;
    };

    // `card`: the card's root widget; `name`: the name field's key.
    MacKeyboardReturns(QWidget* card, int name, bool opensOnWords, const Clock& clock = Clock::current());
    ~MacKeyboardReturns() override;

    void addField(int key, QWidget* field);
    // The card tells whether any of its popovers is up.
    void setPopoverIsUp(bool up);
    const std::optional<Trip>& trip() const { return m_trip; }
    std::optional<int> focusedField() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginTrip();
    void endTrip();
    std::optional<std::pair<std::optional<int>, double>> recentTrip();
    bool movedByPerson();
    void focusChanged(QWidget* now);
    void apply(const MacKeyboardReturnRule::Settle& settle);
    void selectionChanged(int key);
    bool selectsAll(int key) const;

    QPointer<QWidget> m_card;
    int m_name;
    bool m_opensOnWords;
    const Clock& m_clock;
    QHash<int, QPointer<QWidget>> m_fields;
    bool m_popoverIsUp = false;
    bool m_shown = false;
    std::optional<Trip> m_trip;
    // The input event being handled: its kind, window and position in the window.
    struct Input {
        int type = 0;
        QPointer<QWidget> window;
        QPoint position;
    };
    std::optional<Input> m_input;
    bool m_focusByPerson = false; // the last focus change was the person's own
};

} // namespace tev
