#include "TevMac/Day/MacAllDayChips.h"

#include "TevMac/Day/MacPlanAccessible.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Models/ModelText.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {

constexpr double chipSpacing = 8;

QFont allDayChipFont() { return TevFontMemo::serif(13.5, TevFontMemo::Weight::regular); }

class MacAllDayChip final : public QAbstractButton, public MacPlanAccessibleHost {
public:
    MacAllDayChip(MacAllDayChips* owner, CalendarEvent event, std::function<void(const CalendarEvent&)> onOpen)
        : QAbstractButton(owner), m_owner(owner), m_event(std::move(event)), m_onOpen(std::move(onOpen))
    {
        setText(m_event.title);
        setToolTip(MacAllDayChips::helpText(m_event));
        setAccessibleName(m_event.title);
        macInstallPlanAccessibility();
        connect(this, &QAbstractButton::clicked, this, [this] { m_onOpen(m_event); });
    }
    QString planAccessibleValue() const override { return ModelText::localized(QStringLiteral("All day")); }
    QStringList planActionNames() const override
    {
        return {QAccessibleActionInterface::pressAction(), ModelText::localized(QStringLiteral("Open in Calendar"))};
    }
    void planDoAction(const QString& name) override
    {
        if (name == QAccessibleActionInterface::pressAction())
            m_onOpen(m_event);
        else if (name == ModelText::localized(QStringLiteral("Open in Calendar")) && m_owner->openInCalendar)
            m_owner->openInCalendar(m_event);
    }
    EventOccurrenceRef occurrence() const { return EventOccurrenceRef::of(m_event); }
    QSize sizeHint() const override
    {
        return MacAllDayChips::Face::sizeFor(m_event.title);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        MacAllDayChips::Face::paint(painter, this, m_event.title, m_owner->hovered() == occurrence() ? 0.86 : 1.0);
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_owner->chipEntered(occurrence());
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_owner->chipLeft(occurrence());
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu;
        menu.addAction(ModelText::localized(QStringLiteral("Show Details")), this, [this] { m_onOpen(m_event); });
        menu.addAction(ModelText::localized(QStringLiteral("Open in Calendar")), this, [this] {
            if (m_owner->openInCalendar)
                m_owner->openInCalendar(m_event);
        });
        menu.exec(event->globalPos());
    }
    bool hitButton(const QPoint& pos) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 9, 9);
        return shape.contains(pos);
    }

private:
    MacAllDayChips* m_owner;
    CalendarEvent m_event;
    std::function<void(const CalendarEvent&)> m_onOpen;
};

} // namespace

MacAllDayChips::Face::Face(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MacAllDayChips::Face::sizeFor(const QString& title)
{
    const QFontMetricsF metrics(allDayChipFont());
    return QSizeF(std::ceil(metrics.horizontalAdvance(title)) + 22, std::ceil(metrics.height()) + 11).toSize();
}

void MacAllDayChips::Face::paint(QPainter& painter, const QWidget* widget, const QString& title, double opacity)
{
    const auto env = ThemeEnvironmentValues::of(widget);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget->rect()), 9, 9);
    painter.fillPath(shape, ThemeTileStyle{0, false}.resolve(env).toQColor());
    painter.setFont(allDayChipFont());
    painter.setPen(ThemeOnTileStyle{}.resolve(env).toQColor());
    const QRectF text = QRectF(widget->rect()).adjusted(11, 5.5, -11, -5.5);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     QFontMetricsF(allDayChipFont()).elidedText(title, Qt::ElideRight, text.width()));
    painter.restore();
}

void MacAllDayChips::Face::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, this, m_title, 1.0);
}

MacAllDayChips::MacAllDayChips(std::vector<CalendarEvent> events, std::function<void(const CalendarEvent&)> onOpen,
                               QWidget* parent)
    : QWidget(parent), m_events(std::move(events)), m_onOpen(std::move(onOpen))
{
    for (const auto& event : m_events)
        new MacAllDayChip(this, event, [this](const CalendarEvent& chosen) {
            if (m_onOpen)
                m_onOpen(chosen);
        });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QList<QAbstractButton*> MacAllDayChips::chips() const
{
    return findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void MacAllDayChips::chipEntered(const EventOccurrenceRef& occurrence)
{
    m_hovered = occurrence;
    for (auto* chip : chips())
        chip->update();
}

void MacAllDayChips::chipLeft(const EventOccurrenceRef& occurrence)
{
    if (m_hovered != occurrence)
        return;
    m_hovered.reset();
    for (auto* chip : chips())
        chip->update();
}

QString MacAllDayChips::helpText(const CalendarEvent& event)
{
    if (event.isAllDay)
        return event.title + u'\n' + event.calendarTitle;
    return event.title + u'\n' + event.timeRangeText() + QStringLiteral(" · ") + event.calendarTitle;
}

int MacAllDayChips::place(int width, bool apply) const
{
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    for (auto* chip : chips()) {
        QSize size = chip->sizeHint();
        size.setWidth(std::min(size.width(), std::max(width, 1)));
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + chipSpacing;
            lineHeight = 0;
        }
        if (apply)
            chip->setGeometry(QRect(QPoint(int(x), int(y)), size));
        x += size.width() + chipSpacing;
        lineHeight = std::max(lineHeight, double(size.height()));
    }
    return int(std::ceil(y + lineHeight));
}

int MacAllDayChips::heightForWidth(int width) const { return place(width, false); }

QSize MacAllDayChips::sizeHint() const
{
    int width = 0;
    for (auto* chip : chips())
        width += chip->sizeHint().width() + int(chipSpacing);
    return {std::max(0, width - int(chipSpacing)), heightForWidth(std::max(width, 1))};
}

void MacAllDayChips::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place(width(), true);
}

} // namespace tev
