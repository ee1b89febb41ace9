#include "TevMac/Calendar/MacCalendarWeekPane.h"

#include "Platform/Foundation/Locale.h"
#include "TevMac/Calendar/MacWeekRangeText.h"
#include "TevMac/Day/DayPageTitle.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Store/OpenDay.h"

#include <QCoreApplication>
#include <algorithm>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tev {

namespace {

QString weekText(const char* source, const char* comment)
{
    return QCoreApplication::translate("MacCalendarWeekPane", source, comment);
}

// One row of a card: the number and the title; a press selects it, a double click opens it.
class WeekRowLabel final : public QLabel {
public:
    WeekRowLabel(const QString& text, std::function<void()> select, std::function<void()> open, QWidget* parent)
        : QLabel(text, parent), m_select(std::move(select)), m_open(std::move(open))
    {
        setAccessibleName(text);
        setWordWrap(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            m_select();
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_open();
        event->accept();
    }

private:
    std::function<void()> m_select;
    std::function<void()> m_open;
};

QString rowTitle(const DayItem& item)
{
    if (const Todo* todo = item.asTodo())
        return todo->title;
    return item.asEvent()->event.title;
}

} // namespace

int MacCalendarWeekPane::cardsPerRow(int width)
{
    return width - 72 >= 808 ? 7 : 4;
}

MacCalendarWeekPane::MacCalendarWeekPane(Dependencies deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    if (!m_deps.openDay)
        m_deps.openDay = [] { return currentOpenDay(); };
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(weekText("Week", "Calendar week page, for assistive technology"));
    m_actions = new MacPlanActions(m_deps.actions, this);
    const Calendar calendar = Calendar::current();
    // The model is made with the open day's week; the first weekday is the model's setting.
    m_model = new MacCalendarWeekModel(*m_actions, m_deps.model, calendar, m_deps.openDay(), this);
    m_model->setWeekStart(m_model->weekStartOf(m_deps.openDay()));
    m_model->setLiveWeekStart(m_model->weekStart());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new MacPageHeader(MacPageHeader::Config{}, this);
    layout->addWidget(m_header);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The cards stand on the window's paper.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(36, 8, 36, 16);
    m_gridLayout->setSpacing(8);
    m_scroll->setWidget(m_grid);

    connect(m_model, &MacCalendarWeekModel::resolvedChanged, this, [this] { rebuildCards(); });
    connect(m_model, &MacCalendarWeekModel::selectionChanged, this, [this] { rebuildCards(); });
    connect(m_model, &MacCalendarWeekModel::weekStartChanged, this, [this] { rebuildHeader(); });
    rebuildHeader();
    m_model->reloadWeekEvents();
}

MacCalendarWeekPane::~MacCalendarWeekPane() = default;

void MacCalendarWeekPane::showWeekOf(Date day)
{
    const Date start = m_model->weekStartOf(day);
    m_model->setWeekStart(start);
    m_model->setLiveWeekStart(start);
}

void MacCalendarWeekPane::showNextWeek(int direction)
{
    const Calendar& calendar = m_model->calendar();
    if (const auto next = calendar.date(CalendarComponent::day, 7 * direction, m_model->weekStart()))
        showWeekOf(*next);
}

void MacCalendarWeekPane::rebuildHeader()
{
    const Calendar& calendar = m_model->calendar();
    const Date open = m_deps.openDay();
    const Date openWeek = m_model->weekStartOf(open);
    const Date start = m_model->weekStart();
    MacPageHeader::Config config;
    config.title = weekTitle(weekTitleKind(calendar.numberOfDaysBetween(openWeek, start)), start);
    const std::vector<Date> shown = m_model->days();
    config.line = shown.empty() ? QString() : weekRangeText(start, shown.back(), open, calendar, Locale::current());
    config.tabs = MacTabSection::calendar;
    config.showsSearch = true;
    config.reservesTitles = macDayTitle(open, calendar);
    QPointer<MacCalendarWeekPane> self(this);
    config.paging = [self]() -> QList<QWidget*> {
        if (!self)
            return {};
        MacPagingActions paging;
        paging.unit = MacPagingUnit::week;
        paging.previousDay = [self] {
            if (self)
                self->showNextWeek(-1);
        };
        paging.nextDay = [self] {
            if (self)
                self->showNextWeek(1);
        };
        paging.goToToday = [self] {
            if (self)
                self->showWeekOf(self->m_deps.openDay());
        };
        MacDayPagingControls::Options options;
        options.showsTodayWord = true;
        options.advertisesShortcuts = false;
        return {new MacDayPagingControls(paging, options)};
    };
    m_header->reconfigure(config);
}

void MacCalendarWeekPane::rebuildCards()
{
    // A row's own press may rebuild the cards (it selects): the old ones go once it returns.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const Calendar& calendar = m_model->calendar();
    const Date open = calendar.startOfDay(m_deps.openDay());
    const std::vector<std::vector<Date>> rows = weekRows(m_model->days(), m_perRow);
    const Locale locale = Locale::current();
    for (int r = 0; r < int(rows.size()); ++r) {
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c) {
            const Date day = rows[size_t(r)][size_t(c)];
            auto* card = new QFrame(m_grid);
            card->setAccessibleName(macFormattedDate(day, QStringLiteral("EEEEMMMMd"), locale));
            card->setObjectName(QStringLiteral("weekCard"));
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(6, 6, 6, 6);
            column->setSpacing(2);
            const bool isToday = calendar.isDate(day, open);
            auto* head = new QLabel(calendar.shortWeekdaySymbols().value(calendar.component(CalendarComponent::weekday, day) - 1)
                                        + u' ' + QString::number(calendar.component(CalendarComponent::day, day)),
                                    card);
            QFont headFont = head->font();
            headFont.setBold(isToday);
            head->setFont(headFont);
            column->addWidget(head);
            if (const MacWeekDay* week = m_model->resolvedDay(day)) {
                for (const CalendarEvent& event : week->allDay) {
                    auto* chip = new QLabel(event.title, card);
                    chip->setAccessibleName(event.title);
                    column->addWidget(chip);
                }
                for (const DayItem& item : week->items) {
                    MacPlanOccurrence occurrence;
                    occurrence.itemId = item.id();
                    occurrence.day = day;
                    if (const auto* event = item.asEvent())
                        occurrence.event = EventOccurrenceRef::of(event->event);
                    const auto number = week->numbers.constFind(item.id());
                    const QString text = number == week->numbers.constEnd()
                                             ? rowTitle(item)
                                             : weekText("%1. %2", "Calendar week row: its number and title")
                                                   .arg(QString::number(*number), rowTitle(item));
                    QPointer<MacCalendarWeekPane> self(this);
                    auto* row = new WeekRowLabel(
                        text, [self, occurrence] { if (self) self->selectAndFocus(occurrence); },
                        [self, item, day] {
                            if (self && !self->m_actions->editor())
                                self->m_actions->openEditor(item, day);
                        },
                        card);
                    const bool done = week->completed.contains(item.id());
                    QFont font = row->font();
                    font.setStrikeOut(done);
                    row->setFont(font);
                    if (m_model->selection() == occurrence)
                        row->setStyleSheet(QStringLiteral("background: palette(highlight); color: palette(highlighted-text); border-radius: 5px;"));
                    if (done)
                        row->setAccessibleDescription(weekText("Done", "Calendar week row state, for assistive technology"));
                    column->addWidget(row);
                }
            }
            column->addStretch(1);
            m_gridLayout->addWidget(card, r, c);
        }
    }
}

