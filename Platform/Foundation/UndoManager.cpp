#include "Platform/Foundation/UndoManager.h"

#include "Platform/Foundation/Logging.h"

#include <algorithm>

namespace tev {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

UndoManager::~UndoManager()
{
    *m_alive = false;
}

// ---- Registration ----

void UndoManager::registerUndo(const void* target, Handler handler)
{
    if (!isUndoRegistrationEnabled() || !target || !handler)
        return;
    const bool outsideUndoRedo = !m_undoing && !m_redoing;
    if (m_openGroups.empty()) {
        if (!m_groupsByEvent) {
            // No group to join: the action is a step of its own.
            Group group;
            group.actions.push_back({target, std::move(handler)});
            if (outsideUndoRedo)
                m_redoStack.clear();
            pushGroup(std::move(group), m_undoing ? Side::redo : Side::undo);
            emit stacksChanged();
            return;
        }
        beginUndoGrouping();
        m_automaticGroupOpen = true;
        scheduleAutomaticClose();
    }
    m_openGroups.back().actions.push_back({target, std::move(handler)});
    if (outsideUndoRedo)
        m_redoStack.clear();
    emit stacksChanged();
}

UndoManager::Group* UndoManager::groupBeingNamed()
{
    if (!m_openGroups.empty())
        return &m_openGroups.back();
    std::vector<Group>& stack = m_undoing ? m_redoStack : m_undoStack;
    return stack.empty() ? nullptr : &stack.back();
}

void UndoManager::setActionName(const QString& name)
{
    if (Group* group = groupBeingNamed()) {
        group->actionName = name;
        emit stacksChanged();
    }
}

void UndoManager::setActionUserInfoValue(const QString& key, const QVariant& value)
{
    if (Group* group = groupBeingNamed()) {
        if (value.isValid())
            group->userInfo.insert(key, value);
        else
            group->userInfo.remove(key);
        emit stacksChanged();
    }
}

void UndoManager::disableUndoRegistration()
{
    ++m_disabledCount;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabledCount == 0) {
        qCWarning(lcUndo) << "enableUndoRegistration without a matching disable";
        return;
    }
    --m_disabledCount;
}

// ---- Grouping ----

void UndoManager::beginUndoGrouping()
{
    if (m_openGroups.empty()) {
        m_openSide = m_undoing ? Side::redo : Side::undo;
        emit checkpoint();
    }
    m_openGroups.emplace_back();
    emit didOpenUndoGroup();
}

void UndoManager::endUndoGrouping()
{
    if (m_openGroups.empty()) {
        qCWarning(lcUndo) << "endUndoGrouping without an open group";
        return;
    }
    closeGroupInternal();
}

void UndoManager::closeGroupInternal()
{
    emit willCloseUndoGroup();
    Group group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    if (!m_openGroups.empty()) {
        // The enclosing group takes the actions and tags, not the name.
        Group& parent = m_openGroups.back();
        for (Action& action : group.actions)
            parent.actions.push_back(std::move(action));
        for (auto it = group.userInfo.cbegin(); it != group.userInfo.cend(); ++it)
            parent.userInfo.insert(it.key(), it.value());
        if (m_automaticGroupOpen && m_openGroups.size() == 1)
            scheduleAutomaticClose();
    } else {
        m_automaticGroupOpen = false;
        pushGroup(std::move(group), m_openSide);
    }
    emit didCloseUndoGroup();
    emit stacksChanged();
}

void UndoManager::setGroupsByEvent(bool on)
{
    m_groupsByEvent = on;
}

void UndoManager::scheduleAutomaticClose()
{
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closeScheduled = false;
            if (m_automaticGroupOpen && m_openGroups.size() == 1 && !m_undoing && !m_redoing)
                closeGroupInternal();
        },
        Qt::QueuedConnection);
}

void UndoManager::pushGroup(Group group, Side side)
{
    if (group.actions.empty())
        return;
    std::vector<Group>& stack = side == Side::undo ? m_undoStack : m_redoStack;
    stack.push_back(std::move(group));
    trim(stack);
}

void UndoManager::trim(std::vector<Group>& stack) const
{
    if (m_levelsOfUndo > 0 && static_cast<int>(stack.size()) > m_levelsOfUndo)
        stack.erase(stack.begin(), stack.end() - m_levelsOfUndo);
}

// ---- Undo and redo ----

namespace {

bool anyActions(const auto& groups)
{
    return std::any_of(groups.begin(), groups.end(), [](const auto& g) { return !g.actions.empty(); });
}

} // namespace

