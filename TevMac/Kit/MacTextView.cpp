#include "TevMac/Kit/MacTextView.h"

#include "TevMac/Kit/MacBalancedText.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/TevFontMemo.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <vector>

namespace tev {

MacInkStyle macInk(double opacity)
{
    return [opacity](const ThemeEnvironmentValues& env) { return ThemeInkStyle {}.resolve(env).withOpacity(opacity); };
}

MacInkStyle macReadInk()
{
    return [](const ThemeEnvironmentValues& env) { return ThemeInkReadStyle {}.resolve(env); };
}

MacInkStyle macMetaInk()
{
    return [](const ThemeEnvironmentValues& env) { return ThemeInkMetaStyle {}.resolve(env); };
}

struct MacTextView::Lines {
    struct Line {
        QString text;
        double width = 0;
        double ascent = 0;
        double height = 0;
    };
    std::vector<Line> lines;
    double height = 0;
    double width = 0;
};

MacTextView::MacTextView(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(TevFontMemo::system(13, TevFontMemo::Weight::regular)), m_ink(macInk())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSizePolicy(policy);
}

void MacTextView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_balancedFor = -1;
    updateGeometry();
    update();
}

void MacTextView::setFont(const QFont& font)
{
    // Unchanged settings keep the balanced width found, which costs up to nine layouts.
    if (font == m_font)
        return;
    m_font = font;
    m_balancedFor = -1;
    updateGeometry();
    update();
}

void MacTextView::setInk(MacInkStyle ink)
{
    m_ink = std::move(ink);
    update();
}

void MacTextView::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void MacTextView::setWraps(bool wraps)
{
    if (wraps == m_wraps && sizePolicy().hasHeightForWidth() == wraps)
        return;
    m_wraps = wraps;
    m_balancedFor = -1;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wraps);
    // A fixed height would be the hint's (one width's) height: layouts cap a fixed widget there
    // even when its height for a narrower width is more, cutting off lines.
    if (wraps && policy.verticalPolicy() == QSizePolicy::Fixed)
        policy.setVerticalPolicy(QSizePolicy::Minimum);
    setSizePolicy(policy);
    updateGeometry();
}

void MacTextView::setMaxLines(int lines)
{
    m_maxLines = lines;
    m_balancedFor = -1;
    updateGeometry();
}

void MacTextView::setLineSpacing(double spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    m_balancedFor = -1;
    updateGeometry();
}

void MacTextView::setElideMode(Qt::TextElideMode mode)
{
    m_elide = mode;
    update();
}

void MacTextView::setBalancedMeasure(std::optional<double> measure)
{
    if (measure == m_measure)
        return;
    m_measure = measure;
    m_balancedFor = -1;
    updateGeometry();
}

void MacTextView::setMinimumScaleFactor(double factor)
{
    m_minScale = std::clamp(factor, 0.1, 1.0);
    updateGeometry();
}

MacTextView::Lines MacTextView::layOut(double width, const QFont& font) const
{
    Lines out;
    const QFontMetricsF fm(font);
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (!m_wraps || !std::isfinite(width)) {
            out.lines.push_back({ paragraph, fm.horizontalAdvance(paragraph), fm.ascent(), fm.height() });
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(0.0, width));
            out.lines.push_back({ paragraph.mid(line.textStart(), line.textLength()), line.naturalTextWidth(),
                line.ascent(), line.height() });
        }
        layout.endLayout();
        if (paragraph.isEmpty() && out.lines.empty())
            out.lines.push_back({ QString(), 0, fm.ascent(), fm.height() });
    }
    if (m_maxLines > 0 && int(out.lines.size()) > m_maxLines) {
        Lines::Line& last = out.lines[m_maxLines - 1];
        QString rest;
        for (size_t i = size_t(m_maxLines - 1); i < out.lines.size(); ++i)
            rest += (i == size_t(m_maxLines - 1) ? QString() : QStringLiteral(" ")) + out.lines[i].text.trimmed();
        last.text = fm.elidedText(rest, Qt::ElideRight, width);
        last.width = fm.horizontalAdvance(last.text);
        out.lines.resize(size_t(m_maxLines));
    }
    for (const Lines::Line& l : out.lines) {
        out.width = std::max(out.width, l.width);
        out.height += l.height;
    }
    out.height += m_lineSpacing * double(std::max<size_t>(1, out.lines.size()) - 1);
    return out;
}

