#include "TevMac/Kit/MacInkCaret.h"

#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacKitStyles.h"
#include "TevMac/Theme/ThemeEnvironment.h"

#include <QEvent>
#include <QWidget>

namespace tev {

MacInkCaret::MacInkCaret(QWidget* field) : QObject(field), m_field(field)
{
    field->installEventFilter(this);
    if (field->hasFocus())
        apply();
}

void MacInkCaret::refresh()
{
    if (m_field && m_field->hasFocus())
        apply();
    else
        restore();
}

bool MacInkCaret::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_field)
        return false;
    switch (e->type()) {
    case QEvent::FocusIn: apply(); break;
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::ParentAboutToChange: restore(); break;
    default:
        if (e->type() == MacEnvironmentChangeEvent::eventType())
            refresh();
        break;
    }
    return false;
}

void MacInkCaret::apply()
{
    const ThemeEnvironmentValues env = ThemeEnvironmentValues::of(m_field);
    if (!env.tevOnInk) {
        restore();
        return;
    }
    if (!m_saved)
        m_saved = m_field->palette();
    const QColor caret = macColor(macInkColor(env.appTheme, env.colorScheme, true));
    const AppTheme current = ThemeEnvironment::shared().currentTheme();
    QColor selection = macColor(current.derivedPalette(current.effectiveScheme(env.colorScheme)).accent);
    selection.setAlphaF(0.5);
    QPalette palette = *m_saved;
    // Qt draws a field's caret in its text colour.
    palette.setColor(QPalette::Text, caret);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, caret);
    m_field->setPalette(palette);
}

void MacInkCaret::restore()
{
    if (!m_saved || !m_field)
        return;
    m_field->setPalette(*m_saved);
    m_saved.reset();
}

} // namespace tev
