#include "TevMac/Habits/MacQuitStartOverCard.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacQuitCardRules.h"
#include "TevMac/Habits/MacQuitFigures.h"
#include "TevMac/Habits/MacQuitHabitCards.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/QuitLogic.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

namespace tev {

namespace {
QWidget* cardContent(const char* name)
{
    auto* content = new QWidget;
    content->setObjectName(QLatin1String(name));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    return content;
}

MacTextView* cardTitle(const QString& text)
{
    auto* title = new MacTextView(text);
    title->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    title->setInk(macInk());
    title->setWraps(true);
    macSetAccessible(title, MacAccessibleDescription::of(QAccessible::Heading));
    title->setAccessibleName(text);
    return title;
}
} // namespace

MacQuitStartOverCard::MacQuitStartOverCard(const Habit& habit, const std::optional<MacKeptHabitCardWords>& kept,
                                           Callbacks callbacks, QWidget* parent)
    : MacEditorSheet(580, cardContent("startOverContent"),
                     new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, true), parent),
      m_habit(habit), m_cb(std::move(callbacks))
{
    const Calendar calendar = Calendar::current();
    const Date t = now();
    m_tryStart = MacQuitFigures::tryStart(habit);
    m_flow.happenedEarlier = false;
    m_flow.earlier = t;
    Date moment = t;
    if (kept)
        if (const auto* startOver = std::get_if<MacKeptHabitCardWords::StartOver>(&kept->card)) {
            m_flow.happenedEarlier = startOver->earlier;
            m_flow.earlier = startOver->date;
            moment = startOver->date;
            if (!kept->words.isEmpty()) {
                m_flow.words = kept->words;
                m_flow.carried = startOver->date;
            }
        }
    m_day = calendar.startOfDay(moment);
    m_time = MacQuitCardRules::timeText(moment);
    m_foot = findChild<MacEditorFoot*>();
    auto* column = static_cast<QVBoxLayout*>(findChild<QWidget*>(QStringLiteral("startOverContent"))->layout());

    // The first page: when it happened.
    m_whenPage = new QWidget;
    auto* when = new QVBoxLayout(m_whenPage);
    when->setContentsMargins(0, 0, 0, 0);
    when->setSpacing(20);
    auto* header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(cardTitle(ModelText::localized(QStringLiteral("Start over?"))));
    m_daysLine = new MacTextView(MacQuitFigures::startOverDaysLine(QuitLogic::wholeDaysBetween(m_tryStart, t, calendar)));
    m_daysLine->setFont(TevFontMemo::system(15, TevFontMemo::Weight::medium));
    m_daysLine->setInk(macReadInk());
    m_daysLine->setWraps(true);
    m_daysLine->setAccessibleName(m_daysLine->text());
    header->addWidget(m_daysLine);
    when->addLayout(header);
    m_when = new MacQuitWhenChoice(ModelText::localized(QStringLiteral("Just now")), m_flow.happenedEarlier,
                                   [this](bool earlier) { setEarlier(earlier); });
    when->addWidget(m_when);
    MacQuitMomentRow::Inputs row;
    row.label = ModelText::localized(QStringLiteral("When"));
    row.day = m_day;
    row.time = m_time;
    row.firstDay = calendar.startOfDay(m_tryStart);
    row.now = [this] { return now(); };
    row.onPickDay = [this](Date day) { pickDay(day); };
    row.onCommitTime = [this] { commitTime(); };
    row.onTimeEdited = [this](const QString& text) {
        m_time = text;
        refresh();
    };
    m_moment = new MacQuitMomentRow(std::move(row));
    m_momentHolder = new MacEditorInkCard;
    static_cast<MacEditorInkCard*>(m_momentHolder)->addRow(m_moment);
    when->addWidget(m_momentHolder);
    column->addWidget(m_whenPage);

    // The second page: what will help next time.
    m_wordsPage = new QWidget;
    auto* words = new QVBoxLayout(m_wordsPage);
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(20);
    words->addWidget(cardTitle(QuitHabitText::lessonQuestion()));
    m_pad = new MacEditorNotesPad(QuitHabitText::lessonPlaceholder());
    m_pad->setObjectName(QStringLiteral("startOverWords"));
    m_pad->setPlainText(m_flow.words);
    words->addWidget(m_pad);
    column->addWidget(m_wordsPage);
    connect(m_pad, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_writing)
            setWords(m_pad->toPlainText());
    });

    // Ctrl+Return starts over from the words page while Return stays with the pad; a held key
    // repeats nothing.
    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    m_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    m_shortcut->setAutoRepeat(false);
    connect(m_shortcut, &QShortcut::activated, this, [this] {
        if (showsWordsPage())
            startOver();
    });
    auto* enter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    enter->setContext(Qt::WidgetWithChildrenShortcut);
    enter->setAutoRepeat(false);
    connect(enter, &QShortcut::activated, m_shortcut, &QShortcut::activated);
    showPage();
}

