#pragma once

#include "TevMac/Kit/MacEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace tev {

enum class MacUpdateFailure { checkFailed, installFailed, wrongPlace };

// The update state with what each case carries; `kind` names the case.
struct MacUpdateStatus {
    MacUpdateState kind = MacUpdateState::idle;
    QString version;                     // every case that names a version
    QString current;                     // available
    bool isCritical = false;             // available
    QUrl infoURL;                        // available
    std::int64_t received = 0;           // downloading
    std::optional<std::int64_t> expected; // downloading
    double fraction = 0;                 // extracting
    bool stalled = false;                // installing
    MacUpdateFailure failure = MacUpdateFailure::checkFailed; // failed

    static MacUpdateStatus idle() { return {}; }
    static MacUpdateStatus upToDate(QString version) { return make(MacUpdateState::upToDate, std::move(version)); }
    static MacUpdateStatus available(QString version, QString current = {})
    {
        MacUpdateStatus s = make(MacUpdateState::available, std::move(version));
        s.current = std::move(current);
        return s;
    }
    static MacUpdateStatus downloading(QString version, std::int64_t received, std::optional<std::int64_t> expected)
    {
        MacUpdateStatus s = make(MacUpdateState::downloading, std::move(version));
        s.received = received;
        s.expected = expected;
        return s;
    }
    static MacUpdateStatus extracting(QString version, double fraction)
    {
        MacUpdateStatus s = make(MacUpdateState::extracting, std::move(version));
        s.fraction = fraction;
        return s;
    }
    static MacUpdateStatus ready(QString version) { return make(MacUpdateState::ready, std::move(version)); }
    static MacUpdateStatus installing(QString version, bool stalled)
    {
        MacUpdateStatus s = make(MacUpdateState::installing, std::move(version));
        s.stalled = stalled;
        return s;
    }
    static MacUpdateStatus failed(MacUpdateFailure failure)
    {
        MacUpdateStatus s = make(MacUpdateState::failed, {});
        s.failure = failure;
        return s;
    }
    static MacUpdateStatus checking() { return make(MacUpdateState::checking, {}); }
    bool operator==(const MacUpdateStatus&) const = default;

private:
    static MacUpdateStatus make(MacUpdateState kind, QString version)
    {
        MacUpdateStatus s;
        s.kind = kind;
        s.version = std::move(version);
        return s;
    }
};

// What the chip and the menus ask of the updater. No updater exists in this build, so
// nothing registers one and a click on the chip does nothing.
class MacUpdateDriver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void checkForUpdates(const QString& source) = 0;
    virtual void presentNotice() = 0;
    virtual void showWhatsNew() = 0;
};

// The observable update state. Idle unless an updater is configured (it needs the feed's
// key, which this build leaves empty).
class MacUpdateModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const MacUpdateStatus& state() const { return m_state; }
    void setState(const MacUpdateStatus& state);
    MacUpdateDriver* driver() const { return m_driver.data(); }
    void setDriver(MacUpdateDriver* driver) { m_driver = driver; }

signals:
    void changed();

private:
    MacUpdateStatus m_state;
    QPointer<MacUpdateDriver> m_driver;
};

// Release notes of the running version the person has not opened yet.
class MacUpdateNoticeModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QString> unreadWhatsNew() const { return m_unread; }
    void setUnreadWhatsNew(std::optional<QString> version);

signals:
    void changed();

private:
    std::optional<QString> m_unread;
};

// The update notice's titles, shared with the chip.
namespace MacUpdateNoticeRule {
// "1.1.0" reads 1.1; a version with a non-zero patch keeps it.
QString spokenVersion(const QString& version);
QString isHereTitle(const QString& version);
QString isReadyTitle(const QString& version);
QString downloadingTitle(const QString& version);
QString gettingReadyTitle(const QString& version);
} // namespace MacUpdateNoticeRule

} // namespace tev
