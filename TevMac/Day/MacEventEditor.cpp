#include "TevMac/Day/MacEventEditor.h"

#include "TevMac/Store/OpenDay.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacEventEditorActions.h"
#include "TevMac/Day/MacKeyboardReturns.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacMenuPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace tev {

using MacEventTimeFieldsRule::shownTime;

Date MacEventEditor::defaultStart(Date openedOn, const Calendar& calendar, Date now)
{
    const Date day = calendar.startOfDay(openedOn);
    if (calendar.isDate(openedOn, currentOpenDay()) && calendar.isDate(now, openedOn)) {
        const int hour = std::min(calendar.component(CalendarComponent::hour, now) + 1, 23);
        return macTimeOnDay(day, hour, 0, 0, calendar);
    }
    return macTimeOnDay(day, 9, 0, 0, calendar);
}

MacEventEditor::MacEventEditor(Inputs inputs, QWidget* parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    const Calendar calendar = Calendar::current();
    for (const CalendarInfo& info : m_inputs.calendars)
        if (info.allowsModifications)
            m_calendars.push_back(info);

    if (isNew()) {
        m_defaultAlerts = m_inputs.defaultAlerts;
        MacEventDraft fresh;
        fresh.start = defaultStart(m_inputs.openedOn, calendar, now());
        fresh.end = fresh.start.addingSeconds(3600);
        const auto known = [&](const QString& id) {
            return std::any_of(m_calendars.begin(), m_calendars.end(), [&](const CalendarInfo& c) { return c.id == id; });
        };
        if (m_inputs.defaultCalendarId && known(*m_inputs.defaultCalendarId))
            fresh.calendarId = m_inputs.defaultCalendarId;
        else if (!m_calendars.empty())
            fresh.calendarId = m_calendars.front().id;
        fresh.alert = m_defaultAlerts->timed;
        m_draft = m_inputs.kept ? m_inputs.kept->draft : fresh;
    } else {
        if (m_inputs.storeEvent) {
            m_original = MacEventDraft::of(*m_inputs.storeEvent, calendar);
        } else {
            // Without the store's record, the values the row carried.
            MacEventDraft read;
            read.title = m_inputs.event->title;
            read.isAllDay = m_inputs.event->isAllDay;
            read.start = m_inputs.event->startDate;
            read.end = m_inputs.event->endDate;
            if (!m_inputs.event->calendarId.isEmpty())
                read.calendarId = m_inputs.event->calendarId;
            read.location = m_inputs.event->location.value_or(QString());
            read.link = m_inputs.event->url ? m_inputs.event->url->toString() : QString();
            read.notes = m_inputs.event->notes.value_or(QString());
            m_original = read;
        }
        m_draft = *m_original;
        if (const auto& kept = m_inputs.kept) {
            if (!kept->opened) {
                m_draft = kept->draft;
            } else {
                // Only what was edited here comes back; later changes elsewhere show through.
                using F = MacEventDraftRule::Field;
                const MacEventDraftRule::Fields edited = kept->draft.changedFields(kept->opened, CalendarSpan::thisEvent, calendar);
                if (edited.contains(F::title))
                    m_draft.title = kept->draft.title;
                if (edited.contains(F::hours)) {
                    m_draft.isAllDay = kept->draft.isAllDay;
                    m_draft.start = kept->draft.start;
                    m_draft.end = kept->draft.end;
                }
                if (edited.contains(F::calendar))
                    m_draft.calendarId = kept->draft.calendarId;
                if (edited.contains(F::location))
                    m_draft.location = kept->draft.location;
                if (edited.contains(F::link))
                    m_draft.link = kept->draft.link;
                if (edited.contains(F::notes))
                    m_draft.notes = kept->draft.notes;
                if (edited.contains(F::repeats))
                    m_draft.repeats = kept->draft.repeats;
                if (edited.contains(F::alert))
                    m_draft.alert = kept->draft.alert;
            }
        }
        m_completed = m_inputs.actions && m_inputs.actions->isEventCompleted(*m_inputs.event, m_inputs.openedOn);
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    m_foot = new MacEditorFoot(std::nullopt, std::nullopt, std::nullopt, false);
    m_sheet = new MacEditorSheet(width, content, m_foot, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_sheet);

    m_returns = new MacKeyboardReturns(this, int(Field::title), false, m_inputs.clock ? *m_inputs.clock : Clock::current());
    const bool readOnly = !isNew() && !m_inputs.event->allowsModifications;
    if (readOnly)
        buildReadOnlyFace(column);
    else
        buildForm(column);

    const QString startText = m_inputs.kept && m_inputs.kept->startTime ? *m_inputs.kept->startTime : shownTime(m_draft.start);
    const QString endText = m_inputs.kept && m_inputs.kept->endTime ? *m_inputs.kept->endTime : shownTime(m_draft.end);
    setDraftAndTexts(m_draft, startText, endText);

    connect(qApp, &QApplication::focusChanged, this, &MacEventEditor::fieldFocusChanged);
    // The fields exist once the sheet is shown; focus moves on the next turn.
    QTimer::singleShot(0, this, [this] {
        if (isNew())
            focusField(Field::title);
    });
}

MacEventEditor::~MacEventEditor()
{
    // Hiding while it is destroyed moves focus; nothing here may answer that any more.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    delete m_returns;
    m_returns = nullptr;
    if (m_spanQuestion)
        m_spanQuestion->deleteLater();
}

Date MacEventEditor::now() const
{
    return (m_inputs.clock ? *m_inputs.clock : Clock::current()).now();
}

void MacEventEditor::beep() const
{
    if (m_inputs.beep)
        m_inputs.beep();
    else
        QApplication::beep();
}

QString MacEventEditor::startTimeText() const
{
    return m_startTime ? m_startTime->text() : shownTime(m_draft.start);
}

QString MacEventEditor::endTimeText() const
{
    return m_endTime ? m_endTime->text() : shownTime(m_draft.end);
}

QWidget* MacEventEditor::fieldWidget(Field field) const
{
    switch (field) {
    case Field::title: return m_title;
    case Field::location: return m_location ? m_location->field() : nullptr;
    case Field::startTime: return m_startTime;
    case Field::endTime: return m_endTime;
    case Field::link: return m_link ? m_link->field() : nullptr;
    case Field::notes: return m_notes;
    }
    return nullptr;
}

std::optional<MacEventEditor::Field> MacEventEditor::focusedField() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (Field f : { Field::title, Field::location, Field::startTime, Field::endTime, Field::link, Field::notes })
        if (focus && fieldWidget(f) == focus)
            return f;
    return std::nullopt;
}

