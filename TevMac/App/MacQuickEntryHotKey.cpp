#include "TevMac/App/MacQuickEntryHotKey.h"

#include "Platform/Desktop/GlobalKeyGrab.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/CrashReporter.h"
#include "TevMac/App/MacQuickEntryChord.h"

#include <QCoreApplication>
#include <QTimer>

namespace tev {

namespace {

MacQuickEntryHotKey*& sharedQuickEntryHotKey()
{
    static MacQuickEntryHotKey* hotKey = nullptr;
    return hotKey;
}

} // namespace

MacQuickEntryHotKey* MacQuickEntryHotKey::sharedIfAny() { return sharedQuickEntryHotKey(); }

void MacQuickEntryHotKey::setShared(MacQuickEntryHotKey* hotKey) { sharedQuickEntryHotKey() = hotKey; }

MacQuickEntryHotKey::MacQuickEntryHotKey(MacQuickEntryChord& store, std::unique_ptr<GlobalKeyGrab> grab,
                                         QObject* parent)
    : QObject(parent), m_store(store), m_grab(grab ? std::move(grab) : std::make_unique<XcbKeyGrab>())
{
    connect(m_grab.get(), &GlobalKeyGrab::pressed, this, [this] {
        if (m_onPress)
            m_onPress();
    });
}

MacQuickEntryHotKey::~MacQuickEntryHotKey()
{
    uninstall();
    if (sharedQuickEntryHotKey() == this)
        sharedQuickEntryHotKey() = nullptr;
}

int MacQuickEntryHotKey::install(std::function<void()> onPress)
{
    if (m_installed)
        return 0;
    m_onPress = std::move(onPress);
    m_installed = true;
    const int status = registerWith(m_store);
    // One re-registration per turn of the event loop, however many fields changed.
    auto schedule = [this] {
        if (m_reregisterPending)
            return;
        m_reregisterPending = true;
        QTimer::singleShot(0, this, [this] {
            m_reregisterPending = false;
            if (m_installed)
                registerWith(m_store);
        });
    };
    m_watches = { connect(&m_store, &MacQuickEntryChord::isEnabledChanged, this, schedule),
                  connect(&m_store, &MacQuickEntryChord::chordChanged, this, schedule),
                  connect(&m_store, &MacQuickEntryChord::isRecordingChanged, this, schedule) };
    if (QCoreApplication* app = QCoreApplication::instance())
        m_watches.append(connect(app, &QCoreApplication::aboutToQuit, this, &MacQuickEntryHotKey::uninstall));
    return status;
}

int MacQuickEntryHotKey::registerWith(MacQuickEntryChord& store)
{
    const bool recording = store.isRecording();
    const std::optional<MacChord> chord = store.chord();
    const bool wanted = store.isEnabled() && !recording && chord;
    if (!wanted && !m_registeredChord)
        return 0;
    if (wanted && m_registeredChord == chord)
        return 0;
    if (m_registeredChord) {
        m_grab->release();
        m_registeredChord.reset();
    }
    if (!wanted) {
        // While a chord is being recorded the warning stays as it was, so it does not flicker.
        if (!recording)
            store.setRegistrationFailed(false);
        return 0;
    }
    const int status = m_grab->grab(chord->keyCode, chord->modifierBits);
    store.setRegistrationFailed(status != 0);
    if (status != 0)
        logFailure(QStringLiteral("RegisterEventHotKey"), status);
    else
        m_registeredChord = chord;
    return status;
}

void MacQuickEntryHotKey::uninstall()
{
    if (m_registeredChord) {
        m_grab->release();
        m_registeredChord.reset();
    }
    m_onPress = nullptr;
    for (const auto& watch : std::as_const(m_watches))
        disconnect(watch);
    m_watches.clear();
    m_installed = false;
}

void MacQuickEntryHotKey::logFailure(const QString& step, int status)
{
    if (isRunningUnitTests())
        return;
    CrashReporter::shared().addBreadcrumb(Breadcrumb {
        CrashLevel::Warning, QStringLiteral("hotkey"), QStringLiteral("Quick Entry hot key not registered"),
        { { QStringLiteral("step"), step }, { QStringLiteral("status"), status }, { QStringLiteral("platform"), QStringLiteral("mac") } } });
}

int installQuickEntryHotKey(std::function<void()> onPress)
{
    if (auto* hotKey = MacQuickEntryHotKey::sharedIfAny())
        return hotKey->install(std::move(onPress));
    return GlobalKeyGrab::noDisplay;
}

int registerQuickEntryHotKey(MacQuickEntryChord& store)
{
    if (auto* hotKey = MacQuickEntryHotKey::sharedIfAny())
        return hotKey->registerWith(store);
    return 0;
}

void uninstallQuickEntryHotKey()
{
    if (auto* hotKey = MacQuickEntryHotKey::sharedIfAny())
        hotKey->uninstall();
}

} // namespace tev
