#include "TevMac/Day/MacCalendarAskCard.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Day/MacCalendarAccess.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacRowSurface.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTexts.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace tev {

namespace {

QString askCardText(const char* source)
{
    return QCoreApplication::translate("MacCalendarAskCard", source);
}

} // namespace

MacCalendarAskCard::MacCalendarAskCard(EventKitManager* eventKit, UserDefaults* defaults,
                                       std::function<void()> onAccessChange, QWidget* parent)
    : QWidget(parent), m_eventKit(eventKit), m_defaults(defaults), m_onAccessChange(std::move(onAccessChange))
{
    requestAccess = [](EventKitManager& kit, std::function<void()> then) { requestCalendarAccess(kit, std::move(then)); };
    setObjectName(QStringLiteral("mac.calendar.ask"));
    TevOnInkKey::set(this, true);
    MacEnvironment::set<MacEnv::InkGroupCornerRadius>(this, 14.0);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);

    const QString title = askCardText("Connect your calendar");
    const QString line = askCardText("Your events show up right here, and changes sync both ways.");
    auto* row = new QHBoxLayout(this);
    // 10 at both sides, 14 above and below the words; the × takes the trailing 32; the last 12
    // below are the room before the host's content.
    row->setContentsMargins(10, 14, 10 - 3, 14 + 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleView = new MacTextView(title, this);
    titleView->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::semibold));
    titleView->setMaxLines(1);
    titleView->setMinimumScaleFactor(0.9);
    auto* lineView = new MacTextView(line, this);
    lineView->setFont(TevFontMemo::serif(15, TevFontMemo::Weight::regular));
    lineView->setLineSpacing(3);
    lineView->setWraps(true);
    lineView->setMaxLines(2);
    lineView->setMinimumScaleFactor(0.9);
    texts->addWidget(titleView);
    texts->addWidget(lineView);
    row->addLayout(texts, 1);
    auto* glyph = new MacSymbolView(QStringLiteral("calendar.badge.plus"), 17, this);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    m_dismiss = new MacInkDismissButton(askCardText("Not now"), this);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);
    connect(m_dismiss, &QAbstractButton::clicked, this, &MacCalendarAskCard::putAway);

    // One button to assistive technology: the title is its name, the line its hint; the words
    // and the glyph inside are not read again.
    setAccessibleName(title);
    setAccessibleDescription(line);
    MacAccessibleDescription button = MacAccessibleDescription::of(QAccessible::Button);
    button.description = line;
    macSetAccessible(this, button);
    macSetAccessible(titleView, MacAccessibleDescription::hidden());
    macSetAccessible(lineView, MacAccessibleDescription::hidden());
    macSetAccessible(glyph, MacAccessibleDescription::hidden());

    if (m_eventKit)
        connect(m_eventKit, &EventKitManager::authorizationStatusChanged, this, &MacCalendarAskCard::refresh);
    // Put away on another page (or by another card): this one goes too.
    connect(&this->defaults(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(dismissedKey))
            refresh();
    });
    refresh();
}

UserDefaults& MacCalendarAskCard::defaults() const
{
    return m_defaults ? *m_defaults : UserDefaults::standard();
}

bool MacCalendarAskCard::shows(const EventKitManager* eventKit, UserDefaults& defaults)
{
    return eventKit && eventKit->authorizationStatus() == CalendarAccess::notDetermined
        && !defaults.boolValue(QString::fromLatin1(dismissedKey));
}

bool MacCalendarAskCard::shows() const
{
    return shows(m_eventKit, defaults());
}

QAbstractButton* MacCalendarAskCard::dismissButton() const
{
    return m_dismiss;
}

double MacCalendarAskCard::fadeOpacity() const
{
    return m_fade && m_fade->isEnabled() ? m_fade->opacity() : 1.0;
}

void MacCalendarAskCard::refresh()
{
    const bool show = shows();
    if (show) {
        stopFade();
        // Not yet placed: stay hidden, so the card never shows as a window of its own.
        if (parentWidget())
            setVisible(true);
        return;
    }
    // Put away while on screen: fade, then hide. Any other reason: at once.
    const bool putAway = m_eventKit && m_eventKit->authorizationStatus() == CalendarAccess::notDetermined;
    if (putAway && isVisible()) {
        fadeOut();
        return;
    }
    stopFade();
    setVisible(false);
}

void MacCalendarAskCard::fadeOut()
{
    if (m_fading)
        return;
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_fade);
    }
    m_fade->setOpacity(1.0);
    m_fade->setEnabled(true);
    // Put away is gone for assistive technology at once; only the picture fades.
    MacAccessibleDescription gone = macAccessible(this);
    gone.ignored = true;
    macSetAccessible(this, gone);
    const MacAnimation motion =
        MacAnimation::ease(MacAnimation::Kind::easeOut, macReduceMotion(this) ? putAwayReducedSeconds : putAwaySeconds);
    m_fading = new QVariantAnimation(this);
    motion.apply(*m_fading);
    connect(m_fading, &QVariantAnimation::valueChanged, this, [this, motion](const QVariant& t) {
        if (m_fade)
            m_fade->setOpacity(std::clamp(1.0 - motion.progressAt(t.toDouble()), 0.0, 1.0));
    });
    connect(m_fading, &QVariantAnimation::finished, this, [this] {
        stopFade();
        setVisible(shows());
    });
    m_fading->start();
}

void MacCalendarAskCard::stopFade()
{
    if (m_fading) {
        QVariantAnimation* fading = m_fading;
        m_fading = nullptr;
        fading->disconnect(this);
        fading->stop();
        fading->deleteLater();
    }
    if (m_fade) {
        m_fade->setOpacity(1.0);
        m_fade->setEnabled(false);
    }
    if (MacAccessibleDescription back = macAccessible(this); back.ignored) {
        back.ignored = false;
        macSetAccessible(this, back);
    }
}

void MacCalendarAskCard::connectCalendar()
{
    if (m_asking || !m_eventKit)
        return;
    m_asking = true;
    QPointer<MacCalendarAskCard> self(this);
    requestAccess(*m_eventKit, [self] {
        if (!self)
            return;
        self->m_asking = false;
        self->refresh();
        if (self->m_onAccessChange)
            self->m_onAccessChange();
    });
}

void MacCalendarAskCard::putAway()
{
    defaults().set(QString::fromLatin1(dismissedKey), true);
    refresh();
}

void MacCalendarAskCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(rect()).adjusted(0, 0, 0, -12);
    macPaintInkSurface(p, this, surface, 14, true);
    if (m_hovering) {
        QPainterPath shape;
        shape.addRoundedRect(surface, 14, 14);
        p.fillPath(shape, macColor(MacWashStyle{0.2}.resolve(ThemeEnvironmentValues::of(this))));
    }
    // Reached by Tab: the kit's keyboard halo, inside the card (its sides meet the host's edge).
    if (m_keyboardFocus && hasFocus())
        macPaintKeyboardHalo(p, this, surface.adjusted(3, 3, -3, -3), 11);
}

void MacCalendarAskCard::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void MacCalendarAskCard::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

void MacCalendarAskCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().adjusted(0, 0, 0, -12).contains(event->position().toPoint())) {
        connectCalendar();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MacCalendarAskCard::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        connectCalendar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacCalendarAskCard::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void MacCalendarAskCard::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace tev
