#pragma once

#include "TevMac/App/MacQuitRule.h"
#include "TevMac/Kit/MacSheet.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>

class QSessionManager;
class QWidget;

namespace tev {

// The quit guard: the registry of the sheets our presenters show (how to close each, whether a
// click beside it closes it, which overlay shows it, whether it holds unsaved words), the quit
// decision, the "Quit without saving?" ask and the quit sequence. Sheets are overlays inside
// their window (marked with `markSheetOverlay`); an attached sheet is such an overlay that
// shows. Owned by the application; `shared()` answers with the owner's instance. Main thread.
class MacQuitSheets : public QObject, public MacSheetGuard {
    Q_OBJECT
public:
    explicit MacQuitSheets(QObject* parent = nullptr);
    ~MacQuitSheets() override;

    static MacQuitSheets* shared();
    static void setShared(MacQuitSheets* sheets);

    // ---- What the guard reads and does outside itself; tests replace them.
    // Seconds on one monotonic clock: presses, openings and activations.
    std::function<double()> now;
    std::function<bool()> appIsActive;
    std::function<void()> beep;
    // The "Quit without saving?" ask; true for "Quit Anyway".
    std::function<bool()> confirmQuitWithoutSaving;
    // Words the app lock holds of a closed card (not a goal page's), which a quit would lose.
    std::function<bool()> lockKeepsWords;
    // Changes the store could not write yet (a full disk, a read-only file), which a quit
    // would lose; the answer may try the save once more first.
    std::function<bool()> storeKeepsChanges;
    // The will-terminate work and the exit; false when the termination was refused.
    std::function<bool()> terminate;
    // Runs `tick` after one wait of 0.05 seconds.
    std::function<void(std::function<void()> tick)> scheduleTick;
    // A presented sheet closed, however it went: the analytics screens shown inside it end.
    std::function<void(const QUuid& sheet)> sheetClosed;

    // ---- The registry.
    QUuid registerSheet(QWidget* overlay, std::function<void()> dismiss, bool clickAwayCloses) override;
    void setUnsaved(const QUuid& id, bool holds) override;
    void forget(const QUuid& id) override;
    void sheetWentAway(const QUuid& id) override;
    bool isRegistered(const QUuid& id) const { return m_sheets.contains(id); }
    bool isUnsaved(const QUuid& id) const { return m_unsaved.contains(id); }
    int registeredCount() const { return int(m_sheets.size()); }
    struct Open {
        int count = 0;
        bool holds = false;
    };
    // Registered sheets open among `overlays` (a sheet whose overlay is not known yet counts);
    // drops registrations whose overlay is gone.
    Open openSheets(const QList<QWidget*>& overlays);
    void dismissAll();

    // Every showing sheet overlay of every window, sheets on sheets included.
    static QList<QWidget*> attachedSheets();

    // ---- Quitting.
    bool isQuitting() const { return m_isQuitting; }
    // The decision: beeps (modal window, message box or unknown sheet up) or asks.
    bool mayQuitNow();
    // Marks the quit, closes the sheets, terminates once they left (at most 40 ticks).
    void beginQuit();
    void terminateWhenSheetsClose(int triesLeft, bool sawSheets);
    // The quit command (Ctrl+Q): ask, then quit.
    void quitCommand();
    // The session manager's request: refusal cancels the logout; nothing can be asked without
    // interaction, so unsaved words then refuse.
    void commitDataRequest(QSessionManager& manager);

    // ---- Click-away: the press filter is installed with the first registered sheet.
    void startWatching();
    bool isWatching() const { return m_watching; }
    void noteActivated();

    // The "Quit without saving?" message box, built anew; Ctrl+Q in it chooses "Quit Anyway".
    static bool runConfirmation(QWidget* parent = nullptr);

signals:
    void quitStateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Sheet {
        std::function<void()> dismiss;
        bool clickAwayCloses = false;
        double openedAt = 0;
    };
    void setQuitting(bool quitting);
    bool handlePress(QWidget* target, const QPoint& globalPos, int clickCount);

    QHash<QUuid, Sheet> m_sheets;
    QHash<QUuid, QPointer<QWidget>> m_windows;
    QSet<QUuid> m_unsaved;
    bool m_isQuitting = false;
    bool m_watching = false;
    std::optional<double> m_activatedAt;
};

// Presents `sheet` over `host` through the guard (`macPresentSheet`): registered while it
// shows, told apart by its id (`macSheetID`), cleaned up (then `onDismiss`) however it
// goes. Returns the id.
QUuid presentMacSheet(QWidget* host, MacSheet* sheet, bool clickAwayCloses, std::function<void()> onDismiss = {});
// Marks (or clears) the unsaved words of the sheet `widget` sits in; nothing outside one.
void macHoldsUnsavedWords(const QWidget* widget, bool holds);

} // namespace tev
