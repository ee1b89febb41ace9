#pragma once

#include "TevMac/Kit/MacRowClicks.h"
#include "TevMac/Kit/MacRowSelection.h"
#include "TevMac/Kit/MacRowSurface.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace tev {

class MacTextView;

// One row of the Archived tab: a habit's title (wrapping, the row grows) with an optional
// caption at its end (a date, never cut), on the kit's row surface. A single click selects by
// its kind (plain, Ctrl toggles, Shift extends) and a plain one then opens; the second click of
// a double click does nothing more, so a double click opens once. The page decides what
// selecting and opening mean.
class MacHabitLibraryRow final : public QWidget {
    Q_OBJECT
public:
    MacHabitLibraryRow(const QString& title, std::optional<QString> trailing, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTrailing(std::optional<QString> trailing);
    void setSelected(bool selected);
    void setKeyFocused(bool focused);

    std::function<void(MacRowClick)> onSelect;
    std::function<void()> onOpen;

    bool isHovering() const { return m_state.hovering; }
    const MacRowState& state() const { return m_state; }
    MacTextView* titleView() const { return m_title; }
    MacTextView* trailingView() const { return m_trailing; }
    MacRowSurface* surface() const { return m_surface; }

    static constexpr double minimumTitleHeight = 32;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void alignCaption();

    MacRowState m_state;
    MacRowSurface* m_surface = nullptr;
    MacTextView* m_title = nullptr;
    MacTextView* m_trailing = nullptr;
    MacClickCounter m_clicks;
};

} // namespace tev
