#pragma once

#include "TevMac/Kit/MacChord.h"

#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tev {

class UserDefaults;

// The desktop's own shortcuts in the shape the chord store tests: id → {"enabled": bool,
// "value": {"parameters": [character, key code, chord bits]}}. "60" is the input-source
// switch backwards, "61" forwards (GNOME's key bindings); empty when the desktop has none.
QVariantMap systemSymbolicHotKeys();
// Whether the entry `id` of `table` is enabled and equals the chord.
bool symbolicHotKeyMatches(const QString& id, const QVariantMap& table, std::uint32_t keyCode,
                           std::uint64_t modifierBits);

// The one store of the global Quick Entry shortcut: the switch ("macQuickEntryFromAnywhere"),
// the chord ("macQuickEntryChord", JSON data; empty data is no chord) and the flags the
// interface shows. Main thread only; signals fire only on change.
class MacQuickEntryChord : public QObject {
    Q_OBJECT
public:
    static inline const QString enabledKey = QStringLiteral("macQuickEntryFromAnywhere");
    static inline const QString chordKey = QStringLiteral("macQuickEntryChord");

    static MacQuickEntryChord& shared();
    static MacQuickEntryChord* sharedIfAny();
    static void setShared(MacQuickEntryChord* store);

    // ⌃⌥Space.
    static MacChord quickEntryDefault();
    // The chord of a stored value: no data → the default; empty data → none; undecodable →
    // the default.
    static std::optional<MacChord> storedChord(const QVariant& stored);
    static QByteArray encoded(const MacChord& chord);

    // When the desktop's shortcuts are first read: at once, or at the first
    // `refreshTakenBySystem` (the launch asks after its first paint; until then the chord
    // counts as free).
    enum class SystemRead { atOnce, whenAsked };

    // `defaults` must outlive the store. `systemHotKeys` reads the desktop's shortcuts.
    explicit MacQuickEntryChord(UserDefaults& defaults,
                                std::function<QVariantMap()> systemHotKeys = systemSymbolicHotKeys,
                                QObject* parent = nullptr, SystemRead firstRead = SystemRead::atOnce);
    ~MacQuickEntryChord() override;

    bool isEnabled() const { return m_isEnabled; }
    // Persists at once, even when unchanged.
    void setEnabled(bool enabled);
    const std::optional<MacChord>& chord() const { return m_chord; }
    void setChord(const std::optional<MacChord>& chord);
    bool registrationFailed() const { return m_registrationFailed; }
    void setRegistrationFailed(bool failed);
    bool isRecording() const { return m_isRecording; }
    void setRecording(bool recording);
    bool isTakenBySystem() const { return m_isTakenBySystem; }

    std::optional<MacKeyEquivalent> keyEquivalent() const;
    // What the menu, the palette and the shortcuts window show: none while the chord does not
    // really work.
    std::optional<MacKeyEquivalent> menuKeyEquivalent() const;
    void refreshTakenBySystem();

signals:
    void isEnabledChanged(bool enabled);
    void chordChanged();
    void registrationFailedChanged(bool failed);
    void isRecordingChanged(bool recording);
    void isTakenBySystemChanged(bool taken);

private:
    void setTakenBySystem(bool taken);

    UserDefaults& m_defaults;
    std::function<QVariantMap()> m_systemHotKeys;
    bool m_systemReadHeld = false; // the first read of the desktop's shortcuts waits to be asked
    bool m_isEnabled = false;
    std::optional<MacChord> m_chord;
    bool m_registrationFailed = false;
    bool m_isRecording = false;
    bool m_isTakenBySystem = false;
};

} // namespace tev