void MacEventEditor::focusField(std::optional<Field> field)
{
    if (!field) {
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
            m_sheet->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* widget = fieldWidget(*field))
        widget->setFocus(Qt::OtherFocusReason);
}

// ---- Derived values

MacEventTimeFieldsRule::Reading MacEventEditor::readTimes() const
{
    // Asked several times per key (foot, reports, buttons); read again only when something moved.
    const MacEventTimeFieldsRule::Texts texts { startTimeText(), endTimeText() };
    if (!m_lastReading || m_lastReading->draft != m_draft || m_lastReading->texts != texts)
        m_lastReading = LastReading { m_draft, texts, MacEventTimeFieldsRule::readTimes(m_draft, texts) };
    return m_lastReading->reading;
}

MacEventDraft MacEventEditor::currentDraft() const
{
    const MacEventTimeFieldsRule::Reading reading = readTimes();
    return reading.read.value_or(m_draft);
}

bool MacEventEditor::readsUnchanged() const
{
    if (!m_original)
        return true;
    const MacEventTimeFieldsRule::Reading reading = readTimes();
    return reading.read && *reading.read == *m_original;
}

bool MacEventEditor::holdsUnsavedWords() const
{
    return MacQuitRule::holdsUnsavedWords(isNew(), {m_draft.title, m_draft.location, m_draft.link, m_draft.notes},
                                          !isNew() && m_original && !readsUnchanged());
}

MacKeptEventWords MacEventEditor::keptWords() const
{
    MacKeptEventWords kept;
    kept.event = m_inputs.event;
    kept.openedOn = m_inputs.openedOn;
    kept.draft = m_draft;
    kept.opened = m_original;
    if (startTimeText() != shownTime(m_draft.start))
        kept.startTime = startTimeText();
    if (endTimeText() != shownTime(m_draft.end))
        kept.endTime = endTimeText();
    return kept;
}

bool MacEventEditor::canOpenInCalendar() const
{
    if (isNew())
        return currentDraft().isSavable(std::nullopt);
    return readsUnchanged();
}