void MacCalendarWeekPane::selectAndFocus(const MacPlanOccurrence& occurrence)
{
    m_model->setSelection(occurrence);
    setFocus(Qt::MouseFocusReason);
}

void MacCalendarWeekPane::toggleSelected()
{
    const auto& selection = m_model->selection();
    if (!selection)
        return;
    const std::optional<DayItem> item = m_model->selectedItem(*selection);
    if (!item)
        return;
    // The actions announce a completion only when a row changed.
    m_actions->toggleCompletion(*item, m_model->isCompleted(*selection), selection->day);
}

void MacCalendarWeekPane::walk(int step)
{
    std::vector<MacPlanOccurrence> all;
    for (const Date day : m_model->days()) {
        const auto list = m_model->occurrences(day);
        all.insert(all.end(), list.begin(), list.end());
    }
    if (all.empty())
        return;
    const auto& selection = m_model->selection();
    auto at = selection ? std::find(all.begin(), all.end(), *selection) : all.end();
    if (at == all.end()) {
        m_model->setSelection(step > 0 ? all.front() : all.back());
        return;
    }
    const auto index = qsizetype(at - all.begin()) + step;
    if (index >= 0 && index < qsizetype(all.size()))
        m_model->setSelection(all[size_t(index)]);
}

void MacCalendarWeekPane::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            toggleSelected();
        event->accept();
        return;
    case Qt::Key_Down:
        walk(1);
        event->accept();
        return;
    case Qt::Key_Up:
        walk(-1);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto& selection = m_model->selection())
            if (const auto item = m_model->selectedItem(*selection); item && !m_actions->editor())
                m_actions->openEditor(*item, selection->day);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MacCalendarWeekPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int perRow = cardsPerRow(width());
    if (perRow != m_perRow) {
        m_perRow = perRow;
        rebuildCards();
    }
}

void MacCalendarWeekPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->reloadWeekEvents();
}

} // namespace tev
