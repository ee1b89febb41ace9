#include "TevMac/Kit/MacSearchField.h"

#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/MacMetrics.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace tev {

namespace {

constexpr double searchSpacing = 7;
constexpr double searchSide = 10;
constexpr double searchClearRoom = 11;

QString searchClearText()
{
    //: The button that empties a search field (spoken label and tooltip).
    return QCoreApplication::translate("MacSearchField", "Clear search");
}

} // namespace

MacSearchClearButton::MacSearchClearButton(QWidget* parent) : MacPlainButton(parent)
{
    setAccessibleName(searchClearText());
    setToolTip(searchClearText());
    setFocusPolicy(Qt::NoFocus);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Button));
}

QPainterPath MacSearchClearButton::hitShape() const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()).center(), 10, 10);
    return circle;
}

void MacSearchClearButton::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = themeEnvironment();
    const ThemeRGBA ink = hovering() ? ThemeInkStyle {}.resolve(env) : ThemeInkMetaStyle {}.resolve(env);
    const double side = macSymbolSide(11);
    const QRectF square(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    macPaintSymbol(p, QStringLiteral("xmark.circle.fill"), square, macColor(ink));
}

MacSearchField::MacSearchField(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_edit(new QLineEdit(this)),
      m_clear(new MacSearchClearButton(this)), m_wash(this, m_options.restOpacity)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setFrame(false);
    m_edit->setFont(TevFontMemo::system(13, TevFontMemo::Weight::regular));
    m_edit->setPlaceholderText(m_options.prompt);
    m_edit->setAccessibleName(m_options.prompt);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->installEventFilter(this);
    m_clear->hide();
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        layOut();
        emit textChanged(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        m_edit->clear();
        setFocused(true);
    });
    applyInk();
}

QString MacSearchField::text() const
{
    return m_edit->text();
}

void MacSearchField::setText(const QString& text)
{
    if (text != m_edit->text())
        m_edit->setText(text);
}

void MacSearchField::setFocused(bool focused)
{
    if (focused) {
        m_edit->setFocus(Qt::OtherFocusReason);
        // Offscreen or inactive windows deliver no focus-in; the field still counts as focused.
        focusChanged(true);
    } else if (m_edit->hasFocus()) {
        m_edit->clearFocus();
        focusChanged(false);
    } else {
        focusChanged(false);
    }
}

void MacSearchField::focusChanged(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_wash.animateTo(focused ? m_options.focusedOpacity : m_options.restOpacity, MacMotion::hover());
    if (focused && m_shown && m_options.onFocus)
        m_options.onFocus();
    emit focusedChanged(focused);
}

void MacSearchField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        // A field shown already focused reports nothing; only later changes do.
        m_focused = m_edit->hasFocus();
        m_wash.jumpTo(m_focused ? m_options.focusedOpacity : m_options.restOpacity);
        m_shown = true;
    }
    layOut();
}

bool MacSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        focusChanged(true);
        break;
    case QEvent::FocusOut:
        focusChanged(false);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto moveDown = m_options.onMoveDown)
                moveDown();
            return true;
        case Qt::Key_Down:
            if (auto moveDown = m_options.onMoveDown) {
                moveDown();
                return true;
            }
            return false;
        case Qt::Key_Escape:
            m_edit->clear();
            if (auto escape = m_options.onEscape)
                escape();
            return true;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

double MacSearchField::capsuleHeight() const
{
    const double natural = std::max(MacMetrics::lineHeight13(), macSymbolSide(11)) + 12;
    return std::max(natural, m_options.height.value_or(0));
}

QSize MacSearchField::sizeHint() const
{
    return QSize(220, int(std::ceil(capsuleHeight())));
}

QSize MacSearchField::minimumSizeHint() const
{
    return QSize(int(2 * searchSide + macSymbolSide(11) + searchSpacing + 40), int(std::ceil(capsuleHeight())));
}

void MacSearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void MacSearchField::layOut()
{
    const double line = MacMetrics::lineHeight13();
    const double glyph = macSymbolSide(11);
    const double mid = height() / 2.0;
    double x = searchSide + glyph + searchSpacing;
    double right = width() - searchSide;
    if (!m_clear->isHidden()) {
        // 11 points of room; the 20-point circle reaches over the padding around it.
        const double centre = right - searchClearRoom / 2;
        m_clear->setGeometry(QRectF(centre - 10, mid - 10, 20, 20).toAlignedRect());
        right -= searchClearRoom + searchSpacing;
    }
    m_edit->setGeometry(QRectF(x, mid - line / 2, std::max(0.0, right - x), line).toAlignedRect());
    update();
}

void MacSearchField::applyInk()
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, ThemeInkStyle {}.resolve(env).toQColor());
    pal.setColor(QPalette::PlaceholderText, MacPromptInkStyle {}.resolve(env).toQColor());
    pal.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(pal);
}

bool MacSearchField::event(QEvent* event)
{
    // The window turning dark or light reaches the field as a new palette: the words and the
    // prompt take the new ink.
    if (event->type() == MacEnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange
        || event->type() == QEvent::PaletteChange)
        applyInk();
    return QWidget::event(event);
}

void MacSearchField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    const QRectF capsule(rect());
    p.fillPath(macCapsule(capsule), macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    macPaintContrastEdge(p, this, capsule, MacShape {}, true);
    const double glyph = macSymbolSide(11);
    macPaintSymbol(p, QStringLiteral("magnifyingglass"), QRectF(searchSide, height() / 2.0 - glyph / 2, glyph, glyph),
                   macColor(ThemeInkStyle {}.resolve(env).withOpacity(0.42)));
}

MacSearchButton::MacSearchButton(const QString& label, const QString& help, std::function<void()> action, QWidget* parent)
    : MacPlainButton(parent), m_hover(this, 0)
{
    setFixedSize(32, 32);
    setAccessibleName(label);
    setToolTip(help);
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::Button));
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action] { action(); });
}

QPainterPath MacSearchButton::hitShape() const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle;
}

void MacSearchButton::stateChanged()
{
    m_hover.animateTo(isHot() ? 0.2 : 0, MacMotion::hover());
    update();
}

void MacSearchButton::paintFace(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF disc(rect());
    QPainterPath circle;
    circle.addEllipse(disc);
    p.fillPath(circle, macColor(MacWashStyle { 0.42 }.resolve(env)));
    if (m_hover.value() > 0)
        p.fillPath(circle, macColor(MacWashStyle { m_hover.value() }.resolve(env)));
    macPaintContrastEdge(p, this, disc, MacShape {}, true);
    const ThemeRGBA ink = hovering() ? ThemeInkStyle {}.resolve(env) : ThemeInkReadStyle {}.resolve(env);
    const double side = macSymbolSide(13);
    macPaintSymbol(p, QStringLiteral("magnifyingglass"), QRectF(16 - side / 2, 16 - side / 2, side, side), macColor(ink));
}

} // namespace tev
