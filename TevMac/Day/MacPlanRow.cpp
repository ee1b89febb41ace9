#include "TevMac/Day/MacPlanRow.h"

#include "TevMac/Calendar/OpenDay.h"
#include "TevMac/Kit/MacDoneSweep.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tev {

namespace {

QDate planRowQDate(Date day)
{
    const auto parts = Calendar::current().dateComponents(
        {CalendarComponent::year, CalendarComponent::month, CalendarComponent::day}, day);
    return QDate(parts.year.value_or(1), parts.month.value_or(1), parts.day.value_or(1));
}

// The day picker shown under a row: a popup that reports when it closes.
class MacPlanRowPicker final : public QWidget {
public:
    MacPlanRowPicker(QWidget* content, std::function<void()> closed)
        : QWidget(nullptr, Qt::Popup), m_closed(std::move(closed))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(content);
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (auto closed = std::exchange(m_closed, nullptr))
            closed();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

// ---- Tile ----------------------------------------------------------------------------------

MacNumberTile::MacNumberTile(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(32, 32);
    setCursor(Qt::ArrowCursor);
}

void MacNumberTile::setNumber(std::optional<int> number)
{
    m_number = number;
    update();
}

void MacNumberTile::setIcon(std::optional<QString> icon)
{
    m_icon = std::move(icon);
    update();
}

void MacNumberTile::setCompleted(bool completed)
{
    m_completed = completed;
    setToolTip(completed ? ModelText::localized(QStringLiteral("Uncomplete")) : ModelText::localized(QStringLiteral("Complete")));
    update();
}

QString MacNumberTile::face() const
{
    if (m_hovered)
        return m_completed ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("checkmark");
    if (m_completed)
        return QStringLiteral("checkmark");
    if (m_icon)
        return *m_icon;
    if (m_number)
        return QLocale().toString(*m_number);
    return {};
}

void MacNumberTile::paintEvent(QPaintEvent*)
{
    const auto env = ThemeEnvironmentValues::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(tile, ThemeTileStyle{0, m_completed && !m_hovered}.resolve(env).toQColor());
    const QColor onTile = ThemeOnTileStyle{}.resolve(env).toQColor();
    const QString shown = face();
    const bool isNumber = !m_hovered && !m_completed && !m_icon && m_number;
    if (isNumber) {
        painter.setFont(TevFontMemo::serif(14, TevFontMemo::Weight::medium));
        painter.setPen(onTile);
        painter.drawText(rect(), Qt::AlignCenter, shown);
    } else if (!shown.isEmpty()) {
        const double side = macSymbolSide(12);
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        if (macHasSymbol(shown)) {
            macPaintSymbol(painter, shown, box, onTile);
        } else {
            // Symbols the kit does not carry are drawn as their nearest glyph.
            painter.setFont(TevFontMemo::system(12, TevFontMemo::Weight::medium));
            painter.setPen(onTile);
            painter.drawText(rect(), Qt::AlignCenter,
                             shown == QStringLiteral("arrow.uturn.backward") ? QStringLiteral("↩") : QStringLiteral("•"));
        }
    }
}

void MacNumberTile::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void MacNumberTile::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

// ---- Row -----------------------------------------------------------------------------------

MacPlanRow::MacPlanRow(MacPlanActions& actions, DayItem item, Date day, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_item(std::move(item)), m_day(day)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_tile = new MacNumberTile(content);
    m_title = new MacDoneSweep(planItemTitle(m_item), false, content);
    m_title->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    m_title->setLineSpacing(3);
    m_title->setWraps(true);
    m_title->setMaxLines(m_item.isEvent() ? 0 : 6);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_title, MacAccessibleDescription::hidden());
    m_trailing = new QLabel(content);
    m_trailing->setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, 13, TevFontMemo::Weight::regular));
    m_trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
    macSetAccessible(m_trailing, MacAccessibleDescription::hidden());
    // The tile and the trailing text sit on the title's first line.
    row->addWidget(m_tile, 0, Qt::AlignTop);
    row->addWidget(m_title, 1);
    row->addWidget(m_trailing, 0, Qt::AlignTop);
    m_surface = new MacRowSurface(content, 7, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_surface);

    macInstallPlanAccessibility();
    connect(m_tile, &QAbstractButton::clicked, this, [this] {
        if (onToggle)
            onToggle();
    });
    connect(&m_actions, &MacPlanActions::moveRequestChanged, this, &MacPlanRow::moveRequestChanged);
    refresh();
}

MacPlanRow::~MacPlanRow()
{
    if (m_picker)
        m_picker->deleteLater();
}

void MacPlanRow::setNumber(std::optional<int> number)
{
    m_number = number;
    m_tile->setNumber(number);
    refresh();
}

void MacPlanRow::setIcon(std::optional<QString> icon) { m_tile->setIcon(std::move(icon)); }

void MacPlanRow::setCompleted(bool completed)
{
    m_completed = completed;
    refresh();
}

void MacPlanRow::setSelected(bool selected)
{
    m_state.isSelected = selected;
    refresh();
}

void MacPlanRow::setKeyFocused(bool focused)
{
    m_state.isKeyFocused = focused;
    refresh();
}

void MacPlanRow::setRun(std::optional<int> run)
{
    m_run = m_item.isTodo() ? run : std::nullopt;
    refresh();
}

