#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

namespace tev {

// A month widget as assistive technology reads it: its role, a value (also given as its
// description, where screen readers that show no values find it), a selected state and named
// actions.
class MacMonthAccessibleHost {
public:
    virtual ~MacMonthAccessibleHost() = default;
    virtual QAccessible::Role monthAccessibleRole() const = 0;
    virtual QString monthAccessibleValue() const { return {}; }
    virtual bool monthAccessibleSelectable() const { return false; }
    virtual bool monthAccessibleSelected() const { return false; }
    virtual QStringList monthActionNames() const { return {}; }
    virtual void monthDoAction(const QString& name) { Q_UNUSED(name); }
};

// Installs (once) the factory that answers for MacMonthAccessibleHost widgets.
void macInstallMonthAccessibility();

} // namespace tev
