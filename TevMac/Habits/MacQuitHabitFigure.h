#pragma once

#include "Platform/Foundation/Date.h"
#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Models/Habit.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacFilledRecord;
class MacQuitStandingCard;
class MacTextView;

// The large figure of a quit habit's page: the standing card (ring of the coming day, days
// kept, the line under it) worked out from the habit, the moment the count stands at and now.
// With `onEditSince` the whole card is a button ("Edit Habit") that takes no keyboard focus.
class MacQuitHabitFigure : public QWidget {
    Q_OBJECT
public:
    MacQuitHabitFigure(const Habit& habit, Date moment, Date now, std::function<void()> onEditSince,
                       QWidget* parent = nullptr);
    void setInputs(const Habit& habit, Date moment, Date now);
    MacQuitStandingCard* card() const { return m_card; }
    bool isEditable() const { return bool(m_onEditSince); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onEditSince;
    MacQuitStandingCard* m_card;
};

// One try in the page's list of tries: its caption on the record's strip, a bar of its length
// beside the longest try (ink for the current try, a wash for ended ones) and its words. One
// accessible element: the caption, a line feed and the words; its actions come from the page.
class MacQuitTryRecord : public QWidget, public MacPlanAccessibleHost {
    Q_OBJECT
public:
    struct Inputs {
        QString caption;
        double share = 0;
        bool isNow = false;
        std::optional<QString> lesson;
    };
    explicit MacQuitTryRecord(Inputs inputs, QWidget* parent = nullptr);
    const Inputs& inputs() const { return m_in; }
    MacTextView* lessonView() const { return m_lesson; }

    // The record's menu and accessibility actions (none: no menu) and a double click.
    struct Acts {
        std::optional<QString> write;    // "Edit" or "Write What Will Help"
        std::function<void()> onWrite;
        bool copies = false;             // "Copy" (the try has words)
    };
    void setActs(Acts acts);
    // The items of the record's menu, in order.
    QStringList menuItems() const;
    void runMenuItem(const QString& item);

    QString planAccessibleValue() const override { return {}; }
    QStringList planActionNames() const override;
    void planDoAction(const QString& name) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Bar;
    Inputs m_in;
    Acts m_acts;
    MacTextView* m_lesson = nullptr;
};

// Puts words on the clipboard as plain text, clearing it first.
void macCopyWords(const QString& words);

} // namespace tev
