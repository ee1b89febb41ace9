#include "TevMac/Calendar/MacMonthCell.h"

#include "Platform/Foundation/AppDefaults.h"
#include "TevMac/Calendar/MacMiniPlanTile.h"
#include "TevMac/Calendar/MacMonthDayList.h"
#include "TevMac/Calendar/MacMonthEntryLine.h"
#include "TevMac/Calendar/MacMonthLensRules.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Day/MacMonthGrid.h"
#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Day/MacPopupPicker.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacRowDragging.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/MacMonthTodos.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Models/DayHelpers.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace tev {

namespace {

QFont numberFont(bool strong)
{
    return TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 14,
                             strong ? TevFontMemo::Weight::semibold : TevFontMemo::Weight::medium);
}

QFont foldFont(bool overflow)
{
    return TevFontMemo::system(11.5, overflow ? TevFontMemo::Weight::medium : TevFontMemo::Weight::regular);
}

} // namespace

// ---- fold line

MacMonthFoldLine::MacMonthFoldLine(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(int(MacMonthEntryLine::height));
}

void MacMonthFoldLine::setLine(const QString& text, bool done, bool repeatTile, bool overflow)
{
    setText(text);
    setAccessibleName(text);
    m_done = done;
    m_overflow = overflow;
    if (repeatTile && !m_tile) {
        m_tile = new MacMiniRepeatTile(this);
        m_tile->move(int(MacMonthEntryLine::inset), int((MacMonthEntryLine::height - 10) / 2));
        m_tile->show();
    } else if (!repeatTile && m_tile) {
        delete m_tile;
        m_tile = nullptr;
    }
    update();
}

QSize MacMonthFoldLine::sizeHint() const
{
    const double left = MacMonthEntryLine::inset + (m_tile ? 10 + MacMonthEntryLine::spacing : 0);
    return {int(std::ceil(left + QFontMetricsF(foldFont(m_overflow)).horizontalAdvance(text()) + MacMonthEntryLine::inset)),
            int(MacMonthEntryLine::height)};
}

void MacMonthFoldLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const double left = MacMonthEntryLine::inset + (m_tile ? 10 + MacMonthEntryLine::spacing : 0);
    painter.setFont(foldFont(m_overflow));
    painter.setPen(macColor(ThemeInkStyle{}.resolve(env)));
    painter.setOpacity((m_hovering ? 1.0 : 0.66) * macStruckDimOpacity(m_done, env.increasedContrast));
    const double right = width() - MacMonthEntryLine::inset;
    painter.drawText(QRectF(left, 0, std::max(0.0, right - left), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, std::max(0.0, right - left)));
}

void MacMonthFoldLine::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MacMonthFoldLine::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- cell

MacMonthCell::MacMonthCell(QWidget* parent) : QWidget(parent)
{
    macInstallMonthAccessibility();
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
}

MacMonthCell::~MacMonthCell()
{
    if (m_popover)
        m_popover->close();
}

void MacMonthCell::setConfig(Config config)
{
    const Calendar calendar = Calendar::current();
    config.day = calendar.startOfDay(config.day);
    m_config = std::move(config);
    setAccessibleName(macDayAccessibilityLabel(m_config.day, m_config.today, calendar));
    watchState();
    rebuildLines();
    update();
}

void MacMonthCell::watchState()
{
    if (m_watched == m_config.host.state)
        return;
    for (const auto& c : m_watches)
        disconnect(c);
    m_watches.clear();
    m_watched = m_config.host.state;
    if (!m_watched)
        return;
    m_watches.push_back(connect(m_watched, &MacMonthCellState::dropDayChanged, this, [this] {
        m_wasDropTarget = isDropTarget();
        update();
    }));
    m_watches.push_back(connect(m_watched, &MacMonthCellState::listDayChanged, this, &MacMonthCell::listDayChanged));
}

