#pragma once

#include <QString>
#include <QStringList>

namespace tev {

// A plan widget read by assistive technology as one button with a value, a selected state and
// named actions (the row's default action, a chip's "Open in Calendar").
class MacPlanAccessibleHost {
public:
    virtual ~MacPlanAccessibleHost() = default;
    virtual QString planAccessibleValue() const = 0;
    virtual bool planAccessibleSelected() const { return false; }
    virtual QStringList planActionNames() const = 0;
    virtual void planDoAction(const QString& name) = 0;
};

// Installs (once) the accessibility factory that answers for MacPlanAccessibleHost widgets.
void macInstallPlanAccessibility();

} // namespace tev
