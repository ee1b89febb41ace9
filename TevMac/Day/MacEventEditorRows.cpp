#include "TevMac/Day/MacEventEditor.h"

#include "TevMac/Store/OpenDay.h"
#include "Platform/Foundation/Clock.h"
#include "TevMac/Day/EventTimeWording.h"
#include "TevMac/Day/MacDatePopover.h"
#include "TevMac/Day/MacEditorElements.h"
#include "TevMac/Day/MacEditorSheet.h"
#include "TevMac/Day/MacKeyboardReturns.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacMenuPicker.h"
#include "TevMac/Kit/MacSwitch.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/DayHelpers.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <memory>

namespace tev {

namespace {

// The small dot in the calendar's colour beside the Calendar menu.
class EventEditorColourDot : public QWidget {
public:
    explicit EventEditorColourDot(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(6, 6); }
    void setColour(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

QString eventEditorChipTitle(Date day)
{
    const Calendar calendar = Calendar::current();
    const bool sameYear = calendar.isDate(day, currentOpenDay(), CalendarComponent::year);
    return capitalizingFirstLetter(localizedDateString(day, sameYear ? QStringLiteral("EEEMMMd") : QStringLiteral("yEEEMMMd")),
                                   Locale::current());
}

QWidget* eventEditorRowValue(std::initializer_list<QWidget*> widgets, QBoxLayout** layoutOut = nullptr)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QWidget* w : widgets)
        if (w)
            row->addWidget(w, 0, Qt::AlignVCenter);
    if (layoutOut)
        *layoutOut = row;
    return holder;
}

} // namespace

void MacEventEditor::buildForm(QBoxLayout* column)
{
    // Name and place.
    auto* names = new QVBoxLayout;
    names->setSpacing(12);
    m_title = new MacEditorTitleField(QString::fromUtf8("What\u2019s happening?"), tr("Event name"), nullptr,
                                      [this] { submitField(); });
    m_location = new MacEditorFactField(tr("Add a location"), QStringLiteral("mappin.and.ellipse"), [this] { submitField(); });
    names->addWidget(m_title);
    names->addWidget(m_location);
    column->addLayout(names);
    connect(m_title, &MacEditorTitleField::textEdited, this, [this](const QString& text) {
        if (m_writing)
            return;
        m_draft.title = text;
        refresh();
    });
    connect(m_location->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.location = text;
        refresh();
    });

    // The times.
    auto* card = new MacEditorInkCard;
    m_allDay = new MacSwitch(tr("All day"));
    m_allDay->setCheckable(true);
    connect(m_allDay, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_writing)
            setAllDay(on);
    });
    card->addRow(new MacEditorCardRow(tr("All day"), m_allDay));
    m_startChip = new MacEditorChip(QString(), true, tr("Change the day"), [this] { openDayPopover(true); });
    m_startTime = new MacEditorTimeField(tr("Start time"), [this] { commitTimes(); });
    card->addRow(new MacEditorCardRow(tr("Starts"), eventEditorRowValue({ m_startChip, m_startTime })));
    m_endChip = new MacEditorChip(QString(), true, tr("Change the day"), [this] { openDayPopover(false); });
    m_endTime = new MacEditorTimeField(tr("End time"), [this] { commitTimes(); });
    card->addRow(new MacEditorCardRow(tr("Ends"), eventEditorRowValue({ m_endChip, m_endTime })));
    for (MacEditorTimeField* field : { m_startTime, m_endTime })
        connect(field, &QLineEdit::textEdited, this, [this] { refresh(); });
    column->addWidget(card);

    column->addWidget(buildDetailRows());

    m_link = new MacEditorFactField(tr("Add a link"), QStringLiteral("link"), [this] { submitField(); });
    connect(m_link->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.link = text;
        refresh();
    });
    column->addWidget(m_link);

    m_notes = new MacEditorNotesPad(tr("Add notes..."));
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_writing)
            return;
        m_draft.notes = m_notes->toPlainText();
        refresh();
    });
    column->addWidget(m_notes);

    for (Field f : { Field::title, Field::location, Field::startTime, Field::endTime, Field::link, Field::notes })
        m_returns->addField(int(f), fieldWidget(f));
}

