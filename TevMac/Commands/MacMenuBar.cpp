#include "TevMac/Commands/MacMenuBar.h"

#include "TevMac/Commands/MacCommands.h"
#include "TevMac/Commands/MacUndoCommands.h"
#include "TevMac/Day/MacItemActions.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QWindow>

namespace tev {

namespace {

// A shown-only key: after a tab, as Qt prints a shortcut, but bound to nothing.
QString titleWithShownKey(const QString& title, const std::optional<MacKeyEquivalent>& key)
{
    if (!key)
        return title;
    return title + QLatin1Char('\t') + MacCommandTable::keyText(*key);
}

// Titles are shown as they stand: an ampersand is a letter, not a mnemonic.
QString menuItemText(const QString& title)
{
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MacMenuBar* MacMenuBar::install(QWidget* window, MacCommands& commands)
{
    auto* bar = new MacMenuBar(commands, window);
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout()))
        box->setMenuBar(bar);
    return bar;
}

namespace {

// Runs `beforeKey` ahead of every key the application sees, so that a key is matched against
// the actions' current keys and states.
class MacMenuBarKeyWatch final : public QObject {
public:
    MacMenuBarKeyWatch(std::function<void()> beforeKey, QObject* parent)
        : QObject(parent), m_beforeKey(std::move(beforeKey))
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            m_beforeKey();
        return false;
    }

private:
    std::function<void()> m_beforeKey;
};

} // namespace

MacMenuBar::MacMenuBar(MacCommands& commands, QWidget* parent) : QMenuBar(parent), m_commands(&commands)
{
    setObjectName(QStringLiteral("menuBar"));
    setNativeMenuBar(false);
    QHash<QString, QMenu*> submenus;
    for (MacMenu menu : MacCommandTable::menus()) {
        QMenu* m = addMenu(MacCommandTable::menuTitle(menu));
        m_menus.insert(int(menu), m);
        connect(m, &QMenu::aboutToShow, this, &MacMenuBar::refresh);
    }
    for (const MacCommandEntry& e : MacCommandTable::entries()) {
        QMenu* host = e.parent.isEmpty() ? m_menus.value(int(e.menu)) : submenus.value(e.parent);
        if (!host)
            continue;
        QAction* action = nullptr;
        switch (e.kind) {
        case MacCommandEntry::Kind::divider: action = host->addSeparator(); break;
        case MacCommandEntry::Kind::submenu: {
            QMenu* sub = host->addMenu(menuItemText(e.title));
            submenus.insert(e.id, sub);
            connect(sub, &QMenu::aboutToShow, this, &MacMenuBar::refresh);
            action = sub->menuAction();
            break;
        }
        case MacCommandEntry::Kind::item: {
            action = host->addAction(menuItemText(e.title));
            action->setCheckable(e.checkable);
            action->setShortcutContext(Qt::WindowShortcut);
            const QString id = e.id;
            connect(action, &QAction::triggered, this, [this, id] {
                // The focused values are read again now; a target that went away does nothing.
                if (m_commands)
                    m_commands->perform(id);
            });
            break;
        }
        }
        action->setObjectName(e.id);
        m_actions.insert(e.id, action);
    }
    // One focus change tells several of these at once: they are answered once, when the
    // event loop turns, or sooner when a key arrives or a menu opens.
    connect(m_commands, &MacCommands::invalidated, this, &MacMenuBar::refreshSoon);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, &MacMenuBar::refreshSoon);
        connect(app, &QGuiApplication::focusWindowChanged, this, &MacMenuBar::refreshSoon);
        // Every event of the application passes this watch: it only tests the type. The
        // bar's own filter (Alt navigation) stays where Qt installs it.
        app->installEventFilter(new MacMenuBarKeyWatch([this] {
            if (m_refreshPending)
                refresh();
        }, this));
    }
    refresh();
}

void MacMenuBar::refreshSoon()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_refreshPending)
            refresh();
    }, Qt::QueuedConnection);
}

void MacMenuBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (QAction* action : actions()) {
        const QRect rect = actionGeometry(action);
        if (!action->isVisible() || rect.isEmpty() || !event->rect().intersects(rect))
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        option.rect = rect;
        option.palette.setBrush(QPalette::Window, Qt::transparent);
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
    }
}

void MacMenuBar::followActiveWindow()
{
    QWidget* window = m_commands->activeWindow();
    QObject* values = window ? MacFocusedValues::find(window) : nullptr;
    if (!values && window)
        values = &MacFocusedValues::of(window);
    if (values != m_followedValues) {
        disconnect(m_valuesConnection);
        m_followedValues = values;
        if (auto* focused = qobject_cast<MacFocusedValues*>(values))
            m_valuesConnection = connect(focused, &MacFocusedValues::changed, this, &MacMenuBar::refreshSoon);
    }
    // The focused editor's caret and note facts change without a new publication.
    auto* focused = qobject_cast<MacFocusedValues*>(m_followedValues.data());
    MacEditorCommandTarget* editor = focused ? focused->editorActions.data() : nullptr;
    if (editor == m_followedEditor)
        return;
    disconnect(m_editorConnection);
    m_followedEditor = editor;
    if (editor)
        m_editorConnection = connect(editor, &MacEditorCommandTarget::menuStateChanged, this, &MacMenuBar::refreshSoon);
}

void MacMenuBar::refresh()
{
    m_refreshPending = false;
    if (!m_commands || m_refreshing)
        return;
    m_refreshing = true;
    ++m_refreshes;
    // The undo titles first: a menu opening or a focus change may have moved the stack.
    if (MacUndoCommands* undo = m_commands->undo())
        undo->model().refreshNow();
    followActiveWindow();
    const MacCommandValues values = m_commands->evaluate();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto applied = m_applied.constFind(it.key());
        if (applied != m_applied.cend() && *applied == it.value())
            continue;
        apply(it.key(), it.value());
        m_applied.insert(it.key(), it.value());
    }
    m_refreshing = false;
}

void MacMenuBar::apply(const QString& id, const MacCommandValue& value)
{
    QAction* action = m_actions.value(id);
    const MacCommandEntry* entry = MacCommandTable::entry(id);
    if (!action || !entry)
        return;
    action->setVisible(value.visible);
    if (entry->kind == MacCommandEntry::Kind::divider)
        return;
    action->setEnabled(value.enabled);
    if (entry->kind == MacCommandEntry::Kind::submenu)
        return;
    if (entry->keyShownOnly) {
        action->setText(menuItemText(titleWithShownKey(value.title, value.key)));
    } else {
        action->setText(menuItemText(value.title));
        action->setShortcut(MacCommandTable::keySequence(value.key));
    }
    if (entry->checkable)
        action->setChecked(value.checked);
}

} // namespace tev
