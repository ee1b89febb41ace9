#include "TevMac/Day/MacDatePopover.h"

#include "TevMac/Day/MacTypedDateRule.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/TextFolding.h"
#include "TevMac/Day/MacDayNavigationActions.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacFormFields.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>

namespace tev {

namespace {
QString popoverTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("MacDatePopover", text, comment);
}

QString popoverMonthTitle(Date month)
{
    return macFormattedDate(month, QStringLiteral("MMMMyyyy"), Locale::current());
}

} // namespace

std::optional<Date> macReadTypedDay(const MacDatePopover::DayQuery& q)
{
    // One reader of typed days for the popover and Quick Entry.
    return MacTypedDateRule::day(q.text, q.today, q.calendar, q.locale, MacTypedDateRule::dayLabels(), q.firstSelectableDay,
                                 q.lastSelectableDay, q.firstWeekday);
}

// ---- Month head -----------------------------------------------------------------------

MacDatePopoverMonthHead::MacDatePopoverMonthHead(QWidget* controls, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(this)), m_controls(controls)
{
    controls->setParent(this);
    m_title->setFont(TevFontMemo::system(14, TevFontMemo::Weight::semibold));
    setMinimumHeight(24);
}

bool MacDatePopoverMonthHead::fitsOneLine(const QStringList& names, double size, double controlsWidth, double width)
{
    const QFontMetricsF metrics(TevFontMemo::system(size * 0.8, TevFontMemo::Weight::semibold));
    double widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(name)));
    return widest + 8 + controlsWidth <= width;
}

void MacDatePopoverMonthHead::setTitles(const QString& name, const QStringList& names)
{
    m_title->setText(name);
    m_names = names;
    arrange();
}

void MacDatePopoverMonthHead::resizeEvent(QResizeEvent*)
{
    arrange();
}

void MacDatePopoverMonthHead::arrange()
{
    const QSize controls = m_controls->sizeHint();
    const int w = width();
    m_oneLine = fitsOneLine(m_names, 14, controls.width(), w);
    const int lineHeight = std::max(controls.height(), m_title->sizeHint().height());
    // The title shrinks to 80 % of its size before it is cut (the kit's sizes are points on
    // screen, so the font's own size is scaled, not the number it was asked for).
    QFont font = TevFontMemo::system(14, TevFontMemo::Weight::semibold);
    const double room = m_oneLine ? w - 8 - controls.width() : w;
    const double natural = QFontMetricsF(font).horizontalAdvance(m_title->text());
    if (natural > room && natural > 0) {
        // Type does not scale quite evenly: step down until the words fit or the floor is met.
        const double floor = font.pointSizeF() * 0.8;
        double size = std::max(floor, font.pointSizeF() * room / natural);
        font.setPointSizeF(size);
        while (size > floor && std::ceil(QFontMetricsF(font).horizontalAdvance(m_title->text())) > std::floor(room)) {
            size = std::max(floor, size - 0.25);
            font.setPointSizeF(size);
        }
    }
    m_title->setFont(font);
    if (m_oneLine) {
        m_title->setGeometry(0, (lineHeight - m_title->sizeHint().height()) / 2, int(room), m_title->sizeHint().height());
        m_controls->setGeometry(w - controls.width(), (lineHeight - controls.height()) / 2, controls.width(),
                                controls.height());
        setFixedHeight(lineHeight);
    } else {
        const int titleHeight = m_title->sizeHint().height();
        m_title->setGeometry(0, 0, w, titleHeight);
        m_controls->setGeometry(w - controls.width(), titleHeight + 8, controls.width(), controls.height());
        setFixedHeight(titleHeight + 8 + controls.height());
    }
}

// ---- Month picker ---------------------------------------------------------------------

MacDayPickerMonth::MacDayPickerMonth(const Calendar& calendar, QWidget* parent) : QWidget(parent), m_calendar(calendar)
{
    // The head's paging capsule sits in a holder, remade when its Today help changes.
    auto* controls = new QWidget;
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_controls = controls;
    m_head = new MacDatePopoverMonthHead(controls, this);
    m_grid = new MacMonthGrid(this);
    m_grid->setCalendar(calendar);
    m_grid->setOnSelect([this](Date day) {
        if (m_onPick)
            m_onPick(day);
    });
    setOnLeaveGrid(nullptr);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(m_head);
    stack->addWidget(m_grid);
}

