#pragma once

#include "TevMac/Theme/AppTheme.h"
#include "TevMac/Theme/ColorScheme.h"

#include <QObject>
#include <QPalette>

namespace tev {

class NotificationCenter;

// The process-wide theme state views read: the current theme, the system's colour scheme
// and contrast. Lives on the main thread; signals fire only on change. The app sets the
// current theme from its coordinator; the widget host from the shared widget profile.
class ThemeEnvironment : public QObject {
    Q_OBJECT
public:
    // Relays "ThemeChanged" posts of `center` as `themeChangedPosted`; without a centre
    // nothing is relayed.
    explicit ThemeEnvironment(NotificationCenter* center = nullptr, QObject* parent = nullptr);

    // The shared instance, relaying the default notification centre. Main thread only.
    static ThemeEnvironment& shared();

    AppTheme currentTheme() const { return m_currentTheme; }
    // Also refreshes the text colours of ThemeNSColors in the same step.
    void setCurrentTheme(const AppTheme& theme);

    ColorScheme systemColorScheme() const { return m_systemColorScheme; }
    void setSystemColorScheme(ColorScheme scheme);
    // The scheme a window showing the current theme is drawn in.
    ColorScheme effectiveScheme() const { return m_currentTheme.effectiveScheme(m_systemColorScheme); }

    bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool increased);

    // Posts "ThemeChanged" (no object) on `center`.
    static void postThemeChanged(NotificationCenter& center);

    // Light or dark judged from a palette: dark when its window is darker than its text.
    static ColorScheme schemeOfPalette(const QPalette& palette);

signals:
    void currentThemeChanged(const tev::AppTheme& theme);
    void systemColorSchemeChanged(tev::ColorScheme scheme);
    void increasedContrastChanged(bool increased);
    // Any change that alters what the styles resolve to.
    void environmentChanged();
    // A "ThemeChanged" notification arrived.
    void themeChangedPosted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppTheme m_currentTheme;
    ColorScheme m_systemColorScheme = ColorScheme::light;
    bool m_increasedContrast = false;
};

} // namespace tev
