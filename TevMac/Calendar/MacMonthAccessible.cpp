#include "TevMac/Calendar/MacMonthAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace tev {

namespace {

class MacMonthAccessibleWidget final : public QAccessibleWidget {
public:
    MacMonthAccessibleWidget(QWidget* widget, MacMonthAccessibleHost* host)
        : QAccessibleWidget(widget, host->monthAccessibleRole()), m_host(host)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return m_host->monthAccessibleValue();
        if (kind == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return m_host->monthAccessibleValue();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = m_host->monthAccessibleSelectable();
        state.selected = m_host->monthAccessibleSelected();
        return state;
    }
    QStringList actionNames() const override { return m_host->monthActionNames(); }
    void doAction(const QString& name) override { m_host->monthDoAction(name); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    MacMonthAccessibleHost* m_host;
};

QAccessibleInterface* monthAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (auto* host = dynamic_cast<MacMonthAccessibleHost*>(object); widget && host)
        return new MacMonthAccessibleWidget(widget, host);
    return nullptr;
}

} // namespace

void macInstallMonthAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(monthAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace tev
