#include "TevMac/Kit/MacMenuPicker.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QActionGroup>
#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace tev {

namespace {

QFont pickerChevronFont()
{
    return TevFontMemo::system(13, TevFontMemo::Weight::semibold);
}

constexpr double pickerSpacing = 6;

} // namespace

void macPaintChevron(QPainter& p, const QRectF& rect, const QColor& color)
{
    p.save();
    p.setFont(pickerChevronFont());
    p.setPen(color);
    p.translate(rect.center());
    p.rotate(90);
    p.drawText(QRectF(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width()), Qt::AlignCenter,
        QStringLiteral("\u203A"));
    p.restore();
}

MacMenuPicker::MacMenuPicker(const QString& title, QList<Option> options, QVariant selection, QWidget* parent)
    : MacPlainButton(parent)
    , m_options(std::move(options))
    , m_selection(std::move(selection))
    , m_menu(new QMenu(title, this))
    , m_group(new QActionGroup(this))
    , m_wash(this, 0)
{
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_group->setExclusive(true);
    rebuildMenu();
    connect(this, &QAbstractButton::clicked, this, [this] {
        m_menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

void MacMenuPicker::rebuildMenu()
{
    m_menu->clear();
    for (QAction* a : m_group->actions())
        m_group->removeAction(a);
    bool marked = false;
    for (const Option& option : m_options) {
        QAction* action = m_menu->addAction(option.title);
        action->setCheckable(true);
        // The first option holding the value carries the check.
        action->setChecked(!marked && option.value == m_selection);
        marked = marked || action->isChecked();
        m_group->addAction(action);
        const QVariant value = option.value;
        connect(action, &QAction::triggered, this, [this, value] {
            if (value == m_selection)
                return;
            setSelection(value);
            emit selectionChanged(value);
        });
    }
    macSetAccessible(this, MacAccessibleDescription::of(QAccessible::ComboBox, selectedTitle()));
}

void MacMenuPicker::setSelection(const QVariant& value)
{
    if (value == m_selection)
        return;
    m_selection = value;
    rebuildMenu();
    updateGeometry();
    update();
}

QString MacMenuPicker::selectedTitle() const
{
    for (const Option& option : m_options)
        if (option.value == m_selection)
            return option.title;
    return {};
}

bool MacMenuPicker::inPageRegister() const
{
    return MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
}

QFont MacMenuPicker::titleFont() const
{
    return TevFontMemo::system(inPageRegister() ? 15 : 14, TevFontMemo::Weight::regular);
}

QSize MacMenuPicker::sizeHint() const
{
    const QFontMetricsF fm(titleFont());
    const double chevron = QFontMetricsF(pickerChevronFont()).height();
    const double w = std::ceil(fm.horizontalAdvance(selectedTitle())) + pickerSpacing + chevron + 20;
    return QSize(int(w), int(std::ceil(fm.height()) + 8));
}

void MacMenuPicker::stateChanged()
{
    m_wash.animateTo(hovering() ? 0.2 : 0, MacMotion::orReduced(this, MacMotion::hover()));
}

void MacMenuPicker::paintFace(QPainter& p)
{
    const ThemeEnvironmentValues env = themeEnvironment();
    const QRectF r(rect());
    const MacShape shape { 9.0 };
    p.fillPath(shape.path(r), macColor(MacWashStyle { m_wash.value() }.resolve(env)));
    macPaintContrastEdge(p, this, r, shape, hovering());
    const bool full = hovering() || inPageRegister();
    const QFont font = titleFont();
    const QFontMetricsF fm(font);
    const QRectF content = r.adjusted(10, 4, -10, -4);
    p.setFont(font);
    p.setPen(macColor(full ? ThemeInkStyle {}.resolve(env) : ThemeInkMetaStyle {}.resolve(env)));
    const double titleWidth = fm.horizontalAdvance(selectedTitle());
    p.drawText(QPointF(content.left(), content.top() + fm.ascent()), selectedTitle());
    const double chevron = QFontMetricsF(pickerChevronFont()).height();
    const QColor chevronColor = macColor(hovering() ? ThemeInkMetaStyle {}.resolve(env)
                                                    : ThemeInkStyle {}.resolve(env).withOpacity(0.42));
    macPaintChevron(p, QRectF(content.left() + titleWidth + pickerSpacing, content.top(), chevron, fm.height()), chevronColor);
}

MacDayDoorLabel::MacDayDoorLabel(const QString& text, double size, QWidget* parent)
    : QWidget(parent), m_text(text), m_size(size), m_color(palette().color(QPalette::WindowText))
{
    setAccessibleName(text);
}

void MacDayDoorLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize MacDayDoorLabel::sizeHint() const
{
    const QFontMetricsF fm(TevFontMemo::system(m_size, TevFontMemo::Weight::regular));
    const double chevron = QFontMetricsF(pickerChevronFont()).height();
    return QSize(int(std::ceil(fm.horizontalAdvance(m_text) + pickerSpacing + chevron)), int(std::ceil(fm.height())));
}

void MacDayDoorLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = TevFontMemo::system(m_size, TevFontMemo::Weight::regular);
    const QFontMetricsF fm(font);
    const double chevron = QFontMetricsF(pickerChevronFont()).height();
    const QString shown = fm.elidedText(m_text, Qt::ElideRight, std::max(0.0, width() - pickerSpacing - chevron));
    p.setFont(font);
    p.setPen(m_color);
    p.drawText(QPointF(0, fm.ascent()), shown);
    macPaintChevron(p, QRectF(fm.horizontalAdvance(shown) + pickerSpacing, 0, chevron, fm.height()), m_color);
}

MacFactValue::MacFactValue(const QString& text, Fit fit, QWidget* parent) : MacTextView(text, parent), m_fit(fit)
{
    switch (fit) {
    case Fit::whole:
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        break;
    case Fit::wraps: setWraps(true); break;
    case Fit::oneLine: setElideMode(Qt::ElideRight); break;
    case Fit::oneLineMiddle: setElideMode(Qt::ElideMiddle); break;
    }
    if (fit == Fit::oneLine || fit == Fit::oneLineMiddle)
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    applyRegister();
}

void MacFactValue::applyRegister()
{
    const bool page = MacEnvironment::read<MacEnv::RowRegister>(this) == MacRowRegister::page;
    setFont(TevFontMemo::font(TevFontMemo::Design::monospacedDigits, page ? 15 : 14, TevFontMemo::Weight::regular));
    setInk(page ? macInk() : macMetaInk());
}

bool MacFactValue::event(QEvent* e)
{
    if (e->type() == MacEnvironmentChangeEvent::eventType() || e->type() == QEvent::ParentChange)
        applyRegister();
    return MacTextView::event(e);
}

} // namespace tev
