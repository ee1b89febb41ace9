#include "MacDayPagingControls.h"

#include "MacKeyEquivalents.h"
#include "MacKitPainting.h"
#include "MacKitStyles.h"
#include "MacMotion.h"
#include "MacRowDragging.h"
#include "TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace tev {

namespace {
QString macPagingText(const char* text)
{
    return QCoreApplication::translate("MacDayPagingControls", text);
}

QPainterPath macPagingCapsule(const QRectF& r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

} // namespace

MacPagingButton::MacPagingButton(std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_action(std::move(action)), m_wash(this, 0)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QPainterPath MacPagingButton::hitShape() const
{
    return macPagingCapsule(QRectF(rect()));
}

void MacPagingButton::stateChanged()
{
    m_wash.animateTo(isHot() ? 0.2 : 0, MacMotion::orReduced(this, MacMotion::hover()));
}

void MacPagingButton::paintWash(QPainter& p)
{
    if (m_wash.value() <= 0)
        return;
    p.fillPath(hitShape(), macColor(MacWashStyle{m_wash.value()}.resolve(themeEnvironment())));
}

QString MacPagingActions::previousHeaderLabel(MacPagingUnit unit)
{
    switch (unit) {
    case MacPagingUnit::week: return macPagingText("Previous week");
    case MacPagingUnit::month: return macPagingText("Previous month");
    default: return macPagingText("Previous day");
    }
}

QString MacPagingActions::nextHeaderLabel(MacPagingUnit unit)
{
    switch (unit) {
    case MacPagingUnit::week: return macPagingText("Next week");
    case MacPagingUnit::month: return macPagingText("Next month");
    default: return macPagingText("Next day");
    }
}

QString MacPagingActions::previousHeaderTooltip(MacPagingUnit unit)
{
    return previousHeaderLabel(unit) + QStringLiteral(" (%1)").arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::previous()));
}

QString MacPagingActions::nextHeaderTooltip(MacPagingUnit unit)
{
    return nextHeaderLabel(unit) + QStringLiteral(" (%1)").arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::next()));
}

// ---- chevron

MacChevronButton::MacChevronButton(const QString& mark, const QString& label, const QString& help, bool enabled,
    bool springLoads, std::function<void()> action, QWidget* parent)
    : MacPagingButton(std::move(action), parent), m_mark(mark)
{
    setAccessibleName(label);
    setToolTip(help);
    setEnabled(enabled);
    setAcceptDrops(springLoads);
    m_spring.setSingleShot(true);
    m_spring.setInterval(springMs);
    connect(&m_spring, &QTimer::timeout, this, [this] {
        if (isEnabled() && m_action)
            m_action();
    });
}

void MacChevronButton::paintFace(QPainter& p)
{
    paintWash(p);
    const ThemeEnvironmentValues env = themeEnvironment();
    const ThemeRGBA ink = isHot() ? ThemeInkStyle{}.resolve(env) : ThemeInkReadStyle{}.resolve(env);
    p.setFont(TevFontMemo::system(19, TevFontMemo::Weight::medium));
    p.setPen(macColor(ink));
    p.drawText(QRectF(rect()).translated(0, -1), Qt::AlignCenter, m_mark);
}

void MacChevronButton::dragEnterEvent(QDragEnterEvent* event)
{
    // Only plan rows dragged in this program spring the chevron.
    if (isEnabled() && event->source() && event->mimeData()->hasFormat(QLatin1String(macPlanRowsMimeType))) {
        event->acceptProposedAction();
        m_spring.start();
    }
}

void MacChevronButton::dragLeaveEvent(QDragLeaveEvent*)
{
    m_spring.stop();
}

void MacChevronButton::dropEvent(QDropEvent* event)
{
    m_spring.stop();
    event->ignore();
}

// ---- word

MacPagingWord::MacPagingWord(const QString& title, const QString& help, std::function<void()> action, QWidget* parent)
    : MacPagingButton(std::move(action), parent), m_title(title)
{
    setToolTip(help);
    setAccessibleName(title);
    setFont(TevFontMemo::system(13, TevFontMemo::Weight::semibold));
}

QSize MacPagingWord::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(m_title) + 20, 26};
}

void MacPagingWord::paintFace(QPainter& p)
{
    paintWash(p);
    p.setFont(font());
    p.setPen(macColor(ThemeInkStyle{}.resolve(themeEnvironment())));
    p.drawText(QRectF(rect()), Qt::AlignCenter, m_title);
}

// ---- capsule

MacDayPagingControls::MacDayPagingControls(MacPagingActions actions, Options options, QWidget* parent)
    : QWidget(parent)
{
    const bool shortcuts = options.showsTodayWord && options.advertisesShortcuts;
    const MacPagingUnit unit = actions.unit;
    m_back = new MacChevronButton(QStringLiteral("\u2039"), MacPagingActions::previousHeaderLabel(unit),
        shortcuts ? MacPagingActions::previousHeaderTooltip(unit) : MacPagingActions::previousHeaderLabel(unit),
        true, options.springLoads, actions.previousDay, this);
    if (options.showsTodayWord) {
        const QString help = options.todayHelp.value_or(
            options.advertisesShortcuts
                ? macPagingText("Back to today (%1)").arg(MacKeyEquivalents::shortcutText(MacKeyEquivalents::today()))
                : macPagingText("Go to today’s month"));
        m_word = new MacPagingWord(macPagingText("Today"), help, actions.goToToday, this);
    }
    m_forward = new MacChevronButton(QStringLiteral("\u203A"), MacPagingActions::nextHeaderLabel(unit),
        shortcuts ? MacPagingActions::nextHeaderTooltip(unit) : MacPagingActions::nextHeaderLabel(unit),
        actions.canGoForward, options.springLoads, actions.nextDay, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    row->addWidget(m_back);
    if (m_word)
        row->addWidget(m_word);
    row->addWidget(m_forward);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MacDayPagingControls::setCanGoForward(bool can)
{
    m_forward->setEnabled(can);
}

QSize MacDayPagingControls::sizeHint() const
{
    return {layout()->sizeHint().width(), 32};
}

void MacDayPagingControls::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    p.fillPath(macPagingCapsule(QRectF(rect())), macColor(MacWashStyle{0.42}.resolve(env)));
    macPaintContrastEdge(p, this, QRectF(rect()), MacShape{});
}

} // namespace tev
