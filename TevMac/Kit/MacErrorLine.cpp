#include "TevMac/Kit/MacErrorLine.h"

#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacKitText.h"
#include "TevMac/Kit/MacSentenceText.h"
#include "TevMac/Kit/MacSymbols.h"
#include "TevMac/Kit/MacTextView.h"
#include "TevMac/Kit/TevFontMemo.h"

#include <QFontMetricsF>
#include <cmath>
#include <limits>

namespace tev {

MacHangingMarkGeometry MacHangingMarkGeometry::measure(std::optional<double> width, double spacing,
    const Child& mark, const std::function<Child(std::optional<double>)>& wordsAt, bool centres)
{
    MacHangingMarkGeometry g;
    const double lead = spacing + mark.size.width();
    Child words;
    if (!width || !std::isfinite(*width)) {
        words = wordsAt(std::nullopt);
        g.totalWidth = (centres ? 2 * lead : lead) + words.size.width();
    } else {
        words = wordsAt(std::max(0.0, *width - lead));
        g.totalWidth = *width;
    }
    g.wordsWidth = words.size.width();
    const double x = centres ? std::max(lead, (g.totalWidth - g.wordsWidth) / 2) : lead;
    g.words = QPointF(x, std::max(0.0, mark.baseline - words.baseline));
    g.mark = QPointF(x - lead, std::max(0.0, words.baseline - mark.baseline));
    g.totalHeight = std::max(words.size.height() + g.words.y(), mark.size.height() + g.mark.y());
    return g;
}

namespace {

double hangingBaseline(const QWidget* widget)
{
    if (auto* sentence = qobject_cast<const MacSentenceText*>(widget))
        return sentence->firstBaseline();
    if (auto* text = qobject_cast<const MacTextView*>(widget))
        return text->firstBaseline();
    // A symbol stands on the baseline of text of its size.
    return widget->sizeHint().height() * 0.85;
}

} // namespace

MacHangingMarkLayout::MacHangingMarkLayout(double spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

MacHangingMarkLayout::~MacHangingMarkLayout()
{
    qDeleteAll(m_items);
}

void MacHangingMarkLayout::setCentres(bool centres)
{
    m_centres = centres;
    invalidate();
}

void MacHangingMarkLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

QLayoutItem* MacHangingMarkLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* MacHangingMarkLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int MacHangingMarkLayout::count() const
{
    return int(m_items.size());
}

std::optional<MacHangingMarkGeometry> MacHangingMarkLayout::geometryFor(std::optional<double> width) const
{
    if (m_items.size() != 2)
        return std::nullopt;
    QLayoutItem* markItem = m_items[0];
    QLayoutItem* wordsItem = m_items[1];
    const MacHangingMarkGeometry::Child mark { QSizeF(markItem->sizeHint()),
        markItem->widget() ? hangingBaseline(markItem->widget()) : 0 };
    auto words = [&](std::optional<double> w) {
        const double baseline = wordsItem->widget() ? hangingBaseline(wordsItem->widget()) : 0;
        if (!w)
            return MacHangingMarkGeometry::Child { QSizeF(wordsItem->sizeHint()), baseline };
        const int fit = int(std::floor(*w));
        const int ideal = wordsItem->sizeHint().width();
        const int used = std::min(fit, ideal);
        const int height = wordsItem->hasHeightForWidth() ? wordsItem->heightForWidth(used) : wordsItem->sizeHint().height();
        return MacHangingMarkGeometry::Child { QSizeF(used, height), baseline };
    };
    return MacHangingMarkGeometry::measure(width, m_spacing, mark, words, m_centres);
}

QSize MacHangingMarkLayout::sizeHint() const
{
    const std::optional<MacHangingMarkGeometry> g = geometryFor(std::nullopt);
    return g ? QSize(int(std::ceil(g->totalWidth)), int(std::ceil(g->totalHeight))) : QSize(0, 0);
}

QSize MacHangingMarkLayout::minimumSize() const
{
    const std::optional<MacHangingMarkGeometry> g = geometryFor(std::nullopt);
    return g ? QSize(0, int(std::ceil(g->totalHeight))) : QSize(0, 0);
}

int MacHangingMarkLayout::heightForWidth(int width) const
{
    const std::optional<MacHangingMarkGeometry> g = geometryFor(double(width));
    return g ? int(std::ceil(g->totalHeight)) : 0;
}

void MacHangingMarkLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const std::optional<MacHangingMarkGeometry> g = geometryFor(double(rect.width()));
    if (!g)
        return;
    const QPointF origin = rect.topLeft();
    m_items[0]->setGeometry(QRect((origin + g->mark).toPoint(), m_items[0]->sizeHint()));
    const int wordsHeight = m_items[1]->hasHeightForWidth() ? m_items[1]->heightForWidth(int(g->wordsWidth))
                                                            : m_items[1]->sizeHint().height();
    m_items[1]->setGeometry(QRect((origin + g->words).toPoint(), QSize(int(std::ceil(g->wordsWidth)), wordsHeight)));
}

MacErrorLine::MacErrorLine(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent)
    , m_mark(new MacSymbolView(QStringLiteral("exclamationmark.circle.fill"), 13.5, this))
    , m_message(new MacSentenceText(QString(), std::numeric_limits<double>::infinity(), 2, false, this))
{
    m_message->words()->setFont(TevFontMemo::system(13.5, TevFontMemo::Weight::medium));
    m_message->words()->setAlignment(alignment);
    m_message->setText(text);
    auto* layout = new MacHangingMarkLayout(6, this);
    layout->setCentres(alignment & Qt::AlignHCenter);
    layout->addWidget(m_mark);
    layout->addWidget(m_message);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

QString MacErrorLine::text() const
{
    return m_message->text();
}

void MacErrorLine::setText(const QString& text)
{
    if (text == m_message->text())
        return;
    m_message->setText(text);
    layout()->invalidate();
    if (isVisible())
        macAnnounce(this, text);
    else
        setAccessibleName(text);
}

void MacErrorLine::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    macAnnounce(this, m_message->text());
}

} // namespace tev
