#pragma once

#include "SyncTestSupport.h"

#include "TevMac/Models/Note.h"
#include "TevMac/Store/NoteRepository.h"
#include "TevMac/Store/TodoStore.h"
#include "TevMac/Sync/SyncPullService.h"

namespace tev::synctest {

// The device's pull wired to its own client and session, as the app's services do.
inline SyncPullService& pullOf(Device& d)
{
    auto& pull = d.services->sync().pull();
    pull.setClient(d.client.get());
    pull.setSession(d.session.get());
    pull.setNotesStore(&d.services->notesStore());
    pull.setTelemetry(d.telemetry);
    return pull;
}

inline Result<bool> runPull(Device& d)
{
    return blockingWait(pullOf(d).runPull(false));
}

inline int requestsUnder(const testbackend::TestBackend& server, const QString& prefix)
{
    int count = 0;
    for (const auto& request : server.requests())
        count += request.path.startsWith(prefix) ? 1 : 0;
    return count;
}

inline qint64 cursorOf(Device& d)
{
    return d.store().userProfile()->syncCursor();
}

// A new dirty note with these words, saved.
inline Row<CDNote> addNote(Device& d, const QString& title, const Uuid& id = Uuid::create())
{
    Note value;
    value.id = id;
    value.title = title;
    value.createdAt = Date::now();
    value.lastModified = value.createdAt;
    auto inserted = d.services->notes().insertNoteRow(value);
    d.store().save(SaveOrigin::local);
    return inserted.value();
}

inline void deleteLocally(Device& d, StoreObject& row)
{
    row.setValue(u"markedAsDeleted", StoreValue(true));
    row.setValue(u"needsSync", StoreValue(true));
    row.setValue(u"lastModified", StoreValue(Date::now()));
    d.store().save(SaveOrigin::local);
}

} // namespace tev::synctest
