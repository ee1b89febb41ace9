#pragma once

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacEditorDayStripTile.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tev {

// The strip's date rules.
namespace MacEditorDayStripRule {
// What the last tile stands for: the picked day when it lies outside the strip, else "More".
struct End {
    std::optional<Date> day; // none: more
    bool operator==(const End&) const = default;
};
std::vector<Date> days(Date openDay, int count, const Calendar& calendar);
End end(Date picked, const std::vector<Date>& days, const Calendar& calendar);
QString word(int position, Date day);
QString number(Date date, const Calendar& calendar);
} // namespace MacEditorDayStripRule

// The row of the open day and the six days after it, and a last tile that opens a month (or
// shows the picked day when it lies outside the strip). The strip is one focus stop; while it
// holds focus, arrows, Home and End move a cursor over the tiles and Space or Return choose.
// It writes nothing: a chosen day goes to `onPick`, the last tile asks for the month.
class MacEditorDayStrip : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;        // what assistive technology calls the strip ("Due Date")
        Date picked;
        Date openDay;
        Calendar calendar = Calendar::current();
        std::function<void(Date)> onPick;
        // Builds the month popover's content; the popover closes when it is dismissed.
        std::function<QWidget*()> month;
    };

    explicit MacEditorDayStrip(Options options, QWidget* parent = nullptr);

    void setPicked(Date picked);
    void setOpenDay(Date openDay);
    Date picked() const { return m_options.picked; }
    int cursor() const { return m_cursor; }
    std::vector<Date> days() const;
    std::optional<int> pickedIndex() const;
    MacEditorDayStripRule::End end() const;
    QString fullDate(Date day) const;
    const std::vector<MacEditorDayStripTile*>& tiles() const { return m_tiles; }
    MacEditorDayStripTile* lastTile() const { return m_last; }

    // The month popover; the host may close it (a day picked in the month).
    bool showsMonth() const { return m_showsMonth; }
    void setShowsMonth(bool shows);

    // Key handlers: false when ignored (the key goes on to the host).
    bool moveCursor(int step);
    bool choose();

signals:
    void showsMonthChanged(bool shows);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void cursorToPicked();
    void openMonth();

    Options m_options;
    int m_cursor = 0;
    bool m_showsMonth = false;
    std::vector<MacEditorDayStripTile*> m_tiles;
    MacEditorDayStripTile* m_last;
    QPointer<QWidget> m_popover;
};

} // namespace tev
