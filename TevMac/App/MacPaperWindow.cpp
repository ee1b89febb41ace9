#include "TevMac/App/MacPaperWindow.h"

#include "TevMac/Theme/ThemeBackgroundView.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QPainter>
#include <QShortcut>

namespace tev {

MacPaperWindow::MacPaperWindow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeEnvironment::shared(), &ThemeEnvironment::environmentChanged, this, &MacPaperWindow::followTheme);
    followTheme();
}

void MacPaperWindow::setClosesOnEscape(bool closes)
{
    if (closes == m_closesOnEscape)
        return;
    m_closesOnEscape = closes;
    if (closes) {
        // A shortcut, not a button: nothing for accessibility to announce.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, &QWidget::close);
    }
}

void MacPaperWindow::followTheme()
{
    const ThemeEnvironment& environment = ThemeEnvironment::shared();
    AppThemeKey::set(this, environment.currentTheme());
    ColorSchemeKey::set(this, environment.effectiveScheme());
    update();
}

void MacPaperWindow::paintEvent(QPaintEvent*)
{
    const ThemeEnvironment& environment = ThemeEnvironment::shared();
    QPainter painter(this);
    ThemeBackgroundView {environment.currentTheme(), environment.effectiveScheme()}.paint(painter, rect(), layoutDirection());
}

} // namespace tev
