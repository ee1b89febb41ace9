#include "TevMac/App/MacMonthPage.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/AppServices.h"
#include "TevMac/App/MacNavModel.h"
#include "TevMac/App/MacNavigation.h"
#include "TevMac/App/TevMacApp.h"
#include "TevMac/Calendar/MacMonthLensGrid.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Calendar/MacMonthStills.h"
#include "TevMac/Calendar/MacTimelineStore.h"
#include "TevMac/Day/MacScrollPaging.h"
#include "TevMac/Kit/MacDayPagingControls.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacPageHeader.h"
#include "TevMac/Kit/MacTimelineStoreHold.h"
#include "TevMac/Models/CalendarGridDays.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Models/WeekStart.h"
#include "TevMac/Store/OpenDay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace tev {

namespace {

const QString showsTodosKey = QStringLiteral("TevMacMonthShowsTodos");

// The first form of the Month page: the month's stills from the timeline store, drawn by the
// month grid with a host that changes nothing.
class MacMonthLeastPage final : public QWidget {
public:
    MacMonthLeastPage(TevMacApp& app, QWidget* parent) : QWidget(parent), m_nav(&app.services().navigation().model())
    {
        setAccessibleName(QStringLiteral("Month"));
        setFocusPolicy(Qt::StrongFocus);
        const Calendar calendar = Calendar::current();
        const Date open = currentOpenDay();
        m_month = monthStart(open, calendar);
        m_selected = calendar.startOfDay(open);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_header = new MacPageHeader(MacPageHeader::Config{}, this);
        layout->addWidget(m_header);
        auto* body = new QWidget(this);
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(36, 8, 36, 16);
        m_grid = new MacMonthLensGrid(body);
        bodyLayout->addWidget(m_grid);
        layout->addWidget(body, 1);

        // Wheel and trackpad turns over the grid through the app's one monitor.
        m_paging = &app.scrollPaging();

        if (MacTimelineStore* store = MacTimelineStore::shared()) {
            m_source = MacMonthStills::Source::of(*store);
            connect(store, &MacTimelineStore::generationChanged, this, [this] { refresh(); });
        }
        AppCoordinator* coordinator = &app.services().coordinator();
        m_hold = new MacTimelineStoreHold(this, app.timelineStoreHooks(), heldDays(), civilDay(m_month),
                                          coordinator->todosRevision());
        connect(coordinator, &AppCoordinator::todosRevisionChanged, this,
                [this, coordinator] { m_hold->setTodosRevision(coordinator->todosRevision()); });
        connect(&appDefaults(), &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == showsTodosKey || key == QLatin1String(WeekStarts::defaultsKey))
                refresh();
        });
        refresh();
    }

protected:
    // The keyboard moves the selected day (arrows: a day or a week, turning the month when the
    // selection leaves it) and Return opens it on the Day page. Modified keys go on.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
        int days = 0;
        switch (event->key()) {
        case Qt::Key_Left: days = -1; break;
        case Qt::Key_Right: days = 1; break;
        case Qt::Key_Up: days = -7; break;
        case Qt::Key_Down: days = 7; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain && !event->isAutoRepeat() && m_nav) {
                m_nav->openCalendarDay(m_selected);
                event->accept();
                return;
            }
            break;
        default: break;
        }
        if (!plain || days == 0) {
            event->ignore();
            return;
        }
        const Calendar calendar = Calendar::current();
        if (const auto moved = calendar.date(CalendarComponent::day, days, m_selected)) {
            m_selected = calendar.startOfDay(*moved);
            if (!calendar.isDate(m_selected, m_month, CalendarComponent::month))
                showMonth(m_selected);
            refresh();
        }
        event->accept();
    }

