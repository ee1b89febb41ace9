#pragma once

#include "TevMac/Day/MacPlanActions.h"
#include "TevMac/Kit/MacSheet.h"

#include <QPointer>
#include <QWidget>
#include <functional>

#include <QMessageBox>

namespace tev {

// What the pop-up of an editor request is given: the request, the words kept across the app
// lock when they are of the pop-up's kind, whether the to-do pop-up opens on its repeat days,
// and the analytics screen it reports.
struct MacPlanEditorPresentation {
    MacPlanEditorRequest request;
    QVariantMap keptWords; // empty unless request.kept["kind"] is "todo" or "event" to match
    bool picksDays = false;
    QString screen;        // "edit_todo", "new_todo", "edit_event", "new_event"

    static MacPlanEditorPresentation of(const MacPlanEditorRequest& request);
};

// The plan's dialogs on one host: the pop-up of the plan actions' editor request (made by a
// factory, presented over the host as a sheet of the quit guard, closed by its close action,
// a click beside it or a quit; the follow-up runs once it has gone) and the confirmations before calendar events are deleted
// (window-modal message boxes). Also hands the window's undo manager to the plan actions.
class MacPlanDialogs : public QObject {
    Q_OBJECT
public:
    using EditorFactory = std::function<QWidget*(const MacPlanEditorPresentation& presentation, MacPlanActions& actions,
                                                 std::function<void()> close)>;

    MacPlanDialogs(MacPlanActions& actions, QWidget* host, EditorFactory factory);
    ~MacPlanDialogs() override;

    void setUndoManager(UndoManager* manager) { m_actions.setUndoManager(manager); }
    // Told the screen of every pop-up it shows.
    std::function<void(const QString& screen)> enterScreen;
    // Where the keyboard goes when a pop-up closes and the widget that had it before is gone.
    std::function<void()> focusAfterClose;

    MacSheetOverlay* editorLayer() const { return m_layer; }
    QMessageBox* confirmation() const { return m_box; }

private:
    void editorChanged();
    void closeLayer();
    void deleteStateChanged();

    MacPlanActions& m_actions;
    QPointer<QWidget> m_host;
    EditorFactory m_factory;
    QPointer<MacSheetOverlay> m_layer;
    QPointer<QMessageBox> m_box;
};

} // namespace tev