void MacMonthCell::rebuildLines()
{
    const MacMonthCellLines::Folded folded = MacMonthCellLines::foldedLines(m_config.entries, m_config.layout.showsTodos);
    m_fit = MacMonthCellLines::fit(folded.lines, folded.summaries, m_config.layout.capacity);

    // Lines are kept by their key, so hover and an open picker survive a redraw.
    QHash<MacMonthEntry::LineKey, MacMonthEntryLine*> kept;
    m_lineOrder.clear();
    const bool anchors = !isListDay();
    for (const MacMonthEntry& entry : m_fit.shown) {
        MacMonthEntryLine* line = m_lines.take(entry.lineKey());
        if (line) {
            line->setEntry(entry, m_config.host);
        } else {
            line = new MacMonthEntryLine(entry, m_config.day, m_config.host, this);
            line->show();
        }
        line->setShows(m_config.layout.showsTime, m_config.layout.showsTile);
        line->setAnchorsPopovers(anchors);
        line->onSelect = [this] { m_config.onSelect(m_config.day); };
        line->onOpenDay = [this](Date day) { m_config.onOpen(day); };
        kept.insert(entry.lineKey(), line);
        m_lineOrder.push_back(line);
    }
    qDeleteAll(m_lines);
    m_lines = std::move(kept);

    if (m_fit.hidden > 0 && !m_overflow) {
        m_overflow = new MacMonthFoldLine(this);
        connect(m_overflow, &QAbstractButton::clicked, this, [this] { m_config.host.setListDay(m_config.day); });
        m_overflow->show();
    } else if (m_fit.hidden == 0 && m_overflow) {
        delete m_overflow;
        m_overflow = nullptr;
    }
    if (m_overflow)
        m_overflow->setLine(ModelText::format(QStringLiteral("+%lld more"), {QString::number(m_fit.hidden)}), false, false, true);

    while (m_folds.size() > m_fit.summaries.size()) {
        delete m_folds.back();
        m_folds.pop_back();
    }
    while (m_folds.size() < m_fit.summaries.size()) {
        auto* fold = new MacMonthFoldLine(this);
        connect(fold, &QAbstractButton::clicked, this, [this] { m_config.host.setListDay(m_config.day); });
        fold->show();
        m_folds.push_back(fold);
    }
    for (size_t i = 0; i < m_folds.size(); ++i) {
        const MacMonthSummary& summary = m_fit.summaries[i];
        m_folds[i]->setLine(MacMonthSummary::title(summary.kind, summary.count), summary.allDone,
                            summary.kind == MacMonthSummary::Kind::routine && m_config.layout.showsTile, false);
    }
    layoutLines();
}

void MacMonthCell::layoutLines()
{
    // Lines reach 4 points past the cell's padding on both sides; their own inset brings their
    // text back to it.
    const int x = int(padding - MacMonthEntryLine::inset);
    const int w = std::max(0, int(width() - 2 * padding + 2 * MacMonthEntryLine::inset));
    double y = padding + headHeight;
    const auto place = [&](QWidget* line) {
        line->setGeometry(x, int(y), w, int(MacMonthEntryLine::height));
        y += MacMonthEntryLine::height + MacMonthEntryLine::spacing;
    };
    for (MacMonthEntryLine* line : m_lineOrder)
        place(line);
    if (m_overflow)
        place(m_overflow);
    for (MacMonthFoldLine* fold : m_folds)
        place(fold);
}

void MacMonthCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLines();
}

std::vector<MacMonthEntryLine*> MacMonthCell::entryLines() const
{
    return m_lineOrder;
}

std::vector<MacMonthFoldLine*> MacMonthCell::foldLines() const
{
    return m_folds;
}

QString MacMonthCell::numberText() const
{
    const Calendar calendar = Calendar::current();
    const int dayOfMonth = calendar.component(CalendarComponent::day, m_config.day);
    if (dayOfMonth == 1)
        return localizedDateString(m_config.day, QStringLiteral("MMMd"));
    return QString::number(dayOfMonth);
}

