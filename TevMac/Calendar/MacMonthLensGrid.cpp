#include "TevMac/Calendar/MacMonthLensGrid.h"

#include "TevMac/Calendar/MacMonthCell.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace tev {

using namespace MacMonthLensRules;

// ---- weeks

MacMonthWeeks::MacMonthWeeks(QWidget* parent) : QWidget(parent) {}

void MacMonthWeeks::setConfig(const Config& config)
{
    const Calendar calendar = Calendar::current();
    const std::vector<std::vector<Date>> weeks = monthWeeks(config.month, config.firstWeekday, calendar);
    m_weeks = int(weeks.size());
    m_pitch = config.pitch;
    size_t count = 0;
    for (const auto& week : weeks)
        count += week.size();
    while (m_cells.size() > count) {
        delete m_cells.back();
        m_cells.pop_back();
    }
    while (m_cells.size() < count) {
        auto* cell = new MacMonthCell(this);
        cell->show();
        m_cells.push_back(cell);
    }
    size_t i = 0;
    static const std::vector<MacMonthEntry> none;
    for (const auto& week : weeks)
        for (Date d : week) {
            MacMonthCell::Config c;
            c.day = calendar.startOfDay(d);
            c.inMonth = calendar.isDate(c.day, config.month, CalendarComponent::month);
            c.isSelected = config.hasSelection && calendar.isDate(c.day, config.selectedDay);
            c.isToday = calendar.isDate(c.day, config.today);
            c.today = config.today;
            const auto it = config.entries.find(c.day);
            c.entries = it == config.entries.end() ? none : it->second;
            c.layout = config.layout;
            c.host = config.host;
            c.onSelect = config.onSelect;
            c.onOpen = config.onOpen;
            m_cells[i++]->setConfig(std::move(c));
        }
    setMinimumHeight(int(contentHeight()));
    layoutCells();
}

MacMonthCell* MacMonthWeeks::cell(Date day) const
{
    const Calendar calendar = Calendar::current();
    for (MacMonthCell* c : m_cells)
        if (calendar.isDate(c->config().day, day))
            return c;
    return nullptr;
}

double MacMonthWeeks::contentHeight() const
{
    return weeksHeight(m_weeks, m_pitch);
}

void MacMonthWeeks::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCells();
}

void MacMonthWeeks::layoutCells()
{
    const double w = cellWidth(width());
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const int row = int(i / 7);
        const int column = int(i % 7);
        m_cells[i]->setGeometry(QRectF(column * (w + columnGap), row * m_pitch, w, m_pitch - columnGap).toRect());
    }
}

// ---- grid

MacMonthLensGrid::MacMonthLensGrid(QWidget* parent) : QWidget(parent)
{
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_weeks = new MacMonthWeeks;
    m_weeks->setObjectName(QStringLiteral("mac.month.weeks"));
    m_scroll->setWidget(m_weeks);
    // The cells stand on the page's paper (setWidget turns the widget's own fill on).
    m_weeks->setAutoFillBackground(false);
    m_scroll->setParent(this);
}

MacMonthLensGrid::~MacMonthLensGrid() = default;

int MacMonthLensGrid::firstWeekday() const
{
    return WeekStarts::firstWeekday(WeekStarts::current());
}

double MacMonthLensGrid::rowPitch() const
{
    const int weeks = int(monthWeeks(m_config.visibleMonth, firstWeekday(), Calendar::current()).size());
    return MacMonthLensRules::rowPitch(height(), weeks);
}

MacMonthCellLayout MacMonthLensGrid::cellLayout() const
{
    return MacMonthLensRules::cellLayout(rowPitch(), cellWidth(width()), m_config.showsTodos);
}

MacScrollEdges MacMonthLensGrid::edges() const
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return macScrollEdges(m_weeks->contentHeight(), m_scroll->viewport()->height(), bar->value());
}

bool MacMonthLensGrid::canTurn(int delta) const
{
    return MacMonthLensRules::canTurn(edges(), delta);
}

MacMonthCell* MacMonthLensGrid::cell(Date day) const
{
    return m_weeks->cell(day);
}

MacMonthWeeks::Config MacMonthLensGrid::weeksConfig(Date month) const
{
    MacMonthWeeks::Config c;
    c.month = month;
    c.firstWeekday = firstWeekday();
    const int weeks = int(monthWeeks(month, c.firstWeekday, Calendar::current()).size());
    c.pitch = MacMonthLensRules::rowPitch(height(), weeks);
    c.layout = MacMonthLensRules::cellLayout(c.pitch, cellWidth(width()), m_config.showsTodos);
    c.selectedDay = m_config.selectedDay;
    c.today = m_config.today;
    c.onSelect = m_config.onSelect;
    c.onOpen = m_config.onOpen;
    return c;
}

