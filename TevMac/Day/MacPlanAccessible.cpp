#include "TevMac/Day/MacPlanAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tev {

namespace {

class MacPlanAccessibleWidget final : public QAccessibleWidget {
public:
    MacPlanAccessibleWidget(QWidget* widget, MacPlanAccessibleHost* host)
        : QAccessibleWidget(widget, QAccessible::Button), m_host(host)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return m_host->planAccessibleValue();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = m_host->planAccessibleSelected();
        return state;
    }
    QStringList actionNames() const override { return m_host->planActionNames(); }
    void doAction(const QString& name) override { m_host->planDoAction(name); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    MacPlanAccessibleHost* m_host;
};

QAccessibleInterface* planAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (auto* host = dynamic_cast<MacPlanAccessibleHost*>(object); widget && host)
        return new MacPlanAccessibleWidget(widget, host);
    return nullptr;
}

} // namespace

void macInstallPlanAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(planAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tev
