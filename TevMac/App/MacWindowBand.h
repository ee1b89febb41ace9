#pragma once

#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ColorScheme.h"

#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

namespace tev {

class DesktopAppearance;
class ThemeEnvironment;

// Whether the desktop is light or dark: the portal's colour-scheme preference when it states
// one, else the platform palette. Feeds the theme environment's system scheme. Main thread.
class MacBand : public QObject {
    Q_OBJECT
public:
    // `appearance` null: the XDG desktop portal. The environment must outlive the band.
    MacBand(ThemeEnvironment& environment, DesktopAppearance* appearance = nullptr, QObject* parent = nullptr);

    ColorScheme scheme() const { return m_scheme; }
    // Reads the desktop again; notifies only on change.
    void reread();

signals:
    void schemeChanged(tev::ColorScheme scheme);

private:
    ThemeEnvironment& m_environment;
    DesktopAppearance* m_appearance;
    ColorScheme m_scheme = ColorScheme::light;
};

// Draws one window in the scheme its theme forces, or the band's when the theme forces none:
// a concrete scheme on the window's content and a palette set on that window alone (never
// the application's, which the theme reads back).
class MacWindowBand : public QObject {
    Q_OBJECT
public:
    MacWindowBand(QWidget* window, MacBand& band, ThemeEnvironment& environment);

    ColorScheme scheme() const;
    static QPalette paletteFor(ColorScheme scheme);

private:
    void apply();

    QPointer<QWidget> m_window;
    MacBand& m_band;
    ThemeEnvironment& m_environment;
};

} // namespace tev
