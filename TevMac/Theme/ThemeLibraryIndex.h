#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace tev {

// An id → entry map over a library list. A repeated id is a programming error in the
// built-in data and stops the program.
template <class Spec>
QHash<QString, const Spec*> makeUniqueIndex(const QList<Spec>& specs)
{
    QHash<QString, const Spec*> index;
    index.reserve(specs.size());
    for (const Spec& entry : specs) {
        if (index.contains(entry.id))
            qFatal("Duplicate values for key: '%s'", entry.id.toUtf8().constData());
        index.insert(entry.id, &entry);
    }
    return index;
}

} // namespace tev
