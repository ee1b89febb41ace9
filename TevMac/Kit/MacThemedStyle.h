#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QEvent>
#include <QPalette>
#include <QProxyStyle>

namespace tev {

class ThemeEnvironment;

// A change of appearance (light or dark, contrast, the theme in force) as widgets hear it. It
// is sent to every widget once every window has taken its new scheme; a widget that keeps a
// colour of the theme outside its paint (a text field's palette) resolves it again here.
// Widgets that resolve their colours while painting need nothing: they are repainted.
class MacAppearanceChangeEvent : public QEvent {
public:
    MacAppearanceChangeEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};

// Sends the change to every widget of the application and repaints them.
void macSendAppearanceChange();

// The colours of a text field on the theme's paper, for `env`: its text in ink, its prompt in
// prompt ink, its ground clear. Only these roles are set, so nothing else of the field's
// palette is pinned.
QPalette macTextFieldPalette(const ThemeEnvironmentValues& env);

// Keeps `field`'s text colours those of the theme where it stands: set now, and again when it
// shows, moves, or the appearance or the kit environment changes.
void macFollowThemeInk(QWidget* field);

// The one application-wide style: what the platform would draw grey and white (tooltips,
// context and other menus, scrollbars, message boxes and every window that has no band of its
// own) wears the theme's paper and ink, and follows changes of the appearance and the theme.
// A window whose band sets its palette (the main window) marks itself with
// `macWindowBandProperty` and is left to it, as is a window that set a palette of its own.
// Installed once by the application.
class MacThemedStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit MacThemedStyle(ThemeEnvironment& environment);

    // The palette of a window drawn on the theme's paper in `env`'s scheme.
    static QPalette windowPalette(const ThemeEnvironmentValues& env);
    // What `widget` is drawn with: its own keys, else the theme in force and the system scheme.
    ThemeEnvironmentValues environmentOf(const QWidget* widget) const;

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Gives every window without a band its palette again, then tells every widget.
    void refresh();

private:
    void dress(QWidget* window) const;
    ThemeEnvironment& m_environment;
};

inline constexpr char macWindowBandProperty[] = "macWindowBand";

} // namespace tev
