#pragma once

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Uuid.h"

#include <QHash>
#include <optional>
#include <vector>

namespace tev {

class UserDefaults;

// To-dos that yielded their id to a pulled to-do: old id -> (new id, when), kept a week.
namespace TodoSetAside {
inline const QString key = QStringLiteral("TodoSetAside.byOldId");
struct Entry {
    Uuid newId;
    Date at;
    bool operator==(const Entry&) const = default;
};
QHash<Uuid, Entry> entries(UserDefaults& defaults);
std::optional<Entry> entry(const Uuid& forOldId, UserDefaults& defaults);
void write(const QHash<Uuid, Entry>& entries, UserDefaults& defaults);
} // namespace TodoSetAside

// The stamps of acts the commit sent and whose answer was not handled yet.
inline const QString todoActsAwaitingAnswerKey = QStringLiteral("TodoActsAwaitingAnswer.byId");
QHash<Uuid, Date> loadActsAwaitingAnswer(UserDefaults& defaults);
void saveActsAwaitingAnswer(const QHash<Uuid, Date>& acts, UserDefaults& defaults);
void forgetActsAwaitingAnswer(const std::vector<Uuid>& ids, UserDefaults& defaults);
bool isActAwaitingAnswer(const Uuid& id, Date at, UserDefaults& defaults);

} // namespace tev