std::vector<std::pair<QString, QString>> MacEventEditor::calendarMenuTitles(const std::vector<CalendarInfo>& calendars)
{
    QHash<QString, int> uses;
    for (const CalendarInfo& info : calendars)
        ++uses[info.title];
    std::vector<std::pair<QString, QString>> entries;
    for (const CalendarInfo& info : calendars) {
        const bool shared = uses.value(info.title) > 1 && !info.account.isEmpty();
        entries.emplace_back(info.id, shared ? info.title + QStringLiteral(" (") + info.account + QStringLiteral(")") : info.title);
    }
    return entries;
}

QString MacEventEditor::inviteeNames(const std::vector<CalendarAttendee>& attendees)
{
    QStringList names;
    for (const CalendarAttendee& attendee : attendees) {
        QString text = attendee.name.value_or(QString()).trimmed();
        if (text.isEmpty()) {
            text = attendee.url;
            if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
                text = text.mid(7);
        }
        if (!text.isEmpty())
            names.append(text);
    }
    return names.join(QStringLiteral(", "));
}

QString MacEventEditor::inviteesText() const
{
    return isNew() || !m_inputs.storeEvent ? QString() : inviteeNames(m_inputs.storeEvent->attendees);
}

std::optional<QString> MacEventEditor::calendarColor() const
{
    if (!m_draft.calendarId)
        return std::nullopt;
    for (const CalendarInfo& info : m_calendars)
        if (info.id == *m_draft.calendarId)
            return info.color;
    return std::nullopt;
}

// ---- Acts

void MacEventEditor::setDraftAndTexts(const MacEventDraft& draft, const QString& start, const QString& end)
{
    m_draft = draft;
    m_writing = true;
    if (m_startTime && m_startTime->text() != start)
        m_startTime->setText(start);
    if (m_endTime && m_endTime->text() != end)
        m_endTime->setText(end);
    m_writing = false;
    showDraft();
    refresh();
}

bool MacEventEditor::commitTimes()
{
    const MacEventTimeFieldsRule::Reading reading = readTimes();
    if (!reading.read) {
        beep();
        m_committing = true;
        focusField(reading.unreadable == MacEventTimeFieldsRule::Field::end ? Field::endTime : Field::startTime);
        m_committing = false;
        return false;
    }
    setDraftAndTexts(*reading.read, shownTime(reading.read->start), shownTime(reading.read->end));
    return true;
}

void MacEventEditor::addEvent()
{
    if (!commitTimes())
        return;
    if (m_draft.hasUnusableLink(std::nullopt)) {
        beep();
        focusField(Field::link);
        return;
    }
    if (!m_inputs.actions || !m_inputs.actions->createEvent(m_draft))
        return;
    if (m_inputs.onClose)
        m_inputs.onClose();
}

void MacEventEditor::saveChanges()
{
    if (!commitTimes())
        return;
    if (m_draft.hasUnusableLink(m_original)) {
        beep();
        focusField(Field::link);
        return;
    }
    if (!m_original || !m_inputs.event)
        return;
    if (m_draft.repeats == m_original->repeats) {
        if (m_inputs.event->isRecurring || m_inputs.event->isDetached) {
            m_askingSpan = true;
            auto* question = new QMessageBox(QMessageBox::NoIcon, QString(), tr("This is a repeating event."),
                                             QMessageBox::NoButton, window());
            question->setWindowModality(Qt::WindowModal);
            QPushButton* only = question->addButton(tr("Save for This Event Only"), QMessageBox::AcceptRole);
            QPushButton* future = question->addButton(tr("Save for All Future Events"), QMessageBox::AcceptRole);
            question->addButton(tr("Cancel"), QMessageBox::RejectRole);
            connect(question, &QMessageBox::buttonClicked, this, [this, only, future](QAbstractButton* button) {
                m_askingSpan = false;
                if (button == only)
                    save(false);
                else if (button == future)
                    save(true);
            });
            connect(question, &QMessageBox::finished, question, &QObject::deleteLater);
            connect(question, &QMessageBox::finished, this, [this] { m_askingSpan = false; });
            m_spanQuestion = question;
            question->open();
            return;
        }
        save(false);
        return;
    }
    // A changed repeat choice holds for this and all future events.
    save(true);
}

