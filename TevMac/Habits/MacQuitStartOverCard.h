#pragma once

#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Models/Habit.h"
#include "TevMac/Models/QuitHabitEdit.h"

#include <functional>
#include <optional>

class QShortcut;

namespace tev {

class MacEditorFoot;
class MacEditorNotesPad;
class MacQuitMomentRow;
class MacQuitWhenChoice;
class MacTextView;

// The "Start over?" card after a slip, in two pages: when it happened ("Just now", or
// "Earlier" with a day and a typed time bounded by the current try and now), then "What will
// help next time?". It hands out one choice per presentation and writes nothing.
class MacQuitStartOverCard : public MacEditorSheet {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QuitStartOver&)> onStartOver;
        std::function<void()> onClose;
        std::function<void()> beep;
        std::function<Date()> now;
        // A page shown: "startOver" (when) or "habitWriting" (words).
        std::function<void(const QString& screen)> trackScreen;
    };

    MacQuitStartOverCard(const Habit& habit, const std::optional<MacKeptHabitCardWords>& kept, Callbacks callbacks,
                         QWidget* parent = nullptr);

    const QuitStartOverFlow& flow() const { return m_flow; }
    Date day() const { return m_day; }
    QString time() const { return m_time; }
    Date tryStart() const { return m_tryStart; }
    std::optional<Date> earlierMoment() const;
    bool momentIsReady() const;
    bool showsWordsPage() const { return m_flow.carried.has_value(); }
    bool holdsWords() const;
    std::optional<MacKeptHabitCardWords> keptForm() const;

    void next();
    void back();
    void startOver();
    void pickDay(Date day);
    void commitTime();
    void setEarlier(bool earlier);
    void setWords(const QString& words);

    MacQuitWhenChoice* whenChoice() const { return m_when; }
    MacQuitMomentRow* momentRow() const { return m_moment; }
    MacEditorNotesPad* wordsPad() const { return m_pad; }
    MacEditorFoot* foot() const { return m_foot; }
    MacTextView* daysLine() const { return m_daysLine; }
    QShortcut* startOverShortcut() const { return m_shortcut; }

private:
    Date now() const;
    void beep();
    void showPage();
    void refresh();

    Habit m_habit;
    Callbacks m_cb;
    QuitStartOverFlow m_flow;
    Date m_tryStart;
    Date m_day;
    QString m_time;
    bool m_handedOut = false;
    bool m_writing = false;
    QWidget* m_whenPage;
    QWidget* m_wordsPage;
    MacTextView* m_daysLine;
    MacQuitWhenChoice* m_when;
    QWidget* m_momentHolder;
    MacQuitMomentRow* m_moment;
    MacEditorNotesPad* m_pad;
    MacEditorFoot* m_foot;
    QShortcut* m_shortcut;
};

} // namespace tev
