#include "TevMac/Kit/MacEditorContextMenu.h"

#include "TevMac/Kit/MacEditorTextChecking.h"
#include "TevMac/Kit/MacSpellingMarks.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>

namespace tev {

const QSet<QString>& unwantedEditorMenuActions()
{
    static const QSet<QString> names{
        QStringLiteral("orderFrontFontPanel:"),
        QStringLiteral("addFontTrait:"),
        QStringLiteral("modifyFont:"),
        QStringLiteral("outline:"),
        QStringLiteral("highlight:"),
        QStringLiteral("orderFrontColorPanel:"),
        QStringLiteral("copyFont:"),
        QStringLiteral("pasteFont:"),
        QStringLiteral("orderFrontSubstitutionsPanel:"),
        QStringLiteral("toggleAutomaticQuoteSubstitution:"),
        QStringLiteral("toggleAutomaticDashSubstitution:"),
        QStringLiteral("toggleAutomaticTextReplacement:"),
        QStringLiteral("toggleSmartInsertDelete:"),
        QStringLiteral("toggleAutomaticDataDetection:"),
        QStringLiteral("toggleAutomaticLinkDetection:"),
        QStringLiteral("changeLayoutOrientation:"),
        QStringLiteral("makeBaseWritingDirectionNatural:"),
        QStringLiteral("makeBaseWritingDirectionLeftToRight:"),
        QStringLiteral("makeBaseWritingDirectionRightToLeft:"),
    };
    return names;
}

namespace {

bool isUnwantedName(const QString& name)
{
    return unwantedEditorMenuActions().contains(name) || name == QLatin1String("showWritingTools:")
           || name.startsWith(QLatin1String("writingTools"))
           || name.toLower().contains(QLatin1String("autofill"));
}

// Drops leading separators, shrinks each run to its first, then drops a last separator.
void tidySeparators(QMenu* menu)
{
    bool previousWasSeparator = true;
    for (QAction* action : menu->actions()) {
        const bool separator = action->isSeparator();
        if (separator && previousWasSeparator)
            menu->removeAction(action);
        previousWasSeparator = separator;
    }
    const QList<QAction*> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
}

QAction* separatorFor(QMenu* menu)
{
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    return separator;
}

} // namespace

bool isUnwantedEditorMenuItem(const QAction* action)
{
    if (!action->objectName().isEmpty() && isUnwantedName(action->objectName()))
        return true;
    if (const QMenu* submenu = action->menu()) {
        for (const QAction* item : submenu->actions()) {
            if (!item->objectName().isEmpty() && isUnwantedName(item->objectName()))
                return true;
        }
    }
    return false;
}

QMenu* pruneEditorContextMenu(QMenu* menu, const QList<QAction*>& hostItems)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> snapshot = menu->actions();
    for (auto it = snapshot.crbegin(); it != snapshot.crend(); ++it) {
        if (isUnwantedEditorMenuItem(*it))
            menu->removeAction(*it);
    }
    tidySeparators(menu);
    if (hostItems.isEmpty())
        return menu;

    QList<QAction*> actions = menu->actions();
    qsizetype at = actions.size();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->objectName() == QLatin1String("edit-paste")) {
            at = i + 1;
            break;
        }
    }
    const auto insertAt = [&](qsizetype index, QAction* action) {
        menu->insertAction(index < actions.size() ? actions[index] : nullptr, action);
        actions.insert(index, action);
    };
    if (at < actions.size() && !actions[at]->isSeparator())
        insertAt(at, separatorFor(menu));
    if (at > 0 && !actions[at - 1]->isSeparator()) {
        insertAt(at, separatorFor(menu));
        ++at;
    }
    for (QAction* item : hostItems)
        insertAt(at++, item);
    if (at < actions.size() && !actions[at]->isSeparator())
        insertAt(at, separatorFor(menu));
    tidySeparators(menu);
    return menu;
}

QMenu* macEditorPlatformMenu(QTextEdit* view, const QPoint& position, MacSpellingMarks* marks)
{
    QMenu* menu = view->createStandardContextMenu(position);
    if (!menu || !marks)
        return menu;
    menu->addSeparator();
    QMenu* spelling = menu->addMenu(QObject::tr("Spelling and Grammar"));
    QAction* spellingItem = spelling->addAction(QObject::tr("Check Spelling While Typing"));
    spellingItem->setObjectName(QStringLiteral("toggleContinuousSpellChecking"));
    spellingItem->setCheckable(true);
    spellingItem->setChecked(marks->checking().spelling);
    QObject::connect(spellingItem, &QAction::triggered, marks, [marks] { toggleContinuousSpellChecking(*marks); });
    QAction* grammarItem = spelling->addAction(QObject::tr("Check Grammar With Spelling"));
    grammarItem->setObjectName(QStringLiteral("toggleGrammarChecking"));
    grammarItem->setCheckable(true);
    grammarItem->setChecked(marks->checking().grammar);
    QObject::connect(grammarItem, &QAction::triggered, marks, [marks] { toggleGrammarChecking(*marks); });
    return menu;
}

} // namespace tev
