#pragma once

#include "Platform/Store/StoreValue.h"
#include "TevCore/TodoRepeat.h"
#include "TevMac/Models/Todo.h"
#include "TevMac/Models/TodoRepeatRule.h"
#include "TevMac/Store/CoreDataModels.h"

#include <optional>

namespace tev {

// Rows to value records. The maps never fail: a missing id becomes a fresh random id (a new
// one on every call), a missing title "", a missing required date the current time, and a
// JSON column that is absent or does not decode an absent field. They write nothing.

// The to-do of a row.
Todo toTodo(const CDTodo& row);
// The same from one element of a dictionary fetch keyed by CDTodo attribute names; a key
// that is missing or holds another kind of value counts as missing (Booleans NO, sortOrder 0).
Todo todoFromFetchedValues(const FetchedValues& values);
// The attribute names a to-do list fetch asks for.
const QStringList& todoFetchedKeys();

// The text of `repeatJSON` / `repeatRuleJSON` and back. Absent text, text that is not
// UTF-8 JSON of the rule, or no rule give none.
std::optional<TodoRepeat> todoRepeatFromJson(const std::optional<QString>& text);
std::optional<TodoRepeatRule> todoRepeatRuleFromJson(const std::optional<QString>& text);
std::optional<QString> jsonString(const std::optional<TodoRepeat>& rule);
std::optional<QString> jsonString(const std::optional<TodoRepeatRule>& rule);

} // namespace tev
