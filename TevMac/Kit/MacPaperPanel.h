#pragma once

#include "TevMac/Theme/ThemeEnvironmentValues.h"
#include "TevMac/Theme/ThemeRGBA.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPainter;

namespace tev {

class ThemeEnvironment;

// The faint tint laid over a panel's paper: white on dark schemes, else the theme's accent;
// at 6 % (9.6 % with increased contrast).
struct MacPanelLiftStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
};

// The theme's paper one step lighter: fixed colours for the default themes, else the
// surface lightened in OKLab (L + 0.03, chroma × 0.7).
struct MacLighterPaperStyle {
    ThemeRGBA resolve(const ThemeEnvironmentValues& env) const;
    static ThemeRGBA lightened(const ThemeRGBA& color);
};

// Tracks where a widget sits in its window and calls `moved` whenever that changes: when
// the widget or any ancestor moves, resizes or is reparented (scrolling moves the scrolled
// widget, so it counts as a move).
class MacWindowOriginWatch : public QObject {
    Q_OBJECT
public:
    MacWindowOriginWatch(QWidget* widget, std::function<void()> moved);
    QPointF origin() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rewatch();
    QWidget* m_widget;
    std::function<void()> m_moved;
    QList<QPointer<QWidget>> m_watched;
    QPoint m_last;
};

// Paints the theme's paper for `widget` into `rect`: the window's paper cut at the widget's
// place when the window size is published (MacWindowPaperSpace) and the paper is a gradient,
// so it continues the window's gradient; else the paper painted in `rect` itself.
void macPaintWindowAlignedPaper(QPainter& painter, const QWidget* widget, const QRectF& rect);
bool macPaperAlignsWithWindow(const QWidget* widget);

// Publishes a window content's size (MacEnv::WindowSize) to everything inside it and keeps it
// current. Until the first resize no size is published, so aligned paper falls back to plain.
class MacWindowPaperSpace : public QObject {
    Q_OBJECT
public:
    static MacWindowPaperSpace* install(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MacWindowPaperSpace(QWidget* content);
    QWidget* m_content;
};

// The theme's paper at window size, shifted so that only the part under this widget shows.
// Takes no clicks and is hidden from assistive technology.
class MacWindowAlignedPaper : public QWidget {
    Q_OBJECT
public:
    explicit MacWindowAlignedPaper(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MacWindowOriginWatch m_watch;
};

// A floating paper card: the window's paper with a faint lift, rounded corners and a soft
// shadow. Inside the main window a gradient continues under the panel; a panel that is the
// content of its own floating window (MacEnv::PaperPanelInWindow, a tool or popup window)
// shows plain paper and no shadow. Rows inside know they sit on a panel (MacEnv::RowsOnPanel).
class MacPaperPanel : public QWidget {
    Q_OBJECT
public:
    explicit MacPaperPanel(double cornerRadius, QWidget* parent = nullptr);

    // The one widget the card holds, inset by the room the shadow needs.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    double cornerRadius() const { return m_radius; }
    bool inWindow() const;
    bool usesAlignedPaper() const;
    bool showsShadow() const { return !inWindow(); }
    // Room around the card for its shadow; none in a floating window.
    QMargins shadowRoom() const;
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshRoom();
    double m_radius;
    QWidget* m_content = nullptr;
    MacWindowOriginWatch m_watch;
};

// The background of popovers, in paper (with the lift) or in ink. It follows the current theme
// of `themes` rather than its own environment, so an open popover redraws when the theme changes.
class MacPopoverBackground : public QWidget {
    Q_OBJECT
public:
    enum class Surface { paper, ink };
    explicit MacPopoverBackground(Surface surface, ThemeEnvironment* themes = nullptr, QWidget* parent = nullptr);

    Surface surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Surface m_surface;
};

} // namespace tev
