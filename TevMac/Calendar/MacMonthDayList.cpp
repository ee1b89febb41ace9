#include "TevMac/Calendar/MacMonthDayList.h"

#include "Platform/Foundation/Locale.h"
#include "TevMac/Calendar/MacMonthDayListRules.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Day/MacAllDayChips.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPlanMenus.h"
#include "TevMac/Calendar/MacWeekRow.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/CapitalizingFirstLetter.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

namespace {

// Paper gradients over the scroll area's edges, as tall as the fades: rows passing under an
// edge fade out there.
class MacDayListFadeMask final : public QWidget {
public:
    explicit MacDayListFadeMask(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFade(MacScrollEdgeFade fade)
    {
        m_fade = fade;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor paper = macResolve(this, MacPaperStyle{});
        QColor clear = paper;
        clear.setAlphaF(0);
        if (m_fade.top > 0) {
            QLinearGradient g(0, 0, 0, m_fade.top);
            g.setColorAt(0, paper);
            g.setColorAt(1, clear);
            painter.fillRect(QRectF(0, 0, width(), m_fade.top), g);
        }
        if (m_fade.bottom > 0) {
            QLinearGradient g(0, height() - m_fade.bottom, 0, height());
            g.setColorAt(0, clear);
            g.setColorAt(1, paper);
            painter.fillRect(QRectF(0, height() - m_fade.bottom, width(), m_fade.bottom), g);
        }
    }

private:
    MacScrollEdgeFade m_fade;
};

QLabel* inkLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setContentsMargins(3, 0, 0, 0);
    return label;
}

} // namespace

MacMonthDayList::MacMonthDayList(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(int(listWidth));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);

    m_heading = inkLabel(dayTitle(m_in.day), TevFontMemo::system(14, TevFontMemo::Weight::semibold), this);
    m_heading->setAccessibleName(m_heading->text());
    m_layout->addWidget(m_heading);

    m_empty = inkLabel(ModelText::localized(QStringLiteral("Nothing planned")),
                       TevFontMemo::font(TevFontMemo::Design::serif, 14, TevFontMemo::Weight::regular, true), this);
    m_layout->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rowsHost = new QWidget;
    m_rowsHost->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(int(MacMonthDayListRules::rowSpacing));
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rowsHost);
    m_fadeMask = new MacDayListFadeMask(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MacMonthDayList::updateFade);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MacMonthDayList::updateFade);
    // The viewport has its final geometry only once its own resize comes.
    m_scroll->viewport()->installEventFilter(this);
    m_layout->addWidget(m_scroll);

    MacInkButton::Options options;
    options.restOpacity = 0.66;
    auto* openDay = new MacInkButton(ModelText::localized(QStringLiteral("Open day")), options, this);
    openDay->setLabelFont(TevFontMemo::system(13, TevFontMemo::Weight::semibold));
    openDay->setFocusPolicy(Qt::NoFocus);
    connect(openDay, &QAbstractButton::clicked, this, [this] { m_in.onOpenDay(); });
    m_openDay = openDay;
    m_layout->addWidget(openDay, 0, Qt::AlignLeft);

    rebuildRows();
}

