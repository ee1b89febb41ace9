#include "TevMac/Kit/MacRewindPanel.h"

#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacKitAccessible.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacSearchField.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tev {

namespace {

// A still of the panel's content that was just replaced, fading out over its successor with
// the kit's quick fade, then gone. It takes no input and is no part of the accessibility tree.
class MacRewindSwitchCover : public QWidget {
public:
    MacRewindSwitchCover(QPixmap still, QWidget* parent) : QWidget(parent), m_still(std::move(still)), m_opacity(this, 1)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        macSetAccessible(this, MacAccessibleDescription::hidden());
        m_opacity.onChange = [this](double value) {
            if (value <= 0) {
                hide();
                deleteLater();
            }
        };
    }
    void fade() { m_opacity.animateTo(0, MacMotion::hover()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(std::clamp(m_opacity.value(), 0.0, 1.0));
        p.drawPixmap(0, 0, m_still);
    }

private:
    QPixmap m_still;
    MacAnimatedValue m_opacity;
};

} // namespace

MacRewindColumnWidths MacRewindColumnWidths::of(double width)
{
    MacRewindColumnWidths w {0, 8, 256};
    double spare = width - w.side - w.gap;
    if (spare <= 0)
        return w;
    const auto give = [&spare](double& to, double most) {
        const double taken = std::min(spare, most);
        to += taken;
        spare -= taken;
    };
    give(w.main, 760);
    give(w.side, 120);
    give(w.main, 100);
    give(w.gap, 32);
    give(w.side, 124);
    w.gap += spare;
    return w;
}

MacRewindColumnsLayout::MacRewindColumnsLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

MacRewindColumnsLayout::~MacRewindColumnsLayout()
{
    for (QLayoutItem* item : m_items)
        delete item;
}

void MacRewindColumnsLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

QLayoutItem* MacRewindColumnsLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* MacRewindColumnsLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = m_items[static_cast<size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize MacRewindColumnsLayout::sizeHint() const
{
    int height = 0;
    for (QLayoutItem* item : m_items)
        height = std::max(height, item->sizeHint().height());
    return QSize(1024, height);
}

QSize MacRewindColumnsLayout::minimumSize() const
{
    return QSize(264, 0);
}

void MacRewindColumnsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (m_items.size() != 2)
        return;
    const MacRewindColumnWidths w = MacRewindColumnWidths::of(rect.width());
    const int main = static_cast<int>(std::round(w.main));
    const int sideX = static_cast<int>(std::round(w.main + w.gap));
    m_items[0]->setGeometry(QRect(rect.x(), rect.y(), main, rect.height()));
    m_items[1]->setGeometry(QRect(rect.x() + sideX, rect.y(), static_cast<int>(std::round(w.side)), rect.height()));
}

MacRewindFigures::MacRewindFigures(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(2, 1);
}

int MacRewindFigures::shownCount() const
{
    return static_cast<int>(std::count_if(m_figures.begin(), m_figures.end(), [](const Figure& f) { return f.value > 0; }));
}

void MacRewindFigures::setFigures(std::vector<Figure> figures)
{
    if (figures == m_figures)
        return;
    m_figures = std::move(figures);
    build();
}

void MacRewindFigures::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window turned dark or light: the figures take the new ink.
    if (event->type() == QEvent::PaletteChange)
        build();
}

void MacRewindFigures::build()
{
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(this);
    int row = 0;
    for (const Figure& figure : m_figures) {
        if (figure.value <= 0)
            continue;
        auto* number = new QLabel(QLocale().toString(figure.value), this);
        QFont numberFont = TevFontMemo::font(TevFontMemo::Design::serif, 20, TevFontMemo::Weight::bold);
        numberFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
        number->setFont(numberFont);
        number->setMinimumWidth(40);
        number->setAlignment(Qt::AlignRight | Qt::AlignBaseline);
        QPalette numberInk = number->palette();
        numberInk.setColor(QPalette::WindowText, macColor(ThemeInkStyle {}.resolve(env)));
        number->setPalette(numberInk);
        macSetAccessible(number, MacAccessibleDescription::hidden());
        auto* caption = new QLabel(figure.caption, this);
        caption->setFont(TevFontMemo::system(12.5, TevFontMemo::Weight::medium));
        QPalette captionInk = caption->palette();
        captionInk.setColor(QPalette::WindowText, macColor(ThemeInkMetaStyle {}.resolve(env)));
        caption->setPalette(captionInk);
        caption->setAccessibleName(figure.caption);
        caption->setAccessibleDescription(QLocale().toString(figure.value));
        m_grid->addWidget(number, row, 0, Qt::AlignRight | Qt::AlignBaseline);
        m_grid->addWidget(caption, row, 1, Qt::AlignLeft | Qt::AlignBaseline);
        ++row;
    }
    setVisible(row > 0);
}

