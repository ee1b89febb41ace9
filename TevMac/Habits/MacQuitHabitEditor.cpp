#include "TevMac/Habits/MacQuitHabitEditor.h"

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Habits/MacQuitHabitCards.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QTimer>

namespace tev {

namespace {
QWidget* editorContent()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("quitEditorContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    return content;
}
} // namespace

MacQuitHabitEditor::MacQuitHabitEditor(std::optional<Habit> habit, MacQuitEditFocus focus,
                                       std::optional<MacKeptHabitWords> kept, bool returnsToCard, Callbacks callbacks,
                                       QWidget* parent)
    : MacEditorSheet(580, editorContent(), new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, true), parent),
      m_focus(focus), m_cb(std::move(callbacks))
{
    const Calendar calendar = Calendar::current();
    m_state = MacQuitCardRules::Editor::opening(habit, kept, returnsToCard, now(), calendar);
    m_foot = findChild<MacEditorFoot*>();
    auto* column = static_cast<QVBoxLayout*>(findChild<QWidget*>(QStringLiteral("quitEditorContent"))->layout());

    m_name = new MacEditorTitleField(ModelText::localized(QStringLiteral("What are you quitting?")), std::nullopt, {},
                                     [this] { commit(); });
    m_name->setObjectName(QStringLiteral("quitEditorName"));
    m_name->setText(m_state.name);
    column->addWidget(m_name);
    m_why = new MacEditorNotesPad(ModelText::localized(QStringLiteral("Why are you quitting? (optional)")));
    m_why->setObjectName(QStringLiteral("quitEditorWhy"));
    m_why->setPlainText(m_state.why);
    column->addWidget(m_why);

    auto* since = new QWidget;
    auto* sinceColumn = new QVBoxLayout(since);
    sinceColumn->setContentsMargins(0, 0, 0, 0);
    sinceColumn->setSpacing(12);
    auto* heading = new MacTextView(ModelText::localized(QStringLiteral("Since")));
    heading->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::semibold));
    heading->setInk(macMetaInk());
    macSetAccessible(heading, MacAccessibleDescription::of(QAccessible::Heading));
    heading->setAccessibleName(heading->text());
    sinceColumn->addWidget(heading);
    m_when = new MacQuitWhenChoice(ModelText::localized(QStringLiteral("Now")), m_state.isEarlier,
                                   [this](bool earlier) { setEarlier(earlier); });
    sinceColumn->addWidget(m_when);
    m_momentCard = new MacEditorInkCard;
    MacQuitMomentRow::Inputs row;
    row.label = ModelText::localized(QStringLiteral("Since"));
    row.day = m_state.sinceDay;
    row.time = m_state.sinceTime;
    row.firstDay = m_state.floor;
    row.now = [this] { return now(); };
    row.onPickDay = [this](Date day) { pickDay(day); };
    row.onCommitTime = [this] { commitTime(); };
    row.onTimeEdited = [this](const QString& text) {
        m_state.sinceTime = text;
        m_state.sinceTouched = true;
        refresh();
    };
    m_moment = new MacQuitMomentRow(std::move(row));
    m_momentCard->addRow(m_moment);
    sinceColumn->addWidget(m_momentCard);
    column->addWidget(since);

    connect(m_name, &QPlainTextEdit::textChanged, this, [this] {
        if (m_writing)
            return;
        m_state.name = m_name->text();
        refresh();
    });
    connect(m_why, &QPlainTextEdit::textChanged, this, [this] {
        if (m_writing)
            return;
        m_state.why = m_why->toPlainText();
        refresh();
    });
    refresh();
}

Date MacQuitHabitEditor::now() const
{
    return m_cb.now ? m_cb.now() : Clock::current().now();
}

MacQuitCardRules::Editor::Foot MacQuitHabitEditor::footState() const
{
    return m_state.foot(bool(m_cb.onArchive), now(), Calendar::current());
}

void MacQuitHabitEditor::setEarlier(bool earlier)
{
    m_state.isEarlier = earlier;
    if (earlier && !m_state.isStored)
        m_state.sinceTouched = true;
    m_when->setEarlier(earlier);
    refresh();
}

void MacQuitHabitEditor::pickDay(Date day)
{
    m_state.sinceDay = Calendar::current().startOfDay(day);
    m_state.sinceTouched = true;
    m_moment->setDay(m_state.sinceDay);
    refresh();
}

void MacQuitHabitEditor::commitTime()
{
    const Calendar calendar = Calendar::current();
    const std::optional<Date> moment = m_state.committedTime(now(), calendar);
    if (!moment) {
        if (m_cb.beep)
            m_cb.beep();
        else
            QApplication::beep();
        return;
    }
    m_state.sinceDay = calendar.startOfDay(*moment);
    m_state.sinceTime = MacQuitCardRules::timeText(*moment);
    m_moment->setDay(m_state.sinceDay);
    m_moment->setTime(m_state.sinceTime);
    refresh();
}

void MacQuitHabitEditor::commit()
{
    const Calendar calendar = Calendar::current();
    const Date at = now();
    switch (m_state.commit(at, calendar)) {
    case MacQuitCardRules::Editor::Commit::beep:
        if (m_cb.beep)
            m_cb.beep();
        else
            QApplication::beep();
        return;
    case MacQuitCardRules::Editor::Commit::start:
        if (m_cb.onStart)
            m_cb.onStart(*m_state.draft(at, calendar));
        return;
    case MacQuitCardRules::Editor::Commit::save:
        if (m_cb.onSave)
            m_cb.onSave(*m_state.edit(at, calendar));
        return;
    case MacQuitCardRules::Editor::Commit::close:
        if (m_cb.onClose)
            m_cb.onClose();
        return;
    }
}

void MacQuitHabitEditor::refresh()
{
    const Calendar calendar = Calendar::current();
    const Date at = now();
    m_momentCard->setVisible(m_state.isEarlier);
    const MacQuitCardRules::Editor::Foot f = m_state.foot(bool(m_cb.onArchive), at, calendar);
    QPointer<MacQuitHabitEditor> self(this);
    std::optional<MacEditorFoot::Act> leading;
    if (f.leading)
        leading = MacEditorFoot::Act {*f.leading, true, [self] {
                                          if (self && self->m_cb.onArchive)
                                              self->m_cb.onArchive();
                                      }};
    const MacEditorFoot::Act cancel {f.cancel, true, [self] {
                                         if (self && self->m_cb.onClose)
                                             self->m_cb.onClose();
                                     }};
    std::optional<MacEditorFoot::Act> confirm;
    if (f.confirm)
        confirm = MacEditorFoot::Act {*f.confirm, f.confirmEnabled, [self] {
                                          if (self)
                                              self->commit();
                                      }};
    m_foot->setActs(leading, cancel, confirm, true);
    setHoldsUnsavedWords(m_state.holdsUnsavedWords(at, calendar));
    setKeptAcrossLock(MacKeptCardWords {m_state.keptWords(at, calendar)});
}

void MacQuitHabitEditor::showEvent(QShowEvent* event)
{
    MacEditorSheet::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    if (m_state.isStored && m_focus == MacQuitEditFocus::since)
        return;
    QPointer<MacQuitHabitEditor> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_name->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tev