QString MacMonthDayList::dayTitle(Date day)
{
    const QDate date = MacMonthLensRules::civilDate(day, Calendar::current());
    const QLocale locale(Locale::current().identifier());
    // Wide weekday, wide month and the day, in the locale's order and punctuation.
    QString text = locale.toString(date, QStringLiteral("dddd, MMMM d"));
    if (locale.language() != QLocale::English && locale.language() != QLocale::C)
        text = locale.toString(date, QLocale::LongFormat).remove(QString::number(date.year())).trimmed();
    while (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return capitalizingFirstLetter(text, Locale::current());
}

QString MacMonthDayList::heading() const
{
    return m_heading->text();
}

bool MacMonthDayList::showsNothingPlanned() const
{
    return !m_empty->isHidden();
}

std::vector<MacPlanOccurrence> MacMonthDayList::occurrences() const
{
    std::vector<MacPlanOccurrence> out;
    for (const MacMonthDayRow& row : m_in.content.rows)
        out.push_back(row.occurrence);
    return out;
}

std::optional<MacMonthDayRow> MacMonthDayList::selectedRow() const
{
    if (!m_selection)
        return std::nullopt;
    for (const MacMonthDayRow& row : m_in.content.rows)
        if (row.occurrence == *m_selection)
            return row;
    return std::nullopt;
}

void MacMonthDayList::setContent(MacMonthDayListContent content)
{
    const std::vector<MacPlanOccurrence> before = occurrences();
    m_in.content = std::move(content);
    const std::vector<MacPlanOccurrence> after = occurrences();
    if (before != after)
        m_selection = MacMonthDayListRules::reconcileSelection(m_selection, before, after);
    rebuildRows();
}

void MacMonthDayList::rebuildRows()
{
    // Old rows leave the stack at once (one of them may be running the callback that brought
    // the new rows) and are deleted later.
    for (MacWeekRow* row : m_rowViews) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rowViews.clear();
    delete m_allDay;
    m_allDay = nullptr;

    const bool hasRows = !m_in.content.rows.empty();
    const bool hasAllDay = !m_in.content.allDay.empty();
    if (hasAllDay) {
        auto* chips = new MacAllDayChips(m_in.content.allDay, [open = m_in.onOpenItem](const CalendarEvent& event) {
            open(DayItem::event(event));
        }, this);
        chips->openInCalendar = [actions = m_in.actions](const CalendarEvent& event) {
            if (actions)
                actions->openEventInCalendar(event);
        };
        m_allDay = chips;
        m_layout->insertWidget(1, chips);
    }
    m_empty->setVisible(!hasRows && !hasAllDay);
    m_scroll->setVisible(hasRows || hasAllDay);

    if (m_in.actions) {
        for (const MacMonthDayRow& data : m_in.content.rows) {
            auto* row = new MacWeekRow(*m_in.actions, data.item, m_in.day, m_rowsHost);
            row->setNumber(data.number);
            row->setIcon(data.isPinned ? std::optional<QString>(QStringLiteral("clock")) : std::nullopt);
            row->setCompleted(data.completed);
            const MacPlanOccurrence occurrence = data.occurrence;
            row->onSelect = [this, occurrence](MacRowClick) { select(occurrence, true); };
            row->onContextSelect = [this, occurrence] { select(occurrence, true); };
            // A single click selects; a double click opens (below).
            row->onOpen = nullptr;
            row->onToggle = [this, data] {
                if (m_in.actions)
                    m_in.actions->toggleCompletion(data.item, data.completed, m_in.day);
            };
            row->fillMenu = [this, data](QMenu* menu) {
                if (m_in.actions)
                    MacPlanMenus::fillQuickMenu(menu, *m_in.actions, data.item, data.completed, m_in.day, m_in.actives,
                                                MacPlanMenus::QuickMenuOptions::of(this));
            };
            row->installEventFilter(this);
            m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
            m_rowViews.push_back(row);
        }
    }
    refreshSelection();
    resizeViewport();
}

bool MacMonthDayList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        m_fadeMask->setGeometry(m_scroll->viewport()->geometry());
        updateFade();
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a row opens its item.
        for (size_t i = 0; i < m_rowViews.size(); ++i)
            if (watched == m_rowViews[i] && i < m_in.content.rows.size()) {
                m_in.onOpenItem(m_in.content.rows[i].item);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void MacMonthDayList::resizeViewport()
{
    m_rowsLayout->activate();
    std::vector<bool> isEvent;
    for (const MacMonthDayRow& row : m_in.content.rows)
        isEvent.push_back(row.item.isEvent());
    const std::vector<double> estimates = MacMonthDayListRules::estimatedRowHeights(
        isEvent, TevFontMemo::serif(14, TevFontMemo::Weight::medium), TevFontMemo::system(11.5, TevFontMemo::Weight::regular));
    // Rows wrap to the list's width, known before they are laid out: measured there, not at
    // the width a row has before its first layout. The list, not the scroll area, decides
    // whether the rows scroll: only rows taller than the limit get the scroll bar, and then
    // they are measured again beside it.
    const QMargins margins = m_layout->contentsMargins();
    const int fullWidth = int(listWidth) - margins.left() - margins.right();
    const auto measure = [&](int width) {
        std::vector<double> heights;
        for (size_t i = 0; i < m_rowViews.size(); ++i) {
            const double measured = m_rowViews[i]->heightForWidth(width);
            heights.push_back(measured > 0 ? measured : estimates[i]);
        }
        return heights;
    };
    std::vector<double> heights = measure(fullWidth);
    const bool scrolls = MacMonthDayListRules::contentHeight(heights) > MacMonthDayListRules::heightLimit;
    const int rowsWidth = scrolls ? fullWidth - m_scroll->verticalScrollBar()->sizeHint().width() : fullWidth;
    if (scrolls)
        heights = measure(rowsWidth);
    m_scroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const double content = MacMonthDayListRules::contentHeight(heights);
    const double cap = MacMonthDayListRules::viewportCap(heights);
    // The stack is exactly as tall as its rows (a resizable scroll area would keep it as tall
    // as the viewport it had before this height was set).
    m_rowsHost->resize(rowsWidth, int(std::ceil(content)));
    m_scroll->setFixedHeight(int(std::ceil(std::min(cap, content))));
    m_fadeMask->setGeometry(m_scroll->viewport()->geometry());
    m_fadeMask->raise();
    updateFade();
    adjustSize();
}

void MacMonthDayList::updateFade()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const double visibleTop = bar->value();
    const double visibleHeight = m_scroll->viewport()->height();
    const double content = bar->maximum() + visibleHeight;
    const MacScrollEdgeFade fade = MacMonthDayListRules::edgeFade(visibleTop, visibleTop + visibleHeight, content);
    if (fade == m_fade)
        return;
    m_fade = fade;
    static_cast<MacDayListFadeMask*>(m_fadeMask)->setFade(fade);
}

void MacMonthDayList::select(const MacPlanOccurrence& occurrence, bool takesFocus)
{
    m_selection = occurrence;
    if (takesFocus)
        setFocus(Qt::MouseFocusReason);
    refreshSelection();
    for (size_t i = 0; i < m_rowViews.size() && i < m_in.content.rows.size(); ++i)
        if (m_in.content.rows[i].occurrence == occurrence)
            m_scroll->ensureWidgetVisible(m_rowViews[i], 0, 0);
}

void MacMonthDayList::refreshSelection()
{
    for (size_t i = 0; i < m_rowViews.size() && i < m_in.content.rows.size(); ++i) {
        m_rowViews[i]->setSelected(m_selection && *m_selection == m_in.content.rows[i].occurrence);
        m_rowViews[i]->setKeyFocused(m_focused);
    }
}

bool MacMonthDayList::moveSelection(int step)
{
    const auto next = MacMonthDayListRules::moveSelection(m_selection, occurrences(), step);
    if (!next)
        return false;
    if (!(m_selection == next))
        select(*next, false);
    return true;
}

bool MacMonthDayList::selectEdge(bool last)
{
    const auto edge = MacMonthDayListRules::selectEdge(occurrences(), last);
    if (!edge)
        return false;
    select(*edge, false);
    return true;
}

bool MacMonthDayList::toggleSelected()
{
    const std::optional<MacMonthDayRow> row = selectedRow();
    if (!row)
        return false;
    // The plan actions announce the completion only when they changed a row.
    if (m_in.actions)
        m_in.actions->toggleCompletion(row->item, row->completed, m_in.day);
    return true;
}

bool MacMonthDayList::openSelected()
{
    const std::optional<MacMonthDayRow> row = selectedRow();
    if (!row)
        return false;
    m_in.onOpenItem(row->item);
    return true;
}

void MacMonthDayList::deleteSelected()
{
    const std::optional<MacMonthDayRow> row = selectedRow();
    if (!row || !m_in.actions)
        return;
    if (const DayItem::Event* event = row->item.asEvent()) {
        if (event->event.allowsModifications)
            m_in.actions->confirmDeleteEvent(event->event);
        else
            macBeep();
    } else if (const Todo* todo = row->item.asTodo()) {
        m_in.actions->deleteTodo(*todo);
    }
}

void MacMonthDayList::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Up: handled = moveSelection(-1); break;
    case Qt::Key_Down: handled = moveSelection(1); break;
    case Qt::Key_Home: handled = selectEdge(false); break;
    case Qt::Key_End: handled = selectEdge(true); break;
    case Qt::Key_Space:
        // Held down, Space toggles once.
        handled = event->isAutoRepeat() ? bool(selectedRow()) : toggleSelected();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter: handled = openSelected(); break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (!event->isAutoRepeat())
            deleteSelected();
        handled = bool(selectedRow());
        break;
    default: break;
    }
    if (handled)
        event->accept();
    else
        event->ignore();
}

void MacMonthDayList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_askedFocus) {
        m_askedFocus = true;
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

void MacMonthDayList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_focused = true;
    refreshSelection();
}

void MacMonthDayList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_focused = false;
    refreshSelection();
}

} // namespace tev
