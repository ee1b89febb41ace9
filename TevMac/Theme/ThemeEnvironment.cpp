#include "TevMac/Theme/ThemeEnvironment.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/NotificationNames.h"
#include "TevMac/Theme/ThemeNSColors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tev {

ThemeEnvironment::ThemeEnvironment(NotificationCenter* center, QObject* parent)
    : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_systemColorScheme = schemeOfPalette(QGuiApplication::palette());
        app->installEventFilter(this);
    }
    if (center) {
        center->addObserver(QString::fromLatin1(NotificationNames::ThemeChanged), this,
            [this](const Notification&) { emit themeChangedPosted(); });
    }
}

ThemeEnvironment& ThemeEnvironment::shared()
{
    static ThemeEnvironment* instance = new ThemeEnvironment(&NotificationCenter::defaultCenter());
    return *instance;
}

void ThemeEnvironment::setCurrentTheme(const AppTheme& theme)
{
    if (theme == m_currentTheme)
        return;
    m_currentTheme = theme;
    ThemeNSColors::setCurrent(theme, theme.surfaceInk(), theme.surfaceOnInk());
    emit currentThemeChanged(theme);
    emit environmentChanged();
}

void ThemeEnvironment::setSystemColorScheme(ColorScheme scheme)
{
    if (scheme == m_systemColorScheme)
        return;
    m_systemColorScheme = scheme;
    emit systemColorSchemeChanged(scheme);
    emit environmentChanged();
}

void ThemeEnvironment::setIncreasedContrast(bool increased)
{
    if (increased == m_increasedContrast)
        return;
    m_increasedContrast = increased;
    emit increasedContrastChanged(increased);
    emit environmentChanged();
}

void ThemeEnvironment::postThemeChanged(NotificationCenter& center)
{
    center.post(QString::fromLatin1(NotificationNames::ThemeChanged));
}

ColorScheme ThemeEnvironment::schemeOfPalette(const QPalette& palette)
{
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    return window < text ? ColorScheme::dark : ColorScheme::light;
}

bool ThemeEnvironment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        setSystemColorScheme(schemeOfPalette(QGuiApplication::palette()));
    return QObject::eventFilter(watched, event);
}

} // namespace tev
