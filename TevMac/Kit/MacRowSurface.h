#pragma once

#include "TevMac/Kit/MacAnimatedValue.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Theme/ThemeEnvironmentValues.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QAbstractItemView;
class QModelIndex;
class QPainter;
class QScrollArea;

namespace tev {

// The states a list row shows.
struct MacRowState {
    bool hovering = false;
    bool isSelected = false;
    bool isRaised = false;
    bool isKeyFocused = false;
    bool isTyping = false;
    bool windowIsKey = true;

    bool operator==(const MacRowState&) const = default;
};

// The wash behind a row: 0.28 typing-and-raised, 0.4 key selection, 0.28 selected or raised,
// 0.2 hovered.
double macRowWashOpacity(const MacRowState& state);
// The ink veil over a key-focused selection, legible on every backdrop of the theme.
double macRowKeySelectionOpacity(const MacRowState& state, const ThemeEnvironmentValues& env, bool onPanel);
// Whether the row's contrast edge shows: raised, or selected and not typing.
bool macRowEdgeShows(const MacRowState& state);

// Corner radii and the extra room of a row at the ends of an ink group.
struct MacRowShape {
    double topRadius = 9;
    double bottomRadius = 9;
    double topPadding = 0;    // 6.5 at the group's top end
    double bottomPadding = 0; // 6.5 at the group's bottom end
    double topHairline = 0.5; // 0 at the group's top end
    double bottomHairline = 0.5;
    static MacRowShape forEdges(MacInkRowEdges edges, double groupRadius);
};

// The background of a list row in every state, with rounded ends where rows form an ink
// group. The surface reaches 10 points beyond the content on both sides, so the content sits
// 10 points in from this widget's edges.
class MacRowSurface : public QWidget {
    Q_OBJECT
public:
    MacRowSurface(QWidget* content, double verticalPadding, QWidget* parent = nullptr);

    void setState(const MacRowState& state);
    const MacRowState& state() const { return m_state; }
    QWidget* content() const { return m_content; }
    MacRowShape shape() const;
    double washOpacity() const { return m_wash.value(); }
    double veilOpacity() const { return m_veil.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh(bool animated);

    QWidget* m_content;
    double m_verticalPadding;
    MacRowState m_state;
    MacAnimatedValue m_wash;
    MacAnimatedValue m_veil;
};

// The halo of keyboard focus: an ink fill 3 points outside `content`, radius + 3, at
// `inkOpacity` (none: 0.2, or 0.32 with increased contrast), with a contrast edge.
void macPaintKeyboardHalo(QPainter& painter, const QWidget* widget, const QRectF& content, double cornerRadius,
                          std::optional<double> inkOpacity = std::nullopt);
double macKeyboardHaloOpacity(std::optional<double> inkOpacity, bool increasedContrast);

// Scrolls a list to a newly selected row with the fade animation (at once under reduce
// motion). An invalid index does nothing.
void macScrollSelectionIntoView(QAbstractItemView* view, const QModelIndex& index);
void macScrollSelectionIntoView(QScrollArea* area, QWidget* row);

} // namespace tev