Date MacQuitStartOverCard::now() const
{
    return m_cb.now ? m_cb.now() : Clock::current().now();
}

void MacQuitStartOverCard::beep()
{
    if (m_cb.beep)
        m_cb.beep();
    else
        QApplication::beep();
}

std::optional<Date> MacQuitStartOverCard::earlierMoment() const
{
    return MacQuitCardRules::startOverMoment(m_day, m_time, m_tryStart, now(), Calendar::current());
}

bool MacQuitStartOverCard::momentIsReady() const
{
    return !m_flow.happenedEarlier || earlierMoment().has_value();
}

bool MacQuitStartOverCard::holdsWords() const
{
    return !m_flow.words.trimmed().isEmpty();
}

std::optional<MacKeptHabitCardWords> MacQuitStartOverCard::keptForm() const
{
    MacKeptHabitCardWords kept;
    kept.habitId = m_habit.id;
    const Date date = m_flow.carried ? *m_flow.carried : earlierMoment().value_or(now());
    kept.card = MacKeptHabitCardWords::StartOver {m_flow.happenedEarlier, date};
    kept.words = m_flow.words;
    return kept;
}

void MacQuitStartOverCard::setEarlier(bool earlier)
{
    m_flow.happenedEarlier = earlier;
    m_when->setEarlier(earlier);
    refresh();
}

void MacQuitStartOverCard::setWords(const QString& words)
{
    m_flow.words = words;
    if (m_pad->toPlainText() != words) {
        m_writing = true;
        m_pad->setPlainText(words);
        m_writing = false;
    }
    refresh();
}

void MacQuitStartOverCard::next()
{
    if (m_flow.carried)
        return;
    if (m_flow.happenedEarlier) {
        const std::optional<Date> moment = earlierMoment();
        if (!moment) {
            beep();
            return;
        }
        m_flow.earlier = *moment;
    }
    m_flow.carried = m_flow.happenedEarlier ? m_flow.earlier : now();
    showPage();
}

void MacQuitStartOverCard::back()
{
    m_flow.carried.reset();
    showPage();
}

void MacQuitStartOverCard::startOver()
{
    // One choice per presentation: a second press (a held key, the button and the shortcut)
    // hands out nothing.
    if (m_handedOut)
        return;
    const std::optional<QuitStartOver> choice = m_flow.choice();
    if (!choice) {
        beep();
        return;
    }
    m_handedOut = true;
    if (m_cb.onStartOver)
        m_cb.onStartOver(*choice);
}

void MacQuitStartOverCard::pickDay(Date day)
{
    m_day = Calendar::current().startOfDay(day);
    m_moment->setDay(m_day);
    refresh();
}

void MacQuitStartOverCard::commitTime()
{
    const std::optional<Date> moment = earlierMoment();
    if (!moment) {
        beep();
        return;
    }
    m_day = Calendar::current().startOfDay(*moment);
    m_time = MacQuitCardRules::timeText(*moment);
    m_moment->setDay(m_day);
    m_moment->setTime(m_time);
    refresh();
}

void MacQuitStartOverCard::showPage()
{
    const bool words = showsWordsPage();
    m_whenPage->setVisible(!words);
    m_wordsPage->setVisible(words);
    if (m_cb.trackScreen)
        m_cb.trackScreen(words ? QStringLiteral("habitWriting") : QStringLiteral("startOver"));
    if (words) {
        QPointer<MacQuitStartOverCard> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->showsWordsPage())
                self->m_pad->setFocus(Qt::OtherFocusReason);
        });
    }
    refresh();
}

void MacQuitStartOverCard::refresh()
{
    m_momentHolder->setVisible(m_flow.happenedEarlier);
    QPointer<MacQuitStartOverCard> self(this);
    const MacEditorFoot::Act cancel {ModelText::localized(QStringLiteral("Cancel")), true, [self] {
                                         if (self && self->m_cb.onClose)
                                             self->m_cb.onClose();
                                     }};
    if (showsWordsPage()) {
        m_foot->setActs(MacEditorFoot::Act {ModelText::localized(QStringLiteral("Back")), true,
                                            [self] {
                                                if (self)
                                                    self->back();
                                            }},
                        cancel,
                        MacEditorFoot::Act {QuitHabitText::startOver(), true,
                                            [self] {
                                                if (self)
                                                    self->startOver();
                                            }},
                        false);
    } else {
        m_foot->setActs(std::nullopt, cancel,
                        MacEditorFoot::Act {ModelText::localized(QStringLiteral("Next")), momentIsReady(),
                                            [self] {
                                                if (self)
                                                    self->next();
                                            }},
                        true);
    }
    setHoldsUnsavedWords(holdsWords());
    if (const std::optional<MacKeptHabitCardWords> kept = keptForm())
        setKeptAcrossLock(MacKeptCardWords {*kept});
}

} // namespace tev
