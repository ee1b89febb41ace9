#pragma once

#include "MacActionButton.h"
#include "MacInkButton.h"
#include "MacPlainButton.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tev {

class MacSearchButton;

// What the head's buttons call in the app (palette, main window, navigation); set by the root.
struct MacPageHeadHooks {
    // Closes the palette when open; true when it was (the click must not reopen it).
    std::function<bool()> closePaletteIfOpen = [] { return false; };
    // Brings the main window up and opens the palette once it is on screen.
    std::function<void()> revealWindowThenOpenPalette = [] {};
    std::function<void()> requestNewTodo = [] {};
    std::function<void()> requestNewEvent = [] {};
};

namespace MacPageHeadControlsRule {

enum class Piece { search, tabs, paging, actions };
struct Placed {
    Piece piece;
    double leading = 0;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> placed(bool search, bool tabs, bool paging, bool actions);
// Non-primary positions first, then the primary ones, each ascending.
std::vector<int> actionOrder(const std::vector<bool>& primary);

} // namespace MacPageHeadControlsRule

// Marks an action widget as primary for the head's layout.
void macSetPageActionPrimary(QWidget* action, bool primary);
bool macPageActionIsPrimary(const QWidget* action);

// Keeps a piece's room while hiding it: nothing drawn, disabled, not reachable.
void macPageHeadReserve(QWidget* piece, bool reserved);

// A text button in the head's actions slot.
MacActionButton* macPageAction(const QString& title, const std::optional<QString>& help, MacButtonRole role, bool enabled,
    std::function<void()> action, QWidget* parent = nullptr);

// "New to-do" and "New event" of the calendar heads, primary last.
QList<QWidget*> macCalendarCreators(const MacPageHeadHooks& hooks);

// The head's search button: closes an open palette, else opens it on the main window.
MacSearchButton* macPageHeadSearch(const MacPageHeadHooks& hooks, QWidget* parent = nullptr);

// An icon-only ink button: the symbol rests at 0.66 and comes to full ink under the pointer.
class MacPageGlyphButton : public MacInkButton {
    Q_OBJECT
public:
    MacPageGlyphButton(const QString& systemImage, const QString& label, const QString& help, bool enabled,
        std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintFace(QPainter& painter) override;

private:
    QString m_symbol;
};

} // namespace tev