private:
    static QDate civilDay(Date day) { return MacMonthLensRules::civilDate(day, Calendar::current()); }

    std::pair<QDate, QDate> heldDays() const
    {
        const MonthGridRange range = monthGridRange(m_month, WeekStarts::firstWeekday(WeekStarts::current()), Calendar::current());
        return {civilDay(range.lower), civilDay(range.upper)};
    }

    MacMonthDayEntries still(Date month)
    {
        if (!m_source.generation)
            return {};
        return m_stills.entries(month, m_source, WeekStarts::firstWeekday(WeekStarts::current()), {}, Calendar::current());
    }

    void showMonth(Date month)
    {
        const Date start = monthStart(month, Calendar::current());
        if (start == m_month)
            return;
        m_month = start;
        m_hold->setAnchor(civilDay(m_month));
        m_hold->setDays(heldDays());
        refresh();
    }

    void turn(int step)
    {
        if (const auto next = MacMonthLensRules::neighbourMonth(m_month, step, Calendar::current()))
            showMonth(*next);
    }

    void refresh()
    {
        const Calendar calendar = Calendar::current();
        const Date open = currentOpenDay();
        MacPageHeader::Config header;
        const bool sameYear = calendar.isDate(m_month, open, CalendarComponent::year);
        header.title = macFormattedDate(m_month, sameYear ? QStringLiteral("MMMM") : QStringLiteral("MMMMyyyy"), Locale::current());
        header.tabs = MacTabSection::calendar;
        header.showsSearch = true;
        QPointer<MacMonthLeastPage> self(this);
        header.paging = [self]() -> QList<QWidget*> {
            MacPagingActions paging;
            paging.unit = MacPagingUnit::month;
            paging.previousDay = [self] {
                if (self)
                    self->turn(-1);
            };
            paging.nextDay = [self] {
                if (self)
                    self->turn(1);
            };
            paging.goToToday = [self] {
                if (self)
                    self->showMonth(currentOpenDay());
            };
            MacDayPagingControls::Options options;
            options.showsTodayWord = true;
            options.advertisesShortcuts = false;
            return {new MacDayPagingControls(paging, options)};
        };
        m_header->reconfigure(header);

        MacMonthLensGrid::Config config;
        config.visibleMonth = m_month;
        config.selectedDay = m_selected;
        config.today = open;
        config.entries = still(m_month);
        config.host = MacMonthCellHost::still(nullptr);
        config.onSelect = [self](Date day) {
            if (!self)
                return;
            self->m_selected = Calendar::current().startOfDay(day);
            // The arrows walk on from the clicked day.
            self->setFocus(Qt::MouseFocusReason);
            self->refresh();
        };
        config.onOpen = [self](Date day) {
            if (self && self->m_nav)
                self->m_nav->openCalendarDay(day);
        };
        config.showsTodos = macMonthShowsTodos(appDefaults());
        MacMonthLensPaging paging;
        paging.page = m_month;
        paging.onTurn = [self](int step) {
            if (self)
                self->turn(step);
        };
        paging.onShown = [self](Date month) {
            if (self)
                self->showMonth(month);
        };
        paging.stillEntries = [self](Date month) { return self ? self->still(month) : MacMonthDayEntries(); };
        paging.stillSelection = [self](Date month) -> std::optional<Date> {
            if (self && Calendar::current().isDate(self->m_selected, month, CalendarComponent::month))
                return self->m_selected;
            return std::nullopt;
        };
        paging.hasDrawn = [self](Date month) { return self && self->m_month == month; };
        // The live grid draws the same stills.
        paging.isOneDrawing = [](Date) { return true; };
        paging.installScrollPaging = macScrollPagingInstaller(*m_paging, MacScrollPagingAxis::vertical);
        config.paging = std::move(paging);
        m_grid->setConfig(std::move(config));
    }

    QPointer<MacNavModel> m_nav;
    MacPageHeader* m_header = nullptr;
    MacMonthLensGrid* m_grid = nullptr;
    MacScrollPagingMonitor* m_paging = nullptr;
    MacTimelineStoreHold* m_hold = nullptr;
    MacMonthStills m_stills;
    MacMonthStills::Source m_source;
    Date m_month;
    Date m_selected;
};

} // namespace

QWidget* makeMacMonthPage(TevMacApp& app, QWidget* parent)
{
    return new MacMonthLeastPage(app, parent);
}

} // namespace tev