QRectF MacMonthCell::numberRect() const
{
    const bool chip = m_config.isToday || m_config.isSelected;
    const double textWidth = QFontMetricsF(numberFont(chip)).horizontalAdvance(numberText());
    const double w = chip ? std::max(25.0, textWidth + 12) : textWidth;
    return {padding, padding + (headHeight - numberHeight) / 2, w, numberHeight};
}

bool MacMonthCell::isDropTarget() const
{
    const auto drop = m_config.host.dropDay();
    return drop && Calendar::current().isDate(*drop, m_config.day);
}

bool MacMonthCell::isListDay() const
{
    const auto list = m_config.host.listDay();
    return list && Calendar::current().isDate(*list, m_config.day);
}

double MacMonthCell::washOpacity() const
{
    if (isDropTarget())
        return 0.28;
    return m_hovering ? 0.16 : 0;
}

void MacMonthCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    if (const double wash = washOpacity(); wash > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(macColor(MacWashStyle{wash}.resolve(env)));
        painter.drawPath(macRoundedRect(QRectF(rect()), 10));
    }
    const QRectF number = numberRect();
    QColor ink = macColor(ThemeInkStyle{}.resolve(env));
    if (m_config.isToday) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(macColor(ThemeBrandStyle{}.resolve(env)));
        painter.drawPath(macRoundedRect(number, 6));
        ink = macColor(ThemeOnBrandStyle{}.resolve(env));
    } else if (m_config.isSelected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(macColor(MacInkWashStyle{0.12}.resolve(env)));
        painter.drawPath(macRoundedRect(number, 6));
        macPaintContrastEdge(painter, this, number, MacShape{6});
    } else if (!m_config.inMonth) {
        ink = macColor(MacFaintInkStyle{}.resolve(env));
    }
    painter.setFont(numberFont(m_config.isToday || m_config.isSelected));
    painter.setPen(ink);
    painter.drawText(number, Qt::AlignCenter, numberText());
}

void MacMonthCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void MacMonthCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    macRouteRowClick(macClassifyRowClick(event), [this](MacRowClick) { m_config.onSelect(m_config.day); }, [] {});
}

void MacMonthCell::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool onNumber = numberRect().contains(event->position());
    macRouteRowClick(macClassifyRowClick(event), [](MacRowClick) {}, [&] {
        if (onNumber)
            m_config.onOpen(m_config.day);
        else
            m_config.host.onNewTodo(m_config.day);
    });
}

void MacMonthCell::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void MacMonthCell::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

// ---- drops

bool MacMonthCell::takesDrag(const QMimeData* mime, const QObject* source) const
{
    if (!mime)
        return false;
    if (source && mime->hasFormat(QLatin1String(macPlanRowsMimeType)))
        return true;
    return mime->hasText();
}

void MacMonthCell::setTargeted(bool targeted)
{
    const Calendar calendar = Calendar::current();
    if (targeted) {
        const auto carrying = m_config.host.carrying();
        if (!(carrying && calendar.isDate(carrying->day, m_config.day))) {
            m_config.host.setDropDay(m_config.day);
            m_wasDropTarget = true;
            return;
        }
    }
    if (m_wasDropTarget || isDropTarget())
        m_config.host.setDropDay(std::nullopt);
    m_wasDropTarget = false;
}

bool MacMonthCell::drop(const QMimeData* mime, const QObject* source)
{
    m_config.host.setDropDay(std::nullopt);
    m_wasDropTarget = false;
    if (!mime)
        return false;
    if (source && mime->hasFormat(QLatin1String(macPlanRowsMimeType))) {
        // A drag of several rows acts on the first.
        const std::vector<QString> values = MacRowDragging::decodePayloads(mime->data(QLatin1String(macPlanRowsMimeType)));
        return !values.empty() && m_config.host.onDrop(values.front(), m_config.day);
    }
    if (mime->hasText())
        return m_config.host.onDropText(mime->text(), m_config.day);
    return false;
}

