#pragma once

#include "TevMac/Theme/AppTheme.h"

#include <QWidget>
#include <functional>

namespace tev {

class AppCoordinator;
class CoreDataManager;
class MacActionButton;
class MacGate;

// Shown in place of everything when the store could not be opened: the data is safe, try
// again (Return), or open the store's folder to free up space.
class MacStoreUnavailableView : public QWidget {
    Q_OBJECT
public:
    MacStoreUnavailableView(AppCoordinator& coordinator, CoreDataManager& store, AppTheme theme = AppTheme::adaptive(),
                            QWidget* parent = nullptr);

    // What the screen does outside itself; tests replace them.
    std::function<void()> beep;
    // Opens the store's folder; false when nothing could open it.
    std::function<bool()> openStorage;
    // Runs `work` on a later turn, so the busy state is drawn first.
    std::function<void(std::function<void()> work)> later;

    void retry();
    void openStorageSettings();
    bool isRetrying() const { return m_retrying; }
    MacActionButton* retryButton() const { return m_retry; }
    MacActionButton* storageButton() const { return m_storage; }
    static QString lineText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setRetrying(bool retrying);

    AppCoordinator& m_coordinator;
    CoreDataManager& m_store;
    AppTheme m_theme;
    bool m_retrying = false;
    MacGate* m_gate;
    MacActionButton* m_retry;
    MacActionButton* m_storage;
};

} // namespace tev