bool UndoManager::canUndo() const
{
    return !m_undoStack.empty() || (m_openSide == Side::undo && anyActions(m_openGroups));
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty() || (m_openSide == Side::redo && anyActions(m_openGroups));
}

void UndoManager::undo()
{
    perform(Side::undo);
}

void UndoManager::redo()
{
    perform(Side::redo);
}

void UndoManager::perform(Side side)
{
    if (m_undoing || m_redoing) {
        qCWarning(lcUndo) << "undo or redo requested while one is running; ignored";
        return;
    }
    if (m_groupsByEvent && m_openGroups.size() == 1)
        closeGroupInternal();
    if (!m_openGroups.empty()) {
        qCWarning(lcUndo) << "undo or redo requested inside an open group; ignored";
        return;
    }
    std::vector<Group>& stack = side == Side::undo ? m_undoStack : m_redoStack;
    if (stack.empty())
        return;

    emit checkpoint();
    emit(side == Side::undo ? willUndoChange() : willRedoChange());
    Group group = std::move(stack.back());
    stack.pop_back();

    (side == Side::undo ? m_undoing : m_redoing) = true;
    beginUndoGrouping(); // goes to the opposite side: m_undoing / m_redoing is set
    m_openSide = side == Side::undo ? Side::redo : Side::undo;
    m_openGroups.back().actionName = group.actionName;

    const std::shared_ptr<bool> alive = m_alive;
    for (auto it = group.actions.rbegin(); it != group.actions.rend(); ++it) {
        Handler handler = it->handler;
        handler();
        if (!*alive)
            return; // the handler released this manager
    }
    while (m_openGroups.size() > 1) {
        qCWarning(lcUndo) << "an undo handler left a group open; closing it";
        closeGroupInternal();
    }
    if (!m_openGroups.empty())
        closeGroupInternal();
    (side == Side::undo ? m_undoing : m_redoing) = false;
    emit(side == Side::undo ? didUndoChange() : didRedoChange());
    emit stacksChanged();
}

const UndoManager::Group* UndoManager::nextGroup(Side side) const
{
    if (m_openSide == side && anyActions(m_openGroups))
        return &m_openGroups.front();
    const std::vector<Group>& stack = side == Side::undo ? m_undoStack : m_redoStack;
    return stack.empty() ? nullptr : &stack.back();
}

QString UndoManager::undoActionName() const
{
    const Group* group = nextGroup(Side::undo);
    return group ? group->actionName : QString();
}

QString UndoManager::redoActionName() const
{
    const Group* group = nextGroup(Side::redo);
    return group ? group->actionName : QString();
}

QVariant UndoManager::undoActionUserInfoValue(const QString& key) const
{
    const Group* group = nextGroup(Side::undo);
    return group ? group->userInfo.value(key) : QVariant();
}

QVariant UndoManager::redoActionUserInfoValue(const QString& key) const
{
    const Group* group = nextGroup(Side::redo);
    return group ? group->userInfo.value(key) : QVariant();
}

QString UndoManager::undoMenuTitle(const QString& actionName)
{
    return actionName.isEmpty() ? tr("Undo") : tr("Undo %1").arg(actionName);
}

QString UndoManager::redoMenuTitle(const QString& actionName)
{
    return actionName.isEmpty() ? tr("Redo") : tr("Redo %1").arg(actionName);
}

QString UndoManager::undoMenuItemTitle() const
{
    return undoMenuTitle(undoActionName());
}

QString UndoManager::redoMenuItemTitle() const
{
    return redoMenuTitle(redoActionName());
}

// ---- Clearing and limits ----

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    // Open groups stay open (their owners will close them) but lose their actions.
    for (Group& group : m_openGroups)
        group.actions.clear();
    m_disabledCount = 0;
    emit stacksChanged();
}

void UndoManager::removeAllActions(const void* target)
{
    auto strip = [target](Group& group) {
        std::erase_if(group.actions, [target](const Action& a) { return a.target == target; });
    };
    for (std::vector<Group>* stack : {&m_undoStack, &m_redoStack}) {
        for (Group& group : *stack)
            strip(group);
        std::erase_if(*stack, [](const Group& g) { return g.actions.empty(); });
    }
    for (Group& group : m_openGroups)
        strip(group);
    emit stacksChanged();
}

void UndoManager::setLevelsOfUndo(int levels)
{
    m_levelsOfUndo = std::max(0, levels);
    trim(m_undoStack);
    trim(m_redoStack);
    emit stacksChanged();
}

} // namespace tev
