#include "TevMac/Kit/MacKitAccessible.h"

#include "TevMac/Models/ModelText.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QVariant>
#include <QWidget>

namespace tev {

namespace {

constexpr const char* kitAccessibleKey = "macAccessible";

struct KitAccessibleBox {
    MacAccessibleDescription d;
};

constexpr const char* kitMenuActionsKey = "macAccessibleMenuActions";

struct KitMenuActionsBox {
    std::function<void(QMenu*)> fill;
};

std::function<void(QMenu*)> menuFiller(const QWidget* widget)
{
    const QVariant v = widget->property(kitMenuActionsKey);
    return v.canConvert<KitMenuActionsBox>() ? v.value<KitMenuActionsBox>().fill : nullptr;
}

} // namespace

} // namespace tev


namespace tev {

namespace {

class KitAccessibleWidget : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit KitAccessibleWidget(QWidget* w) : QAccessibleWidget(w, macAccessible(w).role) {}

    QAccessible::Role role() const override { return macAccessible(widget()).role; }

    QString text(QAccessible::Text t) const override
    {
        const MacAccessibleDescription d = macAccessible(widget());
        switch (t) {
        case QAccessible::Name: {
            QString name = widget()->accessibleName();
            if (name.isEmpty())
                if (auto* b = qobject_cast<QAbstractButton*>(widget()))
                    name = b->text();
            return name;
        }
        case QAccessible::Value: return d.value;
        case QAccessible::Description:
            return d.description.isEmpty() ? widget()->accessibleDescription() : d.description;
        default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const MacAccessibleDescription d = macAccessible(widget());
        s.selected = d.selected;
        s.checkable = d.checkable;
        s.checked = d.checked;
        if (d.ignored)
            s.invisible = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface && macAccessible(widget()).adjust)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QVariant currentValue() const override { return macAccessible(widget()).currentValue; }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return macAccessible(widget()).maximumValue; }
    QVariant minimumValue() const override { return macAccessible(widget()).minimumValue; }
    QVariant minimumStepSize() const override
    {
        const MacAccessibleDescription d = macAccessible(widget());
        return (d.maximumValue - d.minimumValue) / 20;
    }

    QStringList actionNames() const override
    {
        if (menuFiller(widget()))
            return macAccessibleMenuActionNames(widget());
        if (macAccessible(widget()).adjust)
            return { increaseAction(), decreaseAction() };
        if (!qobject_cast<QAbstractButton*>(widget()))
            return QAccessibleWidget::actionNames();
        return macAccessible(widget()).checkable ? QStringList { toggleAction() } : QStringList { pressAction() };
    }
    void doAction(const QString& name) override
    {
        if (menuFiller(widget()) && name != pressAction()) {
            macDoAccessibleMenuAction(widget(), name);
            return;
        }
        if (const auto adjust = macAccessible(widget()).adjust) {
            if (name == increaseAction())
                adjust(1);
            else if (name == decreaseAction())
                adjust(-1);
            return;
        }
        if (name != toggleAction() && name != pressAction())
            return;
        if (auto* b = qobject_cast<QAbstractButton*>(widget()); b && b->isEnabled())
            b->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* kitAccessibleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->property(kitAccessibleKey).isValid())
        return new KitAccessibleWidget(widget);
    return nullptr;
}

} // namespace

void macInstallKitAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void macSetAccessible(QWidget* widget, const MacAccessibleDescription& description)
{
    macInstallKitAccessibility();
    const bool described = widget->property(kitAccessibleKey).isValid();
    const MacAccessibleDescription before = macAccessible(widget);
    widget->setProperty(kitAccessibleKey, QVariant::fromValue(KitAccessibleBox { description }));
    if (!described) {
        // An interface made before the widget described itself is Qt's plain one: drop it.
        QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget);
        if (cached && !dynamic_cast<KitAccessibleWidget*>(cached))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
    if (!QAccessible::isActive())
        return;
    if (before.value != description.value) {
        QAccessibleValueChangeEvent event(widget, description.value);
        QAccessible::updateAccessibility(&event);
    }
    if (before.checked != description.checked || before.selected != description.selected) {
        QAccessible::State changed;
        changed.checked = before.checked != description.checked;
        changed.selected = before.selected != description.selected;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

MacAccessibleDescription macAccessible(const QWidget* widget)
{
    const QVariant v = widget->property(kitAccessibleKey);
    return v.canConvert<KitAccessibleBox>() ? v.value<KitAccessibleBox>().d : MacAccessibleDescription {};
}

void macSetAccessibleValue(QWidget* widget, const QString& value)
{
    MacAccessibleDescription d = macAccessible(widget);
    d.value = value;
    macSetAccessible(widget, d);
}

MacCompletionToggleTexts macCompletionToggleTexts(const QString& title, bool done)
{
    if (done)
        return {ModelText::format(QStringLiteral("Mark %@ not done"), {title}), ModelText::localized(QStringLiteral("Done"))};
    return {ModelText::format(QStringLiteral("Complete %@"), {title}), ModelText::localized(QStringLiteral("Not done"))};
}

void macCompletionToggleAccessibility(QWidget* toggle, const QString& title, bool done)
{
    if (!toggle)
        return;
    const MacCompletionToggleTexts texts = macCompletionToggleTexts(title, done);
    toggle->setAccessibleName(texts.label);
    MacAccessibleDescription d = macAccessible(toggle);
    d.role = QAccessible::Button;
    d.value = texts.value;
    macSetAccessible(toggle, d);
}

void macSetAccessibleMenuActions(QWidget* widget, std::function<void(QMenu*)> fillMenu)
{
    widget->setProperty(kitMenuActionsKey, QVariant::fromValue(KitMenuActionsBox {std::move(fillMenu)}));
}

QStringList macAccessibleMenuActionNames(const QWidget* widget)
{
    return macMenuActionNames(menuFiller(widget));
}

void macDoAccessibleMenuAction(QWidget* widget, const QString& name)
{
    macDoMenuAction(menuFiller(widget), name);
}

QStringList macMenuActionNames(const std::function<void(QMenu*)>& fillMenu)
{
    QStringList names {QAccessibleActionInterface::pressAction()};
    if (!fillMenu)
        return names;
    QMenu menu;
    fillMenu(&menu);
    std::vector<std::pair<QString, QAction*>> commands;
    macMenuCommands(&menu, {}, commands);
    for (const auto& [title, action] : commands)
        if (!names.contains(title))
            names << title;
    return names;
}

void macDoMenuAction(const std::function<void(QMenu*)>& fillMenu, const QString& name)
{
    if (!fillMenu)
        return;
    QMenu menu;
    fillMenu(&menu);
    std::vector<std::pair<QString, QAction*>> commands;
    macMenuCommands(&menu, {}, commands);
    for (const auto& [title, action] : commands)
        if (title == name) {
            action->trigger();
            return;
        }
}

void macMenuCommands(const QMenu* menu, const QString& prefix, std::vector<std::pair<QString, QAction*>>& out)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            continue;
        const QString title = prefix + QString(action->text()).remove(QLatin1Char('&'));
        if (action->menu())
            macMenuCommands(action->menu(), title + QStringLiteral(" › "), out);
        else if (!title.isEmpty())
            out.emplace_back(title, action);
    }
}

} // namespace tev
