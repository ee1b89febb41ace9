#pragma once

#include <QStringList>

namespace tev {

// The names a page for several selected items lists: all of them when there are at most six,
// else the first six; and how many are not listed.
struct MacSetPageNames {
    QStringList listed;
    int more = 0;
    bool operator==(const MacSetPageNames&) const = default;
};

inline constexpr int macSetPageNameLimit = 6;

inline MacSetPageNames setPageNames(const QStringList& names)
{
    if (names.size() <= macSetPageNameLimit)
        return {names, 0};
    return {names.mid(0, macSetPageNameLimit), int(names.size()) - macSetPageNameLimit};
}

} // namespace tev
