#include "TevMac/Kit/MacWordsCrossFade.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace tev {

MacWordsCrossFade::MacWordsCrossFade(QWidget* widget, QString words) : m_words(std::move(words)), m_progress(widget, 1)
{
}

std::optional<QString> MacWordsCrossFade::leaving() const
{
    if (m_progress.value() >= 1 && !m_progress.isAnimating())
        return std::nullopt;
    return m_leaving;
}

bool MacWordsCrossFade::set(const QString& words, const std::optional<MacWordsChange>& change)
{
    if (words == m_words)
        return false;
    if (!change) {
        m_words = words;
        m_rises = false;
        m_progress.jumpTo(1);
        return true;
    }
    // Mid-fade, what shows most leaves: the words on their way in, or those still going.
    m_leaving = m_progress.value() >= 0.5 ? m_words : m_leaving;
    m_words = words;
    m_rises = change->rises;
    m_progress.jumpTo(0);
    m_progress.animateTo(1, change->animation);
    return true;
}

double MacWordsCrossFade::riseOffset(bool leavingWords) const
{
    if (!m_rises || !leaving())
        return 0;
    // The words travel half a line: the new ones up from below, the old ones up and away.
    const double t = std::clamp(m_progress.value(), 0.0, 1.0);
    return leavingWords ? -0.5 * t : 0.5 * (1 - t);
}

void MacWordsCrossFade::paint(QPainter& painter, const QRectF& rect, int flags,
                              const std::function<QString(const QString&)>& shown) const
{
    const auto text = [&shown](const QString& words) { return shown ? shown(words) : words; };
    const std::optional<QString> old = leaving();
    if (!old) {
        painter.drawText(rect, flags, text(m_words));
        return;
    }
    const double opacity = painter.opacity();
    const double t = std::clamp(m_progress.value(), 0.0, 1.0);
    const double line = rect.height();
    painter.setOpacity(opacity * (1 - t));
    painter.drawText(rect.translated(0, riseOffset(true) * line), flags, text(*old));
    painter.setOpacity(opacity * t);
    painter.drawText(rect.translated(0, riseOffset(false) * line), flags, text(m_words));
    painter.setOpacity(opacity);
}

} // namespace tev
