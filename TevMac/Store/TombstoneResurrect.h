#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QString>

namespace tev {

// The breadcrumb every pulled upsert leaves when a pulled document overrules a local soft
// delete. Kinds: "goal", "habit", "journalEntry", "note", "note_folder", "todo".
void reportTombstoneResurrect(const QString& entityKind, const Uuid& entityId, qint32 cloudVersion);

} // namespace tev