QWidget* MacEventEditor::buildDetailRows()
{
    auto* panel = new MacEditorPanel;
    QList<MacMenuPicker::Option> repeats;
    for (MacEventRepeat r : macEventRepeatMenu(m_draft.repeats))
        repeats.append({ int(r), macEventRepeatTitle(r) });
    m_repeatMenu = new MacMenuPicker(tr("Repeat"), repeats, int(m_draft.repeats));
    connect(m_repeatMenu, &MacMenuPicker::selectionChanged, this, [this](const QVariant& value) {
        if (m_writing)
            return;
        m_draft.repeats = MacEventRepeat(value.toInt());
        refresh();
    });
    panel->addRow(new MacEditorPanelRow(tr("Repeat"), std::nullopt, Qt::AlignBaseline, m_repeatMenu));

    const auto entries = calendarMenuTitles(m_calendars);
    if (!entries.empty()) {
        QList<MacMenuPicker::Option> options;
        for (const auto& [id, label] : entries)
            options.append({ id, label });
        m_calendarMenu = new MacMenuPicker(tr("Calendar"), options, m_draft.calendarId.value_or(QString()));
        connect(m_calendarMenu, &MacMenuPicker::selectionChanged, this, [this](const QVariant& value) {
            if (m_writing)
                return;
            m_draft.calendarId = value.toString();
            refresh();
            showDraft();
        });
        m_calendarDot = new EventEditorColourDot;
        panel->addRow(new MacEditorPanelRow(tr("Calendar"), std::nullopt, Qt::AlignBaseline,
                                            eventEditorRowValue({ m_calendarDot, m_calendarMenu })));
    }

    QWidget* alertValue = eventEditorRowValue({}, &m_alertHolder);
    panel->addRow(new MacEditorPanelRow(tr("Alert"), std::nullopt, Qt::AlignBaseline, alertValue));
    rebuildAlertMenu();

    m_invitees = new MacInkButton(QString(), MacInkButton::Options { 0.66, false, MacInkButton::HoverStyle::ramp, false });
    m_invitees->setLabelFont(TevFontMemo::system(13.5, TevFontMemo::Weight::regular));
    m_invitees->setToolTip(tr("Opens this event in Calendar, where you can invite people"));
    connect(m_invitees, &QAbstractButton::clicked, this, [this] { openInCalendar(); });
    const QString invitees = inviteesText();
    m_invitees->setText(invitees.isEmpty() ? tr("Add in Calendar") : invitees);
    panel->addRow(new MacEditorPanelRow(tr("Invitees"), std::nullopt, Qt::AlignBaseline,
                                        eventEditorRowValue({ m_invitees, new MacLeavesAppMark })));
    return panel;
}

void MacEventEditor::rebuildAlertMenu()
{
    if (!m_alertHolder)
        return;
    if (m_alertMenu)
        m_alertMenu->deleteLater();
    const bool allDay = m_draft.isAllDay;
    const std::vector<MacEventAlert> menu = MacEventAlert::menu(m_draft.alert, allDay);
    QList<MacMenuPicker::Option> options;
    int selected = -1;
    for (size_t i = 0; i < menu.size(); ++i) {
        options.append({ int(i), MacEventAlert::menuTitle(menu[i], allDay) });
        if (menu[i] == m_draft.alert)
            selected = int(i);
    }
    m_alertMenu = new MacMenuPicker(tr("Alert"), options, selected);
    m_alertMenu->setProperty("alertKindAllDay", allDay);
    connect(m_alertMenu, &MacMenuPicker::selectionChanged, this, [this, menu](const QVariant& value) {
        if (m_writing)
            return;
        const int index = value.toInt();
        if (index >= 0 && size_t(index) < menu.size())
            m_draft.alert = menu[size_t(index)];
        refresh();
        rebuildAlertMenu();
    });
    m_alertHolder->addWidget(m_alertMenu);
}