void MacEventEditor::save(bool futureEvents)
{
    if (!m_inputs.event || !m_original || !m_inputs.actions)
        return;
    if (m_inputs.actions->saveEvent(*m_inputs.event, m_draft, m_original, futureEvents) && m_inputs.onClose)
        m_inputs.onClose();
}

void MacEventEditor::deleteEvent()
{
    if (!m_inputs.event || !m_inputs.actions)
        return;
    MacEventEditorActions* actions = m_inputs.actions;
    const CalendarEvent event = *m_inputs.event;
    actions->setAfterEditorCloses([actions, event] { actions->confirmDeleteEvent(event); });
    if (m_inputs.onClose)
        m_inputs.onClose();
}

void MacEventEditor::submitField()
{
    if (!commitTimes())
        return;
    if (isNew()) {
        if (m_draft.isSavable(std::nullopt))
            addEvent();
        return;
    }
    // Return does not close an unchanged pop-up.
    if (!m_original || currentDraft() == *m_original)
        return;
    if (m_draft.isSavable(m_original))
        saveChanges();
}

void MacEventEditor::changeDates(const std::function<MacEventDraft(const MacEventDraft&)>& transform)
{
    const MacEventTimeFieldsRule::Reading reading = readTimes();
    if (reading.read) {
        const MacEventDraft next = transform(*reading.read);
        setDraftAndTexts(next, shownTime(next.start), shownTime(next.end));
        return;
    }
    // A text that does not read stays as typed until it is settled or committed.
    const MacEventDraft next = transform(m_draft);
    const QString start = startTimeText() == shownTime(m_draft.start) ? shownTime(next.start) : startTimeText();
    const QString end = endTimeText() == shownTime(m_draft.end) ? shownTime(next.end) : endTimeText();
    setDraftAndTexts(next, start, end);
}

void MacEventEditor::setAllDay(bool allDay)
{
    if (allDay == m_draft.isAllDay)
        return;
    const auto found = m_alertsLeft.find(allDay);
    const std::optional<MacEventAlert> left = found != m_alertsLeft.end() ? std::optional(found->second) : std::nullopt;
    m_alertsLeft.insert_or_assign(m_draft.isAllDay, m_draft.alert);
    const Date present = now();
    const std::optional<MacEventAlert::Defaults> defaults = m_defaultAlerts;
    changeDates([allDay, left, defaults, present](const MacEventDraft& d) {
        const Calendar calendar = Calendar::current();
        MacEventDraft next = d;
        if (allDay) {
            next.start = calendar.startOfDay(d.start);
            next.end = lastMomentOfDay(shownEndDay(d, calendar), calendar);
        } else {
            const Date day = calendar.startOfDay(d.start);
            const bool openNow = calendar.isDate(d.start, currentOpenDay()) && calendar.isDate(present, d.start);
            const int hour = openNow ? std::min(calendar.component(CalendarComponent::hour, present) + 1, 23) : 9;
            next.start = macTimeOnDay(day, hour, 0, 0, calendar);
            const Date hourLater = next.start.addingSeconds(3600);
            if (calendar.isDate(d.start, d.end))
                next.end = hourLater;
            else
                next.end = macTimeOnDay(d.end, calendar.component(CalendarComponent::hour, hourLater),
                                        calendar.component(CalendarComponent::minute, hourLater),
                                        calendar.component(CalendarComponent::second, hourLater), calendar);
        }
        next.alert = MacEventAlert::kindChangeAlert(d.alert, allDay, left, defaults);
        next.isAllDay = allDay;
        return next;
    });
}

void MacEventEditor::settleTimes()
{
    const QString presentStart = startTimeText();
    const QString presentEnd = endTimeText();
    QString start = presentStart;
    QString end = presentEnd;
    bool owesBeep = false;
    bool startBack = false;
    bool endBack = false;
    MacEventTimeFieldsRule::Reading reading = MacEventTimeFieldsRule::readTimes(m_draft, { start, end });
    while (!reading.read) {
        if (reading.unreadable == MacEventTimeFieldsRule::Field::start && !startBack) {
            start = shownTime(m_draft.start);
            startBack = true;
        } else if (reading.unreadable == MacEventTimeFieldsRule::Field::end && !endBack) {
            end = shownTime(m_draft.end);
            endBack = true;
        } else {
            break;
        }
        owesBeep = true;
        reading = MacEventTimeFieldsRule::readTimes(m_draft, { start, end });
    }
    const MacEventDraft result = reading.read.value_or(m_draft);
    const QString settledStart = shownTime(result.start);
    const QString settledEnd = shownTime(result.end);
    if (owesBeep)
        beep();
    if (result == m_draft && settledStart == presentStart && settledEnd == presentEnd)
        return;
    setDraftAndTexts(result, settledStart, settledEnd);
}

