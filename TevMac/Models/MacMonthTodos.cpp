#include "TevMac/Models/MacMonthTodos.h"

#include "Platform/Foundation/UserDefaults.h"

namespace tev {

namespace {
const QString monthTodosKey = QStringLiteral("TevMacMonthShowsTodos");
}

bool macMonthShowsTodos(const UserDefaults& defaults)
{
    return defaults.boolValue(monthTodosKey);
}

void setMacMonthShowsTodos(bool shows, UserDefaults& defaults)
{
    if (macMonthShowsTodos(defaults) != shows)
        defaults.set(monthTodosKey, shows);
}

} // namespace tev
