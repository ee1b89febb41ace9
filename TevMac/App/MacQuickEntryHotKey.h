#pragma once

#include "TevMac/Kit/MacChord.h"

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tev {

class GlobalKeyGrab;
class MacQuickEntryChord;

// The global Quick Entry hot key: holds the chord of the chord store as a desktop-wide key
// grab, keeps it in step with the store (switch, chord, recording), reports failures to the
// store and the crash reporter, and runs the press handler on every press. Main thread only.
class MacQuickEntryHotKey : public QObject {
    Q_OBJECT
public:
    static MacQuickEntryHotKey* sharedIfAny();
    static void setShared(MacQuickEntryHotKey* hotKey);

    // `grab` null: the X11 grab of the running application.
    MacQuickEntryHotKey(MacQuickEntryChord& store, std::unique_ptr<GlobalKeyGrab> grab = nullptr,
                        QObject* parent = nullptr);
    ~MacQuickEntryHotKey() override;

    // Installs once and registers; the status of the registration (0 on success).
    int install(std::function<void()> onPress);
    // Brings the grab in line with the store; the registration status (0 when nothing had to
    // be registered).
    int registerWith(MacQuickEntryChord& store);
    void uninstall();

    bool isInstalled() const { return m_installed; }
    bool isRegistered() const { return m_registeredChord.has_value(); }
    GlobalKeyGrab& grab() const { return *m_grab; }

private:
    void logFailure(const QString& step, int status);

    MacQuickEntryChord& m_store;
    std::unique_ptr<GlobalKeyGrab> m_grab;
    std::function<void()> m_onPress;
    std::optional<MacChord> m_registeredChord;
    bool m_installed = false;
    bool m_reregisterPending = false;
    QList<QMetaObject::Connection> m_watches;
};

// The app's hooks, on the shared hot key (no-ops before the app's services exist).
int installQuickEntryHotKey(std::function<void()> onPress);
int registerQuickEntryHotKey(MacQuickEntryChord& store);
void uninstallQuickEntryHotKey();

} // namespace tev
