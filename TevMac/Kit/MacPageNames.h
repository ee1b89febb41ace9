#pragma once

#include <QStringList>

namespace tev {

// The names a set page lists for its chosen items: all of them when fewer than 7, else the
// first six and how many more there are.
struct MacPageNames {
    QStringList names;
    int more = 0;
    bool operator==(const MacPageNames&) const = default;
};

MacPageNames setPageNames(const QStringList& names);

} // namespace tev