void MacEventEditor::buildReadOnlyFace(QBoxLayout* column)
{
    const CalendarEvent& event = *m_inputs.event;
    auto* title = new MacTextView(event.title);
    title->setFont(TevFontMemo::serif(22, TevFontMemo::Weight::regular));
    title->setLineSpacing(3);
    title->setWraps(true);
    column->addWidget(title);
    auto* details = new MacEditorInkCard;
    auto* when = new MacTextView(eventTimeRangeText(event));
    when->setWraps(true);
    details->addRow(when);
    for (const std::optional<QString>& line : { event.location, std::optional<QString>(event.calendarTitle) }) {
        if (line && !line->trimmed().isEmpty()) {
            auto* text = new MacTextView(*line);
            text->setWraps(true);
            details->addRow(text);
        }
    }
    column->addWidget(details);
}

void MacEventEditor::openDayPopover(bool start)
{
    bool& showing = start ? m_showingStartDay : m_showingEndDay;
    if (showing)
        return;
    showing = true;
    m_returns->setPopoverIsUp(true);
    MacEditorChip* chip = start ? m_startChip : m_endChip;
    const Calendar calendar = Calendar::current();
    MacDatePopover::Inputs inputs;
    inputs.selected = calendar.startOfDay(start ? m_draft.start : m_draft.end);
    inputs.today = calendar.startOfDay(Clock::current().now());
    inputs.returnPicksSelection = true;
    // The popover closes before the pick lands, so the chip has focus back when the draft moves.
    auto popover = std::make_shared<QPointer<MacDatePopover>>();
    inputs.onPick = [this, popover, start](Date picked) {
        if (*popover)
            (*popover)->close();
        if (start)
            pickStartDay(picked);
        else
            pickEndDay(picked);
    };
    *popover = new MacDatePopover(std::move(inputs), chip);
    MacDatePopover* shown = *popover;
    shown->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to the Return filter, which the editor deletes first on its way out: a popover
    // that goes down with the editor must not reach back into it.
    connect(shown, &QObject::destroyed, m_returns, [this, start] {
        (start ? m_showingStartDay : m_showingEndDay) = false;
        m_returns->setPopoverIsUp(m_showingStartDay || m_showingEndDay);
    });
    shown->adjustSize();
    const QPoint anchor = chip->mapToGlobal(QPoint(chip->width() / 2, 0));
    shown->move(anchor.x() - shown->width() / 2, anchor.y() - shown->height());
    shown->show();
}

void MacEventEditor::showDraft()
{
    m_writing = true;
    if (m_title && m_title->text() != m_draft.title)
        m_title->setText(m_draft.title);
    if (m_location && m_location->field()->text() != m_draft.location)
        m_location->field()->setText(m_draft.location);
    if (m_link && m_link->field()->text() != m_draft.link)
        m_link->field()->setText(m_draft.link);
    if (m_notes && m_notes->toPlainText() != m_draft.notes)
        m_notes->setPlainText(m_draft.notes);
    if (m_allDay && m_allDay->isChecked() != m_draft.isAllDay)
        m_allDay->setChecked(m_draft.isAllDay);
    if (m_startTime)
        m_startTime->setVisible(!m_draft.isAllDay);
    if (m_endTime)
        m_endTime->setVisible(!m_draft.isAllDay);
    if (m_startChip)
        m_startChip->setTitle(eventEditorChipTitle(m_draft.start));
    if (m_endChip)
        m_endChip->setTitle(eventEditorChipTitle(m_draft.end));
    if (m_repeatMenu && m_repeatMenu->selection().toInt() != int(m_draft.repeats))
        m_repeatMenu->setSelection(int(m_draft.repeats));
    if (m_calendarMenu)
        m_calendarMenu->setSelection(m_draft.calendarId.value_or(QString()));
    if (m_calendarDot) {
        const std::optional<QString> colour = calendarColor();
        m_calendarDot->setVisible(colour.has_value() && !colour->isEmpty());
        if (colour)
            static_cast<EventEditorColourDot*>(m_calendarDot)->setColour(QColor(*colour));
    }
    if (m_alertMenu && m_alertMenu->property("alertKindAllDay").toBool() != m_draft.isAllDay)
        rebuildAlertMenu();
    else if (m_alertMenu) {
        const std::vector<MacEventAlert> menu = MacEventAlert::menu(m_draft.alert, m_draft.isAllDay);
        for (size_t i = 0; i < menu.size(); ++i)
            if (menu[i] == m_draft.alert && m_alertMenu->selection().toInt() != int(i))
                m_alertMenu->setSelection(int(i));
    }
    m_writing = false;
}

} // namespace tev
