#include "TevMac/Day/MacEventDetails.h"

#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Kit/MacInkButton.h"
#include "TevMac/Kit/MacMenuPicker.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>

namespace tev {

namespace {
class EventDetailsDot final : public QWidget {
public:
    EventDetailsDot(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

QLabel* eventDetailsText(const QString& text, bool read, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(TevFontMemo::serif(14, TevFontMemo::Weight::regular));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setObjectName(read ? QStringLiteral("eventNotes") : QStringLiteral("eventLocation"));
    return label;
}
} // namespace

bool MacEventDetails::offersLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("tel");
}

QString MacEventDetails::linkLabel(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? url.toString(QUrl::FullyEncoded) : host;
}

std::optional<QString> MacEventDetails::shownText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

MacEventDetails::MacEventDetails(const CalendarEvent& event, const EventKitManager& eventKit, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* head = new QVBoxLayout;
    head->setSpacing(4);
    head->addWidget(new MacFactValue(event.timeRangeText(), MacFactValue::Fit::wraps, this));
    auto* calendarLine = new QWidget(this);
    auto* calendarRow = new QHBoxLayout(calendarLine);
    calendarRow->setContentsMargins(0, 0, 0, 0);
    calendarRow->setSpacing(6);
    calendarRow->addWidget(new EventDetailsDot(event.calendarColor, calendarLine), 0, Qt::AlignVCenter);
    calendarRow->addWidget(new MacFactValue(event.calendarTitle, MacFactValue::Fit::oneLine, calendarLine), 1);
    calendarLine->setAccessibleName(event.calendarTitle);
    head->addWidget(calendarLine);
    stack->addLayout(head);

    if (const auto location = shownText(event.location))
        stack->addWidget(eventDetailsText(*location, false, this));
    if (const auto notes = shownText(event.notes))
        stack->addWidget(eventDetailsText(*notes, true, this));

    if (event.url && offersLink(*event.url)) {
        const QUrl url = *event.url;
        m_link = new MacInkButton(linkLabel(url), MacInkButton::Options{0.66, false, MacInkButton::HoverStyle::ramp, false},
                                  this);
        m_link->setLabelFont(TevFontMemo::system(13, TevFontMemo::Weight::medium));
        m_link->setToolTip(url.toString(QUrl::FullyEncoded));
        connect(m_link, &QAbstractButton::clicked, this, [url] { macOpenUrl(url); });
        stack->addWidget(m_link, 0, Qt::AlignLeft);
    }

    auto* openRow = new QHBoxLayout;
    openRow->setSpacing(6);
    openRow->setContentsMargins(0, 2, 0, 0);
    m_calendar = new MacInkButton(
        QCoreApplication::translate("MacEventDetails", "Open in Calendar",
                                    "Mac event pop-up, an event Tev cannot change: the word under its facts that shows "
                                    "the event in the Calendar app"),
        MacInkButton::Options{1.0, false, MacInkButton::HoverStyle::pill, false}, this);
    m_calendar->setLabelFont(TevFontMemo::system(13, TevFontMemo::Weight::semibold));
    const CalendarEvent copy = event;
    const EventKitManager* kit = &eventKit;
    connect(m_calendar, &QAbstractButton::clicked, this, [copy, kit] { openEventInCalendar(copy, *kit); });
    openRow->addWidget(m_calendar);
    openRow->addWidget(new MacLeavesAppMark(this));
    openRow->addStretch(1);
    stack->addLayout(openRow);
}

} // namespace tev
