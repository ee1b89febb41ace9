#include "TevMac/Day/MacPlanEditorHost.h"

#include "TevMac/Kit/MacSheet.h"
#include "TevMac/Models/ModelText.h"

#include <QMessageBox>
#include <QPushButton>

namespace tev {


MacPlanEditorPresentation MacPlanEditorPresentation::of(const MacPlanEditorRequest& request)
{
    using Kind = MacPlanEditorRequest::Kind;
    MacPlanEditorPresentation presentation;
    presentation.request = request;
    const bool isTodo = request.kind == Kind::todo || request.kind == Kind::newTodo;
    const QString keptKind = request.kept.value(QStringLiteral("kind")).toString();
    if (keptKind == (isTodo ? QStringLiteral("todo") : QStringLiteral("event")))
        presentation.keptWords = request.kept;
    presentation.picksDays = request.kind == Kind::todo && request.picksDays;
    switch (request.kind) {
    case Kind::todo: presentation.screen = QStringLiteral("edit_todo"); break;
    case Kind::newTodo: presentation.screen = QStringLiteral("new_todo"); break;
    case Kind::event: presentation.screen = QStringLiteral("edit_event"); break;
    case Kind::newEvent: presentation.screen = QStringLiteral("new_event"); break;
    }
    return presentation;
}

MacPlanDialogs::MacPlanDialogs(MacPlanActions& actions, QWidget* host, EditorFactory factory)
    : QObject(host), m_actions(actions), m_host(host), m_factory(std::move(factory))
{
    connect(&actions, &MacPlanActions::editorChanged, this, &MacPlanDialogs::editorChanged);
    connect(&actions, &MacPlanActions::deleteStateChanged, this, &MacPlanDialogs::deleteStateChanged);
    editorChanged();
}

MacPlanDialogs::~MacPlanDialogs()
{
    delete m_layer;
    delete m_box;
}

void MacPlanDialogs::editorChanged()
{
    const auto& request = m_actions.editor();
    if (!request) {
        closeLayer();
        return;
    }
    if (m_layer || !m_host || !m_factory)
        return;
    const auto presentation = MacPlanEditorPresentation::of(*request);
    QPointer<MacPlanActions> actions(&m_actions);
    const auto close = [actions] {
        if (actions)
            actions->setEditor(std::nullopt);
    };
    QWidget* editor = m_factory(presentation, m_actions, close);
    if (!editor) {
        // A request no pop-up here can show is dropped, or it would hold off every later one.
        close();
        return;
    }
    // The pop-up is a sheet of the quit guard: a quit closes it through its own close act, a
    // click beside it closes it, its unsaved words hold a quit up; the keyboard goes back to
    // where it was (else where the host says) once it has gone.
    MacSheetPresentation sheet;
    sheet.clickAwayCloses = true;
    sheet.close = close;
    sheet.focusAfter = focusAfterClose;
    // The scrim lies over the host's whole window, the rail too.
    m_layer = macPresentSheet(m_host->window(), editor, std::move(sheet));
    if (enterScreen)
        enterScreen(presentation.screen);
}

void MacPlanDialogs::closeLayer()
{
    if (!m_layer)
        return;
    QPointer<MacSheetOverlay> layer = m_layer;
    m_layer = nullptr;
    layer->dismiss();
    // Cleared before the call, so a follow-up may store another without losing it.
    auto follow = std::exchange(m_actions.afterEditorCloses, nullptr);
    if (follow)
        follow();
}

void MacPlanDialogs::deleteStateChanged()
{
    if (m_box || !m_host)
        return;
    auto& actions = m_actions;
    const bool single = actions.showingEventDeleteConfirmation;
    const bool recurring = actions.showingRecurringDeleteOptions;
    const bool several = actions.showingEventSetDeleteConfirmation;
    if (!single && !recurring && !several)
        return;
    auto* box = new QMessageBox(m_host->window());
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    QPointer<MacPlanActions> plan(&actions);
    std::vector<std::pair<QPushButton*, std::function<void()>>> choices;
    const auto deleting = [plan](CalendarSpan span) {
        return [plan, span] {
            if (plan && plan->eventToDelete)
                plan->deleteEvent(*plan->eventToDelete, span);
        };
    };
    const auto cancelling = [plan] {
        if (plan) {
            plan->eventToDelete.reset();
            plan->eventsToDelete.clear();
        }
    };
    if (several) {
        box->setText(ModelText::plural(QStringLiteral("Delete %lld events?"), qint64(actions.eventsToDelete.size())));
        box->setInformativeText(ModelText::localized(QStringLiteral("These events will be permanently deleted.")));
        choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Cancel")), QMessageBox::RejectRole), cancelling);
        choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Delete")), QMessageBox::DestructiveRole),
                             [plan] {
                                 if (plan)
                                     plan->deleteConfirmedEvents();
                             });
    } else {
        box->setText(actions.eventDeleteTitle);
        box->setInformativeText(actions.eventDeleteMessage);
        if (recurring) {
            choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Delete Only This Event")),
                                                QMessageBox::DestructiveRole),
                                 deleting(CalendarSpan::thisEvent));
            choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Delete All Future Events")),
                                                QMessageBox::DestructiveRole),
                                 deleting(CalendarSpan::futureEvents));
            choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Cancel")), QMessageBox::RejectRole),
                                 cancelling);
        } else {
            choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Cancel")), QMessageBox::RejectRole),
                                 cancelling);
            choices.emplace_back(box->addButton(ModelText::localized(QStringLiteral("Delete")), QMessageBox::DestructiveRole),
                                 deleting(CalendarSpan::thisEvent));
        }
    }
    // Cancel is the default and the escape button, and the keyboard starts on it: a Return
    // or a Space pressed by habit deletes nothing.
    QPushButton* cancel = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::RejectRole)
            cancel = qobject_cast<QPushButton*>(button);
    if (cancel) {
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
    }
    connect(box, &QMessageBox::finished, this, [this, box, plan, choices, cancelling] {
        if (plan) {
            plan->showingEventDeleteConfirmation = false;
            plan->showingRecurringDeleteOptions = false;
            plan->showingEventSetDeleteConfirmation = false;
        }
        auto chosen = std::find_if(choices.begin(), choices.end(),
                                   [box](const auto& choice) { return box->clickedButton() == choice.first; });
        m_box = nullptr;
        if (chosen != choices.end())
            chosen->second();
        else
            cancelling();
    });
    m_box = box;
    box->open();
    if (cancel)
        cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace tev