void MacMonthCell::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrag(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void MacMonthCell::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDrag(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MacMonthCell::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void MacMonthCell::dropEvent(QDropEvent* event)
{
    if (drop(event->mimeData(), event->source())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- menu and list

void MacMonthCell::fillMenu(QMenu* menu)
{
    const Date day = m_config.day;
    MacPlanPaperMenu paper;
    paper.onNewTodo = [host = m_config.host, day] { host.onNewTodo(day); };
    paper.onNewEvent = [host = m_config.host, day] { host.onNewEvent(day); };
    paper.onOpenDay = [open = m_config.onOpen, day] { open(day); };
    paper.onAccessChange = [] {};
    if (m_config.host.actions && m_config.host.actions->calendar()) {
        paper.fill(*menu, *m_config.host.actions->calendar());
    } else {
        menu->addAction(ModelText::localized(QStringLiteral("New To-Do")), paper.onNewTodo);
        menu->addAction(ModelText::localized(QStringLiteral("New Event")), paper.onNewEvent);
        menu->addAction(ModelText::localized(QStringLiteral("Open Day")), paper.onOpenDay);
    }
    menu->addSeparator();
    QAction* toggle = menu->addAction(ModelText::localized(QStringLiteral("Show To-Dos in Month")));
    toggle->setCheckable(true);
    toggle->setChecked(macMonthShowsTodos(appDefaults()));
    QObject::connect(toggle, &QAction::toggled, menu, [](bool on) { setMacMonthShowsTodos(on, appDefaults()); });
}

void MacMonthCell::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    fillMenu(&menu);
    menu.exec(event->globalPos());
    event->accept();
}

void MacMonthCell::listDayChanged()
{
    const bool open = isListDay();
    for (MacMonthEntryLine* line : m_lineOrder)
        line->setAnchorsPopovers(!open);
    if (!open) {
        if (m_popover)
            m_popover->close();
        return;
    }
    if (m_popover || !isVisible())
        return;
    const MacMonthCellHost host = m_config.host;
    const Date day = m_config.day;
    QPointer<MacMonthCell> self(this);
    MacMonthDayList::Inputs inputs;
    inputs.day = day;
    inputs.content = host.dayList(day);
    inputs.actions = host.actions;
    inputs.actives = [actives = host.actives, day] { return actives(day); };
    inputs.onOpenItem = [host, day](const DayItem& item) {
        host.setListDay(std::nullopt);
        host.onLineOpened();
        QTimer::singleShot(0, host.actions, [actions = host.actions, item, day] {
            if (actions)
                actions->openEditor(item, day);
        });
    };
    inputs.onOpenDay = [self, host, day] {
        host.setListDay(std::nullopt);
        if (self)
            self->m_config.onOpen(day);
    };
    auto* list = new MacMonthDayList(std::move(inputs));
    auto* popover = new MacPopupPicker(list, [self, host, day] {
        const auto listDay = host.listDay();
        if (listDay && Calendar::current().isDate(*listDay, day))
            host.setListDay(std::nullopt);
    });
    m_popover = popover;
    popover->showFitted(mapToGlobal(QPoint(width() + 4, 0)), QRect(mapToGlobal(QPoint(0, 0)), size()));
}

// ---- accessibility

QString MacMonthCell::monthAccessibleValue() const
{
    return monthDayAccessibilityValue(m_config.isToday, false, false);
}

QStringList MacMonthCell::monthActionNames() const
{
    return {ModelText::localized(QStringLiteral("Open Day")), ModelText::localized(QStringLiteral("New To-Do"))};
}

void MacMonthCell::monthDoAction(const QString& name)
{
    if (name == ModelText::localized(QStringLiteral("Open Day")))
        m_config.onOpen(m_config.day);
    else if (name == ModelText::localized(QStringLiteral("New To-Do")))
        m_config.host.onNewTodo(m_config.day);
}

} // namespace tev