void MacDayPickerMonth::setOnLeaveGrid(std::function<void()> onLeave)
{
    m_onLeave = std::move(onLeave);
    MacMonthGrid::Keyboard keyboard;
    keyboard.onPage = [this](int delta) { page(delta); };
    keyboard.onLeave = m_onLeave;
    m_grid->setKeyboard(keyboard);
}

void MacDayPickerMonth::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    refresh();
}

void MacDayPickerMonth::setVisibleMonth(Date month)
{
    if (month == m_visibleMonth)
        return;
    m_visibleMonth = month;
    refresh();
    emit visibleMonthChanged(month);
}

bool MacDayPickerMonth::todayIsSelectable() const
{
    const Date t = m_calendar.startOfDay(m_inputs.today);
    if (m_inputs.firstSelectableDay && t < m_calendar.startOfDay(*m_inputs.firstSelectableDay))
        return false;
    if (m_inputs.lastSelectableDay && t > m_calendar.startOfDay(*m_inputs.lastSelectableDay))
        return false;
    return true;
}

void MacDayPickerMonth::page(int months)
{
    const auto moved = m_calendar.date(CalendarComponent::month, months, m_visibleMonth);
    if (moved)
        setVisibleMonth(monthStart(*moved, m_calendar));
}

void MacDayPickerMonth::goToToday()
{
    if (todayIsSelectable()) {
        if (m_onPick)
            m_onPick(m_calendar.startOfDay(m_inputs.today));
        return;
    }
    setVisibleMonth(monthStart(m_inputs.today, Calendar::current()));
}

QString MacDayPickerMonth::todayHelp() const
{
    return todayIsSelectable() ? popoverTr("Pick today") : QString();
}

bool MacDayPickerMonth::isOnToday() const
{
    return !todayIsSelectable() && m_calendar.isDate(m_visibleMonth, m_inputs.today, CalendarComponent::month);
}

QStringList MacDayPickerMonth::monthTitlesOfYear() const
{
    const auto year = m_calendar.dateInterval(CalendarComponent::year, m_visibleMonth);
    if (!year)
        return {popoverMonthTitle(m_visibleMonth)};
    QStringList titles;
    Date m = year->start;
    const Date end = year->end();
    // Stops at the year's end as well as when no date results.
    while (m < end) {
        titles << popoverMonthTitle(m);
        const auto next = m_calendar.date(CalendarComponent::month, 1, m);
        if (!next || *next <= m)
            break;
        m = *next;
    }
    return titles;
}

void MacDayPickerMonth::remakePagingControls()
{
    const QString help = todayHelp();
    const bool onToday = isOnToday();
    if (m_paging && m_pagingHelp == help && m_pagingOnToday == onToday)
        return;
    m_pagingHelp = help;
    m_pagingOnToday = onToday;
    MacPagingActions actions;
    actions.previousDay = [this] { page(-1); };
    actions.nextDay = [this] { page(1); };
    actions.goToToday = [this] { goToToday(); };
    actions.canGoForward = true; // paging is never bounded
    actions.isOnToday = onToday;
    actions.unit = MacPagingUnit::month;
    MacDayPagingControls::Options options;
    options.showsTodayWord = true;
    options.todayHelp = help.isEmpty() ? std::nullopt : std::optional<QString>(help);
    options.advertisesShortcuts = false;
    options.springLoads = false;
    if (m_paging) {
        // Later: the old capsule may be inside its own click.
        m_paging->hide();
        m_controls->layout()->removeWidget(m_paging);
        m_paging->deleteLater();
    }
    m_paging = new MacDayPagingControls(std::move(actions), options, m_controls);
    for (QWidget* button : {static_cast<QWidget*>(m_paging->back()), static_cast<QWidget*>(m_paging->word()),
                            static_cast<QWidget*>(m_paging->forward())})
        button->setFocusPolicy(Qt::NoFocus);
    m_controls->layout()->addWidget(m_paging);
    m_controls->adjustSize();
}