double MacTextView::naturalWidth() const
{
    const QFontMetricsF fm(m_font);
    double w = 0;
    for (const QString& paragraph : m_text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(paragraph));
    return std::ceil(w);
}

void MacTextView::setVerticalInsets(double top, double bottom)
{
    m_topInset = top;
    m_bottomInset = bottom;
    updateGeometry();
    update();
}

double MacTextView::heightAt(double width) const
{
    return std::ceil(layOut(width, fittedFont(width)).height);
}

int MacTextView::lineCountAt(double width) const
{
    return int(layOut(width, fittedFont(width)).lines.size());
}

QFont MacTextView::fittedFont(double width) const
{
    if (m_minScale >= 1 || !std::isfinite(width) || m_wraps)
        return m_font;
    // One line: shrink until the words fit or the floor is reached.
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (natural <= width || natural <= 0)
        return m_font;
    QFont f = m_font;
    f.setPointSizeF(m_font.pointSizeF() * std::max(m_minScale, width / natural));
    return f;
}

double MacTextView::effectiveFontScale() const
{
    return fittedFont(width()).pointSizeF() / m_font.pointSizeF();
}

double MacTextView::widthFor(double offered) const
{
    if (!m_wraps)
        return std::min(naturalWidth(), offered);
    // Unbalanced wrapping text is set in the whole width: set in its rounded natural width a
    // line can still wrap (bold serif faces measure a little wider when laid out).
    if (!m_measure)
        return offered;
    if (offered != m_balancedFor) {
        m_balanced = MacBalancedText::balancedWidth(offered, *m_measure, naturalWidth(),
            [this](double w) { return layOut(w, m_font).height; });
        m_balancedFor = offered;
    }
    return m_balanced;
}

double MacTextView::firstBaseline() const
{
    const Lines l = layOut(width(), fittedFont(width()));
    return m_topInset + (l.lines.empty() ? QFontMetricsF(m_font).ascent() : l.lines.front().ascent);
}

QSize MacTextView::sizeHint() const
{
    const double limit = m_measure ? *m_measure : std::numeric_limits<double>::infinity();
    const double w = m_wraps ? std::min(naturalWidth(), limit) : naturalWidth();
    const double balanced = m_wraps && m_measure ? widthFor(limit) : w;
    return QSize(int(std::ceil(balanced)), int(std::ceil(layOut(balanced, m_font).height + m_topInset + m_bottomInset)));
}

QSize MacTextView::minimumSizeHint() const
{
    if (m_wraps || m_minScale < 1 || m_maxLines > 0)
        return QSize(0, int(std::ceil(QFontMetricsF(m_font).height() + m_topInset + m_bottomInset)));
    return sizeHint();
}

int MacTextView::heightForWidth(int width) const
{
    return int(std::ceil(layOut(widthFor(width), m_font).height + m_topInset + m_bottomInset));
}

bool MacTextView::event(QEvent* e)
{
    if (e->type() == MacEnvironmentChangeEvent::eventType())
        update();
    return QWidget::event(e);
}

void MacTextView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawText(p);
}

void MacTextView::drawText(QPainter& p, double opacity) const
{
    p.setRenderHint(QPainter::TextAntialiasing);
    const double setWidth = widthFor(width());
    const QFont font = fittedFont(width());
    const Lines l = layOut(setWidth, font);
    p.setFont(font);
    p.setPen(macColor(m_ink(ThemeEnvironmentValues::of(this)).withOpacity(opacity)));
    const QFontMetricsF fm(font);
    double y = m_topInset;
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
    for (const Lines::Line& line : l.lines) {
        QString shown = line.text;
        double lineWidth = line.width;
        if (!m_wraps && lineWidth > width() + 0.5) {
            shown = fm.elidedText(line.text, m_elide, width());
            lineWidth = fm.horizontalAdvance(shown);
        }
        double x = 0;
        if (h & Qt::AlignHCenter)
            x = (width() - lineWidth) / 2;
        else if (h & Qt::AlignRight)
            x = width() - lineWidth;
        p.drawText(QPointF(x, y + line.ascent), shown);
        y += line.height + m_lineSpacing;
    }
}

} // namespace tev
