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
    for (const Spec& spec : specs) {
        if (index.contains(spec.id))
            qFatal("Duplicate values for key: '%s'", spec.id.toUtf8().constData());
        index.insert(spec.id, &spec);
    }
    return index;
}

} // namespace tev