void MacMonthLensGrid::setConfig(Config config)
{
    const std::optional<Date> before = m_shownMonth;
    m_config = std::move(config);
    if (m_config.paging && !m_carousel) {
        MacPageCarousel::Config carousel;
        carousel.axis = MacPageCarouselAxis::vertical;
        carousel.gap = 0;
        carousel.bleed = 0;
        carousel.reachesPageEdges = false;
        carousel.fillsPlace = true;
        carousel.canTurn = [this](int delta) { return canTurn(delta); };
        carousel.neighbour = [](QDate page, int step) -> std::optional<QDate> {
            const Calendar calendar = Calendar::current();
            const auto month = neighbourMonth(dayOf(page, calendar), step, calendar);
            return month ? std::optional<QDate>(civilDate(*month, calendar)) : std::nullopt;
        };
        carousel.onTurn = [this](int step) {
            if (m_config.paging)
                m_config.paging->onTurn(step);
        };
        carousel.hasDrawn = [this](QDate page) {
            return !m_config.paging || m_config.paging->hasDrawn(dayOf(page, Calendar::current()));
        };
        carousel.isOneDrawing = [this](QDate page) {
            return m_config.paging && m_config.paging->isOneDrawing(dayOf(page, Calendar::current()));
        };
        carousel.still = [this](QDate page, int side) { return stillPage(dayOf(page, Calendar::current()), side); };
        carousel.installScrollPaging = m_config.paging->installScrollPaging;
        const Calendar calendar = Calendar::current();
        m_carousel = new MacPageCarousel(carousel, m_scroll, civilDate(m_config.visibleMonth, calendar), this);
        connect(m_carousel, &MacPageCarousel::shownChanged, this, [this](QDate page) {
            if (m_config.paging)
                m_config.paging->onShown(dayOf(page, Calendar::current()));
        });
        m_carousel->show();
    }
    refreshWeeks();
    relayout();
    if (m_carousel && m_config.paging)
        m_carousel->setPage(civilDate(m_config.paging->page, Calendar::current()));

    // A new month shows from the edge it was reached from: a later one from its top.
    m_shownMonth = m_config.visibleMonth;
    if (before && *before != m_config.visibleMonth) {
        QScrollBar* bar = m_scroll->verticalScrollBar();
        bar->setValue(m_config.visibleMonth > *before ? bar->minimum() : bar->maximum());
    }
    update();
}

void MacMonthLensGrid::refreshWeeks()
{
    MacMonthWeeks::Config c = weeksConfig(m_config.visibleMonth);
    c.entries = m_config.entries;
    c.host = m_config.host;
    m_weeks->setConfig(c);
}

QWidget* MacMonthLensGrid::stillPage(Date month, int side)
{
    MacMonthWeeks::Config c = weeksConfig(month);
    if (m_config.paging) {
        c.entries = m_config.paging->stillEntries(month);
        const auto selection = m_config.paging->stillSelection(month);
        c.hasSelection = bool(selection);
        if (selection)
            c.selectedDay = *selection;
    } else {
        c.hasSelection = false;
    }
    c.host = MacMonthCellHost::still(nullptr);
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* weeks = new MacMonthWeeks(page);
    weeks->setConfig(c);
    const double areaHeight = std::max(height() - headerHeight, 0.0);
    const bool bottom = side < 0 && overflows(height(), weeks->weekCount(), c.pitch);
    const double h = weeks->contentHeight();
    weeks->setGeometry(0, int(bottom ? areaHeight - h : 0), width(), int(h));
    return page;
}

void MacMonthLensGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshWeeks();
    relayout();
}

void MacMonthLensGrid::relayout()
{
    const QRect area(0, int(headerHeight), width(), std::max(0, int(height() - headerHeight)));
    if (m_carousel) {
        const int o = int(MacPageCarousel::overhang);
        m_carousel->setGeometry(area.adjusted(-o, -o, o, o));
    } else {
        m_scroll->setGeometry(area);
    }
}

void MacMonthLensGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    painter.setFont(TevFontMemo::system(13, TevFontMemo::Weight::medium));
    painter.setPen(macColor(ThemeInkMetaStyle{}.resolve(env)));
    const QStringList names = weekdayLabels(firstWeekday(), Calendar::current());
    const double w = cellWidth(width());
    for (int i = 0; i < names.size(); ++i)
        painter.drawText(QRectF(i * (w + columnGap) + 7, 0, std::max(0.0, w - 7), 18), Qt::AlignLeft | Qt::AlignVCenter,
                         names[i]);
}

} // namespace tev
