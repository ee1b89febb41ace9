#pragma once

#include "TevMac/Models/WeekStart.h"

#include <QObject>

namespace tev {

class UserDefaults;

// Tells whoever read the week start that the stored setting changed, so views re-read it.
// One per process, made on the first read of the week start; it lives on the main thread.
class MacWeekStartSignal : public QObject {
    Q_OBJECT
public:
    static MacWeekStartSignal& shared();

    // Watches `defaults` (which must outlive it) for changes of "TevWeekStart".
    explicit MacWeekStartSignal(UserDefaults& defaults, QObject* parent = nullptr);

    WeekStart weekStart() const;

signals:
    // Emitted on this object's thread after every change of the stored setting.
    void weekStartChanged();

private:
    UserDefaults& m_defaults;
};

} // namespace tev
