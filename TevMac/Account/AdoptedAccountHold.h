#pragma once

#include "Platform/Foundation/Uuid.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <optional>

namespace tev {

class UserDefaults;

// The per-account record that keeps this Mac's own profile fields (and unsent onboarding
// answers) from overwriting an account the Mac adopted, until the first adoption of that
// account's server profile. Keys: "TevAdoptedAccountHold." + upper-case user id.
namespace AdoptedAccountHold {

inline const QString keyPrefix = QStringLiteral("TevAdoptedAccountHold.");

enum class Field { firstName, theme, recoveryKey };
inline size_t qHash(Field field, size_t seed = 0) { return ::qHash(int(field), seed); }
QString rawValue(Field field);
std::optional<Field> fieldFromRawValue(const QString& text);

struct Record {
    bool answers = false;   // onboarding answers entered here are held back
    QSet<Field> chosen;     // fields set here after the adoption, which may be sent
    bool operator==(const Record&) const = default;
};

void save(const Record& record, const std::optional<Uuid>& userId, UserDefaults& defaults);
// A present value that does not read as a record holds everything (answers, nothing chosen).
std::optional<Record> load(const std::optional<Uuid>& userId, const UserDefaults& defaults);
void removeAll(UserDefaults& defaults);

} // namespace AdoptedAccountHold
} // namespace tev
