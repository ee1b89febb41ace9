#include "TevMac/Editor/MacDecoratedTextView.h"

#include "TevMac/Editor/DecorationRenderer.h"
#include "TevMac/Editor/EditorColors.h"
#include "TevMac/Editor/MacNoteCanvasMarks.h"
#include "TevMac/Theme/ThemeNSColors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace tev {

MacDecoratedTextView::MacDecoratedTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setColorScheme(ColorScheme::light);
}

void MacDecoratedTextView::setColorScheme(ColorScheme scheme)
{
    m_colorScheme = scheme;
    const AppTheme theme = ThemeNSColors::currentTheme();
    QPalette p = palette();
    const QColor surface = theme.surfaceColor(theme.effectiveScheme(scheme)).toQColor();
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::Window, surface);
    p.setColor(QPalette::Text, EditorColors::ink(scheme));
    setPalette(p);
    viewport()->update();
}

QPointF MacDecoratedTextView::documentOrigin() const
{
    return QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void MacDecoratedTextView::paintEvent(QPaintEvent* event)
{
    const QPointF origin = documentOrigin();
    const QColor ink = EditorColors::ink(m_colorScheme);
    const AppTheme theme = ThemeNSColors::currentTheme();
    const ColorScheme scheme = m_colorScheme;
    {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        const DecorationRenderer::InlineCodeChip chip{MacNoteCanvasMarks::codeChipFill(theme, theme.effectiveScheme(scheme)).toQColor()};
        DecorationRenderer::drawDecorations(
            painter, *document(), [scheme](HighlightColor c) { return EditorColors::highlightBackground(c, scheme); }, chip,
            ink, origin, viewport()->width(), event->rect());
    }
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    layoutDelegate.drawMarks(painter, *document(), origin, event->rect(), ink,
                             [scheme](QPainter& p, bool checked, const QRectF& square) {
                                 MacNoteCanvasMarks::drawCheckbox(p, checked, square, scheme);
                             });
}

} // namespace tev