void MacEventEditor::fieldFocusChanged(QWidget* old, QWidget* now)
{
    if (m_committing || !old || old == now)
        return;
    if ((m_startTime && old == m_startTime) || (m_endTime && old == m_endTime))
        settleTimes();
}

void MacEventEditor::pickStartDay(Date day)
{
    changeDates([day](const MacEventDraft& d) { return movingStart(d, day, Calendar::current()); });
}

void MacEventEditor::pickEndDay(Date day)
{
    changeDates([day](const MacEventDraft& d) { return movingEnd(d, day, Calendar::current()); });
}

void MacEventEditor::openInCalendar()
{
    if (!m_inputs.actions)
        return;
    if (!isNew()) {
        const std::optional<CalendarStoreEvent> stored = m_inputs.storeEvent;
        const Date start = m_inputs.event->startDate;
        MacEventEditorActions* actions = m_inputs.actions;
        if (m_inputs.onClose)
            m_inputs.onClose();
        if (stored)
            actions->openEventInCalendar(*stored, start);
        return;
    }
    if (!commitTimes())
        return;
    if (m_draft.hasUnusableLink(std::nullopt)) {
        beep();
        focusField(Field::link);
        return;
    }
    const std::optional<CalendarStoreEvent> created = m_inputs.actions->createEvent(m_draft);
    if (!created)
        return;
    const Date start = m_draft.start;
    MacEventEditorActions* actions = m_inputs.actions;
    if (m_inputs.onClose)
        m_inputs.onClose();
    actions->openEventInCalendar(*created, start);
}

void MacEventEditor::toggleCompleted()
{
    if (!m_inputs.event || !m_inputs.actions)
        return;
    const bool completing = !m_completed;
    // Announced only when a row actually changed.
    if (m_inputs.actions->setEventCompleted(*m_inputs.event, m_inputs.openedOn, completing))
        macAnnounce(this, m_inputs.actions->completionAnnouncement(m_inputs.event->title, completing));
    if (m_inputs.onClose)
        m_inputs.onClose();
}

void MacEventEditor::refreshFoot()
{
    using Act = MacEditorFoot::Act;
    const bool readOnly = !isNew() && !m_inputs.event->allowsModifications;
    const auto completion = [this]() -> Act {
        if (m_inputs.event->isAllDay)
            return Act { tr("Done"), true, [this] { if (m_inputs.onClose) m_inputs.onClose(); } };
        return Act { m_completed ? tr("Uncomplete event") : tr("Complete event"), true, [this] { toggleCompleted(); } };
    };
    const auto close = [this](const QString& title) {
        return Act { title, true, [this] { if (m_inputs.onClose) m_inputs.onClose(); } };
    };
    if (isNew()) {
        m_foot->setActs(std::nullopt, close(tr("Cancel")),
                        Act { tr("Add event"), currentDraft().isSavable(std::nullopt), [this] { addEvent(); } }, true);
    } else if (readOnly) {
        m_foot->setActs(std::nullopt, close(tr("Close")), completion(), false);
    } else if (readsUnchanged()) {
        m_foot->setActs(Act { tr("Delete event"), true, [this] { deleteEvent(); } }, close(tr("Close")), completion(), false);
    } else {
        m_foot->setActs(std::nullopt, close(tr("Cancel changes")),
                        Act { tr("Save changes"), currentDraft().isSavable(m_original), [this] { saveChanges(); } }, true);
    }
}

void MacEventEditor::refresh()
{
    refreshFoot();
    const bool holds = holdsUnsavedWords();
    m_sheet->setHoldsUnsavedWords(holds);
    m_sheet->setKeptAcrossLock(MacKeptCardWords { keptWords() });
    if (m_invitees)
        m_invitees->setEnabled(canOpenInCalendar());
    emit draftChanged();
}

} // namespace tev