MacRewindResultsScroll::MacRewindResultsScroll(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, 0);
    auto* effect = new QGraphicsOpacityEffect(viewport());
    effect->setOpacity(1);
    viewport()->setGraphicsEffect(effect);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { refreshFade(); });
}

void MacRewindResultsScroll::refreshFade()
{
    const double top = verticalScrollBar()->value();
    const double contentHeight = widget() ? widget()->height() : 0;
    const MacScrollEdgeFade fade = MacScrollEdgeFade::of(top, contentHeight - (top + viewport()->height()), 20);
    if (fade == m_fade)
        return;
    m_fade = fade;
    auto* effect = static_cast<QGraphicsOpacityEffect*>(viewport()->graphicsEffect());
    const double h = std::max(1, viewport()->height());
    QLinearGradient mask(0, 0, 0, h);
    mask.setColorAt(0, fade.top > 0 ? Qt::transparent : Qt::black);
    mask.setColorAt(std::min(fade.top / h, 0.5), Qt::black);
    mask.setColorAt(std::max(1 - fade.bottom / h, 0.5), Qt::black);
    mask.setColorAt(1, fade.bottom > 0 ? Qt::transparent : Qt::black);
    effect->setOpacityMask(QBrush(mask));
}

QWidget* MacRewindResultsScroll::rowFor(const QString& id) const
{
    return widget() ? widget()->findChild<QWidget*>(id) : nullptr;
}

void MacRewindResultsScroll::setChosen(std::optional<QString> id)
{
    if (id == m_chosen)
        return;
    m_chosen = std::move(id);
    if (m_chosen)
        if (QWidget* row = rowFor(*m_chosen))
            ensureWidgetVisible(row, 0, 20);
}

void MacRewindResultsScroll::setAnchor(std::optional<QString> id)
{
    if (id == m_anchor)
        return;
    m_anchor = std::move(id);
    showAnchor();
}

void MacRewindResultsScroll::showAnchor()
{
    if (m_chosen || !m_anchor)
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_chosen || !m_anchor)
            return;
        if (QWidget* row = rowFor(*m_anchor))
            verticalScrollBar()->setValue(row->mapTo(widget(), QPoint(0, 0)).y());
    });
}

void MacRewindResultsScroll::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    showAnchor();
    refreshFade();
}

void MacRewindResultsScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    m_fade = {-1, -1};
    refreshFade();
}

void MacRewindResultsScroll::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    refreshFade();
}

MacRewindPanel::MacRewindPanel(Options options, QWidget* figures, QWidget* results, QWidget* wheel, QWidget* parent)
    : MacCardBackground(14, 0.16, parent), m_results(results)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(0);
    MacSearchField::Options field;
    field.prompt = options.prompt;
    field.onMoveDown = options.onMoveDown;
    field.onEscape = options.onEscape;
    field.restOpacity = 0.16;
    field.focusedOpacity = 0.28;
    m_search = new MacSearchField(std::move(field), this);
    stack->addWidget(m_search);

    m_rest = new QWidget(this);
    auto* rest = new QVBoxLayout(m_rest);
    rest->setContentsMargins(0, 20, 0, 0);
    rest->setSpacing(20);
    if (figures)
        rest->addWidget(figures);
    if (wheel)
        rest->addWidget(wheel, 1);
    stack->addWidget(m_rest, 1);
    if (m_results) {
        m_results->setParent(this);
        stack->addWidget(m_results, 1);
        m_results->hide();
    }
    connect(m_search, &MacSearchField::textChanged, this, [this](const QString& text) {
        follow(text);
        emit queryChanged(text);
    });
    connect(m_search, &MacSearchField::focusedChanged, this, &MacRewindPanel::searchFocusChanged);
}

QString MacRewindPanel::query() const
{
    return m_search->text();
}

void MacRewindPanel::setQuery(const QString& query)
{
    if (query == m_search->text())
        return;
    m_search->setText(query);
    follow(query);
}

void MacRewindPanel::follow(const QString& query)
{
    const bool results = !query.trimmed().isEmpty();
    if (results == m_showsResults)
        return;
    m_showsResults = results;
    coverLeaving(results ? m_rest : m_results);
    m_rest->setVisible(!results);
    if (m_results)
        m_results->setVisible(results);
}

} // namespace tev

namespace tev {

void MacRewindPanel::coverLeaving(QWidget* leaving)
{
    // A switch back before the last one has faded: the older still goes at once.
    delete m_cover.data();
    if (!leaving || !leaving->isVisible() || macReduceMotion(this))
        return;
    auto* cover = new MacRewindSwitchCover(leaving->grab(), this);
    cover->setGeometry(leaving->geometry());
    cover->show();
    cover->raise();
    m_cover = cover;
    cover->fade();
}

} // namespace tev
