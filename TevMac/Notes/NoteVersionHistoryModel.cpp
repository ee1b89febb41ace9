#include "TevMac/Notes/NoteVersionHistoryModel.h"

#include "BackendClient/BackendClient.h"
#include "Platform/Async/RunDetached.h"
#include "Platform/Foundation/DateFormatting.h"
#include "TevCore/EncryptionManager.h"
#include "TevMac/Store/NoteRepository.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

namespace tev {

namespace {

// Sheets ask for versions the download accepts; anything else is refused before sending.
constexpr qint64 versionDownloadFloor = 1;
constexpr qint64 versionDownloadCeiling = 100000;

} // namespace

NoteVersionHistoryModel::NoteVersionHistoryModel(const Uuid& noteId, NoteRepository& notes, BackendClient& client,
                                                 EncryptionManager& encryption, QObject* parent)
    : QObject(parent), m_noteId(noteId)
{
    if (auto row = notes.noteRowIncludingDeleted(noteId).valueOr(nullptr))
        m_currentServerVersion = row->serverVersion();
    BackendClient* c = &client;
    EncryptionManager* e = &encryption;
    m_listVersions = [c, noteId]() -> QCoro::Task<Outcome<QList<SyncEntityVersionInfo>>> {
        auto listing = c->fetchEntityVersions(noteId);
        auto response = co_await std::move(listing);
        if (!response)
            co_return AnyError::backend(response.error());
        co_return response->versions;
    };
    m_fetchVersion = [c, e, noteId](qint64 version) { return fetchNoteVersion(*c, *e, noteId, version); };
}

NoteVersionHistoryModel::NoteVersionHistoryModel(const Uuid& noteId, qint64 currentServerVersion, ListVersions listVersions,
                                                 FetchVersion fetchVersion, QObject* parent)
    : QObject(parent), m_noteId(noteId), m_currentServerVersion(currentServerVersion),
      m_listVersions(std::move(listVersions)), m_fetchVersion(std::move(fetchVersion))
{
}

void NoteVersionHistoryModel::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void NoteVersionHistoryModel::setSittings(std::vector<NoteVersionSitting> sittings)
{
    if (m_sittings == sittings)
        return;
    m_sittings = std::move(sittings);
    emit sittingsChanged();
}

QCoro::Task<> NoteVersionHistoryModel::load()
{
    QPointer<NoteVersionHistoryModel> self(this);
    setPhase(Phase::loading);
    auto listing = m_listVersions();
    auto outcome = co_await std::move(listing);
    if (!self)
        co_return;
    if (auto* versions = std::get_if<QList<SyncEntityVersionInfo>>(&outcome)) {
        self->setSittings(sittings(*versions, sittingGap));
        self->setPhase(Phase::loaded);
    } else {
        self->setPhase(Phase::failed);
    }
}

QCoro::Task<NoteVersionHistoryModel::Outcome<Note>> NoteVersionHistoryModel::fetchNoteVersion(BackendClient& client,
                                                                                               EncryptionManager& encryption,
                                                                                               Uuid noteId, qint64 version)
{
    if (version < versionDownloadFloor || version > versionDownloadCeiling)
        co_return AnyError::other(Error{QStringLiteral("version_out_of_range"),
                                        QStringLiteral("That version of the note cannot be fetched.")});
    auto downloading = client.downloadSyncBlob(noteId, version);
    auto blob = co_await std::move(downloading);
    if (!blob)
        co_return AnyError::backend(blob.error());
    EncryptionManager* keys = &encryption;
    QByteArray payload = blob.value();
    auto decrypt = [keys, payload, noteId, version]() {
        return keys->decryptFromSync(payload, noteId, QStringLiteral("note"), version);
    };
    auto decrypting = runDetached(std::move(decrypt));
    Result<QByteArray> plain = co_await std::move(decrypting);
    if (!plain)
        co_return AnyError::other(plain.error());
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(*plain, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        co_return AnyError::other(Error{QStringLiteral("note_version_undecodable"),
                                        QStringLiteral("That version of the note could not be read.")});
    auto note = Note::fromJson(json.object(), Json::DateEncoding::iso8601);
    if (!note)
        co_return AnyError::other(note.error());
    co_return *note;
}

std::vector<NoteVersionSitting> NoteVersionHistoryModel::sittings(QList<SyncEntityVersionInfo> versions, double gap)
{
    std::stable_sort(versions.begin(), versions.end(),
                     [](const SyncEntityVersionInfo& a, const SyncEntityVersionInfo& b) { return a.uploadedAt > b.uploadedAt; });
    std::vector<NoteVersionSitting> result;
    NoteVersionSitting current;
    for (const SyncEntityVersionInfo& version : versions) {
        if (!current.versions.isEmpty() && current.versions.back().uploadedAt.secondsSince(version.uploadedAt) >= gap) {
            result.push_back(std::move(current));
            current = {};
        }
        current.versions.append(version);
    }
    if (!current.versions.isEmpty())
        result.push_back(std::move(current));
    return result;
}

NoteVersionHistoryModel::DateText NoteVersionHistoryModel::dateText(Date date, Date now, const Calendar& calendar)
{
    const auto clockTime = [&] {
        return DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle, calendar.locale(),
                                         calendar.timeZone())
            .string(date);
    };
    if (calendar.isDate(date, now))
        return {clockTime(), DayKind::today};
    if (auto yesterday = calendar.date(CalendarComponent::day, -1, now); yesterday && calendar.isDate(date, *yesterday))
        return {clockTime(), DayKind::yesterday};
    const bool sameYear = calendar.isDate(date, now, CalendarComponent::year);
    const QString pattern = sameYear ? QStringLiteral("MMMMdjmm") : QStringLiteral("MMMMdyjmm");
    return {DateFormatter::withTemplate(pattern, calendar.locale(), calendar.timeZone()).string(date), DayKind::earlier};
}

QString NoteVersionHistoryModel::sittingTitle(const QString& time, DayKind day)
{
    switch (day) {
    case DayKind::today:
        return QCoreApplication::translate("NoteVersionHistory", "Today at %1",
                                           "Note version-history row: a version saved today. %1 is a clock time")
            .arg(time);
    case DayKind::yesterday:
        return QCoreApplication::translate("NoteVersionHistory", "Yesterday at %1",
                                           "Note version-history row: a version saved yesterday. %1 is a clock time")
            .arg(time);
    case DayKind::earlier: break;
    }
    return time;
}

QString NoteVersionHistoryModel::restoreConfirmationText(const QString& time, DayKind day)
{
    switch (day) {
    case DayKind::today:
        return QCoreApplication::translate(
                   "NoteVersionHistory",
                   "Your note will go back to how it was today at %1. What it looks like right now stays in the version history.",
                   "Restore-version confirmation body for a version saved today. %1 is a clock time")
            .arg(time);
    case DayKind::yesterday:
        return QCoreApplication::translate("NoteVersionHistory",
                                           "Your note will go back to how it was yesterday at %1. What it looks like right "
                                           "now stays in the version history.",
                                           "Restore-version confirmation body for a version saved yesterday. %1 is a clock time")
            .arg(time);
    case DayKind::earlier: break;
    }
    return QCoreApplication::translate(
               "NoteVersionHistory",
               "Your note will go back to how it was on %1. What it looks like right now stays in the version history.",
               "Restore-version confirmation body for an older version. %1 is a formatted date and time")
        .arg(time);
}

} // namespace tev
