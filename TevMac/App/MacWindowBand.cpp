#include "TevMac/App/MacWindowBand.h"

#include "Platform/Desktop/DesktopAppearance.h"
#include "TevMac/Kit/MacThemedStyle.h"
#include "TevMac/Theme/ThemeEnvironment.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QGuiApplication>
#include <QWidget>

namespace tev {

MacBand::MacBand(ThemeEnvironment& environment, DesktopAppearance* appearance, QObject* parent)
    : QObject(parent), m_environment(environment), m_appearance(appearance ? appearance : new PortalAppearance(this))
{
    connect(m_appearance, &DesktopAppearance::changed, this, &MacBand::reread);
    // The palette changed (the environment re-read it): the portal's word still wins.
    connect(&m_environment, &ThemeEnvironment::systemColorSchemeChanged, this, &MacBand::reread);
    reread();
}

void MacBand::reread()
{
    const std::optional<bool> dark = m_appearance->prefersDark();
    const ColorScheme next = dark ? (*dark ? ColorScheme::dark : ColorScheme::light)
                                  : ThemeEnvironment::schemeOfPalette(QGuiApplication::palette());
    m_environment.setSystemColorScheme(next);
    if (next == m_scheme)
        return;
    m_scheme = next;
    emit schemeChanged(next);
}

MacWindowBand::MacWindowBand(QWidget* window, MacBand& band, ThemeEnvironment& environment)
    : QObject(window), m_window(window), m_band(band), m_environment(environment)
{
    // The application's themed style leaves this window's palette to the band.
    window->setProperty(macWindowBandProperty, true);
    connect(&band, &MacBand::schemeChanged, this, &MacWindowBand::apply);
    connect(&environment, &ThemeEnvironment::currentThemeChanged, this, &MacWindowBand::apply);
    apply();
}

ColorScheme MacWindowBand::scheme() const
{
    return m_environment.currentTheme().colorScheme().value_or(m_band.scheme());
}

QPalette MacWindowBand::paletteFor(ColorScheme scheme)
{
    // The kit's ink defaults: sRGB 31/35/72 on light, 255/240/240 on dark.
    const bool dark = scheme == ColorScheme::dark;
    const QColor ground = dark ? QColor(30, 30, 34) : QColor(255, 255, 255);
    const QColor ink = dark ? QColor(255, 240, 240) : QColor(31, 35, 72);
    QPalette palette(ink, ground);
    palette.setColor(QPalette::Base, ground);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Window, ground);
    palette.setColor(QPalette::Button, ground);
    QColor placeholder = ink;
    placeholder.setAlphaF(0.45);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    return palette;
}

void MacWindowBand::apply()
{
    if (!m_window)
        return;
    const ColorScheme s = scheme();
    ColorSchemeKey::set(m_window, s);
    m_window->setPalette(paletteFor(s));
}

} // namespace tev