void MacDayPickerMonth::refresh()
{
    remakePagingControls();
    m_head->setTitles(popoverMonthTitle(m_visibleMonth), monthTitlesOfYear());
    MacMonthGrid::Config config;
    config.visibleMonth = m_visibleMonth;
    config.selectedDay = m_calendar.startOfDay(m_inputs.selectedDay);
    config.firstSelectableDay = m_inputs.firstSelectableDay;
    config.lastSelectableDay = m_inputs.lastSelectableDay;
    config.today = m_inputs.today;
    config.cellHeight = m_inputs.cellHeight;
    config.holdsSixWeeks = m_inputs.holdsSixWeeks;
    config.showsWeekdays = true;
    config.isLive = true;
    m_grid->setConfig(config);
}

// ---- Popover --------------------------------------------------------------------------

MacDatePopover::MacDatePopover(Inputs inputs, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_in(std::move(inputs)), m_calendar(Calendar::current())
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* stack = new QVBoxLayout(this);
    // The content is 272 points wide inside 16 points of inset on each side.
    constexpr int inset = 16;
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(12);
    setFixedWidth(contentWidth + 2 * inset);

    if (m_in.title) {
        auto* title = new QLabel(*m_in.title, this);
        title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::bold));
        title->setWordWrap(true);
        title->setAccessibleName(*m_in.title);
        stack->addWidget(title);
    }

    auto* fieldRow = new QWidget;
    auto* row = new QHBoxLayout(fieldRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field = new QLineEdit(fieldRow);
    m_field->setFrame(false);
    m_field->setFont(TevFontMemo::system(14, TevFontMemo::Weight::regular));
    m_field->setPlaceholderText(popoverTr(fieldPrompt));
    m_field->setAccessibleName(popoverTr(fieldPrompt));
    m_caption = new QLabel(fieldRow);
    m_caption->setFont(TevFontMemo::system(12, TevFontMemo::Weight::regular));
    m_caption->hide();
    row->addWidget(m_field, 1);
    row->addWidget(m_caption);
    fieldRow->setObjectName(QStringLiteral("macDatePopoverFieldRow"));
    // The words sit on the field's wash, not on a box of their own.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    m_field->setTextMargins(0, 0, 0, 0);
    stack->addWidget(new MacFieldSurface(fieldRow, {MacFieldSurface::Words::tool, true, 8, 8, 11}, this));

    m_picker = new MacDayPickerMonth(m_calendar, this);
    m_picker->setVisibleMonth(monthStart(m_in.selected, m_calendar));
    m_picker->setOnPick([this](Date day) {
        if (m_in.onPick)
            m_in.onPick(day);
    });
    m_picker->setOnLeaveGrid([this] { setFocusTarget(FocusTarget::field); });
    stack->addWidget(m_picker);
    refreshPicker();

    m_field->installEventFilter(this);
    m_picker->grid()->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, &MacDatePopover::readTyped);
    connect(m_field, &QLineEdit::returnPressed, this, &MacDatePopover::submit);

    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(parent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, macColor(MacPaperStyle{}.resolve(env)));
    setPalette(palette);
    setAutoFillBackground(true);
}

std::optional<QString> MacDatePopover::noMatchCaption(const QString& typed)
{
    const QString longText = popoverTr("No day matches that");
    const QString shortText = popoverTr("No match", "datePopover.noMatch");
    const double typedWidth = QFontMetricsF(TevFontMemo::system(14, TevFontMemo::Weight::regular)).horizontalAdvance(typed);
    const double room = 218 - (std::ceil(typedWidth) + 4) - 8;
    const QFontMetricsF captionMetrics(TevFontMemo::system(12, TevFontMemo::Weight::regular));
    if (std::ceil(captionMetrics.horizontalAdvance(longText)) <= room)
        return longText;
    if (std::ceil(captionMetrics.horizontalAdvance(shortText)) <= room)
        return shortText;
    return std::nullopt;
}

Date MacDatePopover::visibleMonth() const
{
    return m_picker->visibleMonth();
}

std::optional<Date> MacDatePopover::cursor() const
{
    return m_picker->grid()->cursor();
}

void MacDatePopover::setFocusTarget(FocusTarget target)
{
    m_focus = target;
    if (target == FocusTarget::field)
        m_field->setFocus(Qt::OtherFocusReason);
    else
        m_picker->grid()->setFocus(Qt::TabFocusReason);
}

void MacDatePopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On the next turn, so the caret is in the field once the popover is up.
    QTimer::singleShot(0, this, [this] { setFocusTarget(FocusTarget::field); });
}

void MacDatePopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_in.onEscape)
            m_in.onEscape();
        else
            window()->close(); // the popup holding the popover, not only its content
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MacDatePopover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_field && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
            setFocusTarget(FocusTarget::grid);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_field)
            m_focus = FocusTarget::field;
        else if (watched == m_picker->grid())
            m_focus = FocusTarget::grid;
    }
    return QWidget::eventFilter(watched, event);
}

void MacDatePopover::readTyped(const QString& text)
{
    m_noDayMatches = false;
    DayQuery query{text, m_in.today, m_calendar, Locale::current(), m_in.firstSelectableDay, m_in.lastSelectableDay,
                   WeekStarts::firstWeekday(WeekStarts::current())};
    const auto day = m_in.readDay ? m_in.readDay(query) : macReadTypedDay(query);
    if (day != m_typedDay) {
        m_typedDay = day;
        followTypedDay(day);
    }
    refreshCaption();
}

void MacDatePopover::followTypedDay(std::optional<Date> day)
{
    m_picker->grid()->setCursor(day);
    if (day) {
        const Date m = monthStart(*day, m_calendar);
        if (m != m_picker->visibleMonth())
            m_picker->setVisibleMonth(m);
    }
    refreshPicker();
    if (day)
        macAnnounce(this, macDayAccessibilityLabel(*day, m_in.today, m_calendar));
}

void MacDatePopover::refreshPicker()
{
    MacDayPickerMonth::Inputs inputs;
    inputs.selectedDay = m_typedDay.value_or(m_in.selected);
    inputs.firstSelectableDay = m_in.firstSelectableDay;
    inputs.lastSelectableDay = m_in.lastSelectableDay;
    inputs.today = m_in.today;
    inputs.cellHeight = 30;
    inputs.holdsSixWeeks = false;
    const std::optional<Date> cursor = m_picker->grid()->cursor();
    m_picker->setInputs(inputs);
    m_picker->grid()->setCursor(cursor);
}

void MacDatePopover::refreshCaption()
{
    const auto text = m_noDayMatches ? noMatchCaption(m_field->text()) : std::nullopt;
    m_caption->setText(text.value_or(QString()));
    m_caption->setVisible(text.has_value());
}

void MacDatePopover::submit()
{
    if (m_typedDay) {
        if (m_in.onPick)
            m_in.onPick(*m_typedDay);
        return;
    }
    const QString trimmed = m_field->text().trimmed();
    if (trimmed.isEmpty() && m_in.returnPicksSelection) {
        if (m_in.onPick)
            m_in.onPick(m_calendar.startOfDay(m_in.selected));
        return;
    }
    m_in.beep ? m_in.beep() : QApplication::beep();
    m_noDayMatches = !trimmed.isEmpty();
    refreshCaption();
    if (trimmed.isEmpty())
        return;
    macAnnounce(this, popoverTr("No day matches that"));
}

namespace {
std::optional<Date> popoverDayOf(const std::optional<QDate>& day, const Calendar& calendar)
{
    if (!day || !day->isValid())
        return std::nullopt;
    return calendar.date(day->year(), day->month(), day->day());
}

QDate popoverQDateOf(Date day, const Calendar& calendar)
{
    const DateComponents parts = calendar.dateComponents(day);
    return QDate(parts.year.value_or(0), parts.month.value_or(0), parts.day.value_or(0));
}
} // namespace

MacDatePopoverFactory macDayDatePopoverFactory()
{
    return [](const MacPageDateLine& line, std::function<void(QDate)> pick) -> QWidget* {
        const Calendar calendar = Calendar::current();
        const Date today = calendar.startOfDay(Clock::current().now());
        MacDatePopover::Inputs inputs;
        inputs.selected = popoverDayOf(line.selected, calendar).value_or(today);
        inputs.firstSelectableDay = popoverDayOf(line.firstSelectableDay, calendar);
        inputs.lastSelectableDay = popoverDayOf(line.lastSelectableDay, calendar);
        inputs.today = today;
        inputs.onPick = [pick = std::move(pick), calendar](Date day) {
            if (pick)
                pick(popoverQDateOf(day, calendar));
        };
        return new MacDatePopover(std::move(inputs));
    };
}

} // namespace tev
