#pragma once

#include "Platform/Async/SleepClock.h"
#include "TevMac/Models/MacPlace.h"
#include "TevMac/App/MacRail.h"
#include "TevMac/App/MacSidebarEdge.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <functional>
#include <optional>

class QHBoxLayout;
class QShortcut;

namespace tev {

class AppCoordinator;
class MacColumnDragHandle;
class MacTileBurstLayer;
class MacNavModel;
class MacShellPages;
class MacWindowColumns;
class UserDefaults;

// The column rules of the shell.
namespace MacShellColumns {

enum class Slot { postAuthGate, notesColumns, page };
enum Direction { leading = 1, trailing = 2 };

constexpr double autoHideWidth = 830;
constexpr double listFloor = 220, listMin = 250, listMax = 400, listDefault = 290, detailMin = 460;

// Whether the docked rail shows: icons only or unmeasured follow the hidden flag alone;
// a full rail gives way below 830 points.
bool sidebarShows(bool hidden, bool iconsOnly, std::optional<double> windowWidth);
bool sidebarAutoHidden(bool iconsOnly, std::optional<double> windowWidth);
// The notes list's width from the stored width and the measured columns width.
double notesListWidth(double stored, std::optional<double> columnsWidth);
// What a drag writes to the store.
double storedNotesListWidth(double wanted);
// The directions the list's drag handle offers (Direction bits; 0 = none).
int handleDirections(double listWidth, std::optional<double> columnsWidth);
// The kit's page title top inset: the bold serif's ascender at 32, plus 30, less 16.246.
double pageTitleTopInset();

} // namespace MacShellColumns

// The seam between the notes list and the detail: a 10-point strip that resizes the list.
class MacColumnDragHandle : public QWidget {
    Q_OBJECT
public:
    MacColumnDragHandle(std::function<double()> currentWidth, std::function<void(double)> onWidthChange, QWidget* parent = nullptr);
    void setDirections(int directions);
    int directions() const { return m_directions; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<double()> m_currentWidth;
    std::function<void(double)> m_onWidthChange;
    int m_directions = 0;
    std::optional<double> m_baseline;
    double m_pressX = 0;
};

// The working surface past lock and onboarding: the rail (docked, or away with the edge strip
// and a peek over the page) and one main slot: the post-sign-in gate, the notes columns or the
// page of the place from `MacShellPages`.
class MacShell : public QWidget {
    Q_OBJECT
public:
    // Wraps a page (the page slot's, or the notes detail) in the foot notices, inner to outer,
    // and returns the outermost; the wrapper is made under `parent`. Unset: the page as it is.
    using FootNotices = std::function<QWidget*(QWidget* page, QWidget* parent)>;

    // The foot notices given here wrap the first page as it is made.
    MacShell(AppCoordinator& coordinator, MacNavModel& model, MacWindowColumns& columns, UserDefaults& defaults,
             const MacShellPages& pages, MacRail::Hooks railHooks = {}, QWidget* parent = nullptr,
             FootNotices footNotices = {});
    ~MacShell() override;

    // The notes tab's lock; unset reads as unlocked.
    std::function<bool()> notesLocked;
    std::function<bool()> reduceMotion;

    MacShellColumns::Slot slot() const;
    bool sidebarShows() const;
    bool sidebarAutoHidden() const;
    // Publishes the columns and the auto-hidden sidebar to the window's focused values.
    void publishColumns();
    bool showsNotesList() const;
    std::optional<double> windowWidth() const { return m_windowWidth; }

    double storedNotesListWidth() const;
    void setNotesListWidth(double wanted);
    double notesListWidth() const;
    std::optional<double> notesColumnsWidth() const;

    MacRail* dockedRail() const { return m_rail; }
    MacRail* peekRail() const { return m_peekRail; }
    QWidget* peekScrim() const { return m_scrim; }
    // The window-aligned paper under the peeking rail.
    QWidget* peekPaper() const { return m_peekPaper; }
    QWidget* awayUpdateMark() const { return m_awayMark; }
    MacTileBurstLayer* bursts() const { return m_bursts; }
    QWidget* dayCompleteLayer() const { return m_showerLayer; }
    // The wait after which a landing peek ends (0.27 s, none under reduce motion); tests fire it.
    QTimer& landingTimer() { return m_landing; }
    MacSidebarEdgeView* edge() const { return m_edge; }
    QWidget* slotContent() const { return m_content; }
    MacColumnDragHandle* dragHandle() const { return m_handle; }

    // Rebuilds the slot so the shown page carries them.
    void setFootNotices(FootNotices footNotices);

    void peek();
    void endPeek();
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildSlot();
    void applyPageInsets();
    void landingChanged();
    bool peekPanelShows() const;
    void layoutOverlays();
    void layoutNotesColumns();
    bool placesAreNotes() const;
    QWidget* withFootNotices(QWidget* page, QWidget* parent) const;

    AppCoordinator& m_coordinator;
    MacNavModel& m_model;
    MacWindowColumns& m_columns;
    UserDefaults& m_defaults;
    const MacShellPages& m_pages;
    MacRail::Hooks m_railHooks;
    FootNotices m_footNotices;
    std::optional<double> m_windowWidth;
    QHBoxLayout* m_layout;
    MacRail* m_rail;
    QWidget* m_main;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_notesList;
    QPointer<QWidget> m_notesDetail;
    QPointer<MacColumnDragHandle> m_handle;
    QPointer<MacRail> m_peekRail;
    QPointer<QWidget> m_scrim;
    QPointer<QWidget> m_peekPaper;
    QPointer<QWidget> m_awayMark;
    // The bursts' own clock: they only pace their flight.
    SystemSleepClock m_burstClock;
    MacTileBurstLayer* m_bursts = nullptr;
    QPointer<QWidget> m_showerLayer;
    QTimer m_landing;
    QPointer<MacSidebarEdgeView> m_edge;
    QShortcut* m_escape;
    // What the slot shows now: the slot and, for pages, the registration (its identity).
    std::optional<std::pair<MacShellColumns::Slot, int>> m_shown;
    std::optional<MacRailItem> m_shownSection;
};

} // namespace tev
