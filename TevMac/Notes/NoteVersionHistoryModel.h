#pragma once

#include "BackendClient/BackendError.h"
#include "BackendClient/SyncBlobRecords.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"
#include "TevMac/Models/Note.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <variant>
#include <vector>

namespace tev {

class BackendClient;
class EncryptionManager;
class NoteRepository;

// Saved versions of a note less than the sitting gap apart, newest first (never empty).
struct NoteVersionSitting {
    QList<SyncEntityVersionInfo> versions;
    const SyncEntityVersionInfo& newest() const { return versions.front(); }
    bool operator==(const NoteVersionSitting&) const = default;
};

// The model of a note's version-history sheet: lists the versions the server keeps, groups
// them into sittings, fetches and decrypts one on demand, and words the row labels and the
// restore confirmation. Made per opened sheet; main thread only.
class NoteVersionHistoryModel : public QObject {
    Q_OBJECT
public:
    enum class Phase { loading, loaded, failed };
    enum class DayKind { today, yesterday, earlier };
    struct DateText {
        QString text;
        DayKind day = DayKind::earlier;
        bool operator==(const DateText&) const = default;
    };

    template <class T>
    using Outcome = std::variant<T, AnyError>;
    using ListVersions = std::function<QCoro::Task<Outcome<QList<SyncEntityVersionInfo>>>()>;
    using FetchVersion = std::function<QCoro::Task<Outcome<Note>>(qint64 version)>;

    static constexpr double sittingGap = 900;

    // Over the app's backend client and key holder.
    NoteVersionHistoryModel(const Uuid& noteId, NoteRepository& notes, BackendClient& client, EncryptionManager& encryption,
                            QObject* parent = nullptr);
    // Over any listing and fetching (tests, previews).
    NoteVersionHistoryModel(const Uuid& noteId, qint64 currentServerVersion, ListVersions listVersions,
                            FetchVersion fetchVersion, QObject* parent = nullptr);

    const Uuid& noteId() const { return m_noteId; }
    qint64 currentServerVersion() const { return m_currentServerVersion; }
    Phase phase() const { return m_phase; }
    const std::vector<NoteVersionSitting>& sittings() const { return m_sittings; }
    const FetchVersion& fetchVersion() const { return m_fetchVersion; }

    // Lists and groups; a failure keeps the sittings and sets `failed`.
    QCoro::Task<> load();

    // One saved version: downloaded, decrypted off the main thread, decoded.
    static QCoro::Task<Outcome<Note>> fetchNoteVersion(BackendClient& client, EncryptionManager& encryption, Uuid noteId,
                                                       qint64 version);
    static std::vector<NoteVersionSitting> sittings(QList<SyncEntityVersionInfo> versions, double gap);
    static DateText dateText(Date date, Date now, const Calendar& calendar);
    static QString sittingTitle(const QString& time, DayKind day);
    static QString restoreConfirmationText(const QString& time, DayKind day);

signals:
    void phaseChanged();
    void sittingsChanged();

private:
    void setPhase(Phase phase);
    void setSittings(std::vector<NoteVersionSitting> sittings);

    Uuid m_noteId;
    qint64 m_currentServerVersion = 0;
    Phase m_phase = Phase::loading;
    std::vector<NoteVersionSitting> m_sittings;
    ListVersions m_listVersions;
    FetchVersion m_fetchVersion;
};

} // namespace tev