QString MacPlanRow::trailingText() const
{
    if (const auto* event = m_item.asEvent())
        return event->event.timeLabel(m_day);
    return m_run ? QStringLiteral("🔥 ") + QLocale().toString(*m_run) : QString();
}

void MacPlanRow::refresh()
{
    m_tile->setCompleted(m_completed);
    m_title->setDone(m_completed);
    m_surface->setState(m_state);
    const auto env = ThemeEnvironmentValues::of(this);
    QColor meta = ThemeInkMetaStyle{}.resolve(env).toQColor();
    if (m_completed && m_item.isEvent())
        meta = MacStruckInkStyle{}.resolve(env).toQColor(); // a done event's time reads struck, like its title
    QPalette palette = m_trailing->palette();
    palette.setColor(QPalette::WindowText, meta);
    m_trailing->setPalette(palette);
    m_trailing->setText(trailingText());
    const QString title = planItemTitle(m_item);
    setAccessibleName(accessibilityLabel(m_number, title));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&changed);
    }
    const QString tileName = ModelText::format(m_completed ? QStringLiteral("Mark %@ not done") : QStringLiteral("Complete %@"), {title});
    m_tile->setAccessibleName(tileName);
    macSetAccessible(m_tile, MacAccessibleDescription::of(QAccessible::Button,
                                                          ModelText::localized(m_completed ? QStringLiteral("Done")
                                                                                           : QStringLiteral("Not done"))));
}

QString MacPlanRow::planAccessibleValue() const
{
    const std::optional<QString> time =
        m_item.isEvent() ? std::optional<QString>(m_item.asEvent()->event.timeLabel(m_day)) : std::nullopt;
    return accessibilityValue(m_item.isEvent(), time, m_completed, m_run);
}

QStringList MacPlanRow::planActionNames() const { return {QAccessibleActionInterface::pressAction()}; }

void MacPlanRow::planDoAction(const QString& name)
{
    if (name != QAccessibleActionInterface::pressAction())
        return;
    if (onSelect)
        onSelect(MacRowClick::plain);
    if (onOpen)
        onOpen();
}

QString MacPlanRow::accessibilityLabel(std::optional<int> number, const QString& title)
{
    if (!number)
        return title;
    return ModelText::format(QStringLiteral("%lld. %@"), {QString::number(*number), title});
}

QString MacPlanRow::accessibilityValue(bool isEvent, const std::optional<QString>& time, bool completed,
                                       std::optional<int> run)
{
    if (isEvent) {
        return ModelText::format(completed ? QStringLiteral("Event, %@, done") : QStringLiteral("Event, %@, not done"),
                                 {time.value_or(QString())});
    }
    QString value = ModelText::localized(completed ? QStringLiteral("To-do, done") : QStringLiteral("To-do, not done"));
    if (run)
        value += QStringLiteral(", ") + ModelText::format(ModelText::plural(QStringLiteral("%lld-day streak"), *run),
                                                          {QString::number(*run)});
    return value;
}

// ---- Clicks --------------------------------------------------------------------------------

void MacPlanRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const auto modifiers = event->modifiers();
    // The Meta key plays the other platform's Control: the list's context menu answers it.
    if (modifiers & Qt::MetaModifier)
        return;
    const MacRowClick kind = (modifiers & Qt::ControlModifier) ? MacRowClick::toggle
                             : (modifiers & Qt::ShiftModifier) ? MacRowClick::extend
                                                               : MacRowClick::plain;
    if (onSelect)
        onSelect(kind);
    if (kind == MacRowClick::plain && onOpen)
        onOpen();
}

void MacPlanRow::mouseDoubleClickEvent(QMouseEvent*)
{
    // The first click of a double click has already opened the item.
}

void MacPlanRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_state.hovering = true;
    refresh();
}

void MacPlanRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_state.hovering = false;
    refresh();
}

// ---- Day picker ----------------------------------------------------------------------------

void MacPlanRow::moveRequestChanged()
{
    const bool target = m_actions.isMoveTarget(m_item, m_day);
    if (!target) {
        closePicker();
        return;
    }
    if (m_picker)
        return;
    const Date selected = m_item.isTodo() ? m_item.asTodo()->dueDate : m_day;
    QPointer<MacPlanActions> actions(&m_actions);
    const auto pick = [actions](Date day) {
        if (actions)
            actions->completeMove(day);
    };
    QWidget* content = nullptr;
    if (pickerFactory) {
        content = pickerFactory(selected, pick);
    } else {
        auto* calendar = new QCalendarWidget;
        calendar->setSelectedDate(planRowQDate(selected));
        calendar->setCurrentPage(planRowQDate(selected).year(), planRowQDate(selected).month());
        connect(calendar, &QCalendarWidget::clicked, calendar, [pick](const QDate& date) {
            if (const auto day = Calendar::current().date(date.year(), date.month(), date.day()))
                pick(*day);
        });
        content = calendar;
    }
    QPointer<MacPlanRow> self(this);
    auto* picker = new MacPlanRowPicker(content, [self] {
        // Closing the picker at the row it names withdraws the request.
        if (self && self->m_actions.isMoveTarget(self->m_item, self->m_day))
            self->m_actions.setMoveRequest(std::nullopt);
    });
    m_picker = picker;
    picker->adjustSize();
    picker->move(mapToGlobal(QPoint((width() - picker->width()) / 2, height())));
    picker->show();
}

void MacPlanRow::closePicker()
{
    if (m_picker) {
        m_picker->close();
        m_picker = nullptr;
    }
}

} // namespace tev
