#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace tev {

// A store of small typed settings: one JSON file per suite with an in-memory cache in
// front of it. Changes are visible at once through the cache and reach the file (written
// atomically) on the next turn of the suite's event loop, by `synchronize()`, or when the
// suite is released, whichever comes first; a burst of changes costs one write. A write
// first merges what another process wrote since our last read, keeping our own changes.
//
// Values keep their type across a reload: bool, integer (qint64), double, string, data
// (QByteArray), date (tev::Date; a QDateTime is accepted and stored as a Date), arrays
// (QVariantList) and dictionaries (QVariantMap) of those. A value of any other type is
// refused (logged, nothing stored).
//
// Reading falls back to the registration domain (`registerDefaults`), which is never
// written to disk. A file that cannot be read or decoded reads as empty and is logged; it
// is left untouched until the next successful write, which first keeps a copy of it
// beside itself as "<file>.corrupt". Entries of a readable file that this build cannot
// decode are kept and written back unchanged.
//
// All members are safe to call from any thread. Suites live on the main thread.
// `valueChanged` is emitted on the thread that made the change (connect with the default
// connection type to receive it on the receiver's thread); changes that come from the
// file (another process's writes, merged or reloaded) are signalled key by key from the
// suite's own thread.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The standard suite of this program: "<XDG config>/<bundle id>/<bundle id>.json",
    // or, in a unit-test run, the same name inside the run's temporary folder.
    static UserDefaults& standard();

    // A named suite, shared by every caller that names it. A name that is an absolute
    // path names the file "<name>.json" directly; any other name lives beside the standard
    // suite as "<name>.json". Returns null for a name that cannot name a suite: empty, the
    // bundle identifier itself, "NSGlobalDomain", or a relative name with a "/" or "..".
    static std::shared_ptr<UserDefaults> suite(const QString& name);

    // The suite shared with the widget plug-in, in the app-group container
    // ("<container>/<app group id>.json"); it watches its file for other processes'
    // writes while someone holds it. Null when the container cannot be created.
    static std::shared_ptr<UserDefaults> appGroup();

    // A suite over an explicit file (tests, tools). Shared per canonical path like `suite`.
    static std::shared_ptr<UserDefaults> atPath(const QString& filePath, bool watchForeignWrites = false);

    // The file a suite name maps to (see `suite`); empty when the name is refused.
    static QString filePathForSuiteName(const QString& name);

    ~UserDefaults() override;

    QString filePath() const;
    // Whether this process found the suite's file present but unreadable or undecodable (it
    // then read as empty). Stays true for the life of the suite.
    bool fileWasUnreadable() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant object(const QString& key) const;
    // Stores a value; an invalid QVariant removes the key.
    void set(const QString& key, const QVariant& value);
    void removeObject(const QString& key);

    // Typed getters with the platform's conversions and defaults for absent keys.
    bool boolValue(const QString& key) const;          // false; numbers != 0; "true"/"yes"/"1"
    qint64 integer(const QString& key) const;          // 0; doubles truncated; numeric strings
    double doubleValue(const QString& key) const;      // 0.0; integers, numeric strings
    std::optional<QString> string(const QString& key) const; // strings; numbers as text
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<Date> date(const QString& key) const;
    std::optional<QVariantList> array(const QString& key) const;
    std::optional<QStringList> stringArray(const QString& key) const; // only when every element is a string
    std::optional<QVariantMap> dictionary(const QString& key) const;

    // In-memory defaults consulted when a key has no stored value; merged over earlier ones.
    void registerDefaults(const QVariantMap& defaults);

    // Stored values merged over registered defaults.
    QVariantMap dictionaryRepresentation() const;
    // Keys with a stored value (no registered defaults), sorted.
    QStringList keys() const;
    QStringList keys(const QString& prefix) const;

    // Removes every stored value of the named suite (its file), as the standard suite's
    // "remove persistent domain" does; a live instance of that suite is emptied and
    // signals each removed key. Unknown names are ignored.
    void removePersistentDomain(const QString& suiteName);
    // The same without a store instance (usable at process exit).
    static void removeDomain(const QString& suiteName);

    // Writes pending changes now (merging other processes' writes), or re-reads the file
    // when nothing is pending.
    Result<void> synchronize();

signals:
    // A key's value changed: an own write, a removal, or another process's write.
    void valueChanged(const QString& key);

private:
    struct FileState;

    UserDefaults(QString filePath, bool watchForeignWrites);
    FileState readFile() const;
    void applyFileLocked(const FileState& file, QStringList* changed);
    Result<void> writeLocked(QStringList* changed);
    void changedLocked(const QString& key);
    void flush();
    void reload();
    void clearAndSignal();
    void onFileChanged();

    QString m_filePath;
    mutable QMutex m_mutex;
    QVariantMap m_values;
    QVariantMap m_registered;
    QJsonObject m_opaque;      // entries this build could not decode, written back as they were
    QSet<QString> m_pending;   // keys changed here and not yet written
    QByteArray m_knownBytes;   // the file as last read or written; null when there was none
    bool m_fileCorrupt = false;
    bool m_fileWasUnreadable = false;
    bool m_writeFailed = false;
    bool m_flushScheduled = false;
    QFileSystemWatcher* m_watcher = nullptr;
};

// The JSON form of one typed value and back (also used by the widget plug-in's readers).
QJsonValue encodeDefaultsValue(const QVariant& value, bool* ok = nullptr);
std::optional<QVariant> decodeDefaultsValue(const QJsonValue& json);

} // namespace tev
