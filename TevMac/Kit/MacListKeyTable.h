#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace tev {

// A key a list (or the wheel of days) answers by itself, without the menu bar: the arrows,
// Return, Space, Escape, typing to select. The shortcuts window prints these, and the lists'
// key handlers are tested against them.
struct MacListKey {
    QString id;
    QList<QKeySequence> keys;
    QString text; // shown in place of keys ("A–Z")
};

namespace MacListKeys {

const QList<MacListKey>& all();
const MacListKey* find(const QString& id);
// The keys as Linux text ("Up\u2002Down", "Ctrl+Return", "Esc").
QString text(const MacListKey& key);

} // namespace MacListKeys

} // namespace tev
