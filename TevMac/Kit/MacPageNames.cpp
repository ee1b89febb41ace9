#include "TevMac/Kit/MacPageNames.h"

namespace tev {

MacPageNames setPageNames(const QStringList& names)
{
    if (names.size() < 7)
        return {names, 0};
    return {names.mid(0, 6), int(names.size()) - 6};
}

} // namespace tev
