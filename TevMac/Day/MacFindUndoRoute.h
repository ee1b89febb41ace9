#pragma once

#include "Platform/Foundation/UndoManager.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

namespace tev {

// Lets Undo typed in a note's find field reach the note after a replacement made from that
// field: while the field keeps the words it had then and holds the keyboard, the Edit menu
// describes the note's undo manager. Editing the find text gives Undo back to the field.
class MacFindUndoRoute : public QObject {
    Q_OBJECT
public:
    static MacFindUndoRoute& shared();

    // Records the route after a replacement: the window's focus field (a line field) with its
    // current words, and the note's manager. Without a window, a manager or a focused line
    // field, the route is forgotten.
    void track(QWidget* window, UndoManager* noteUndoManager);
    void forget();
    // The note's manager when the route still applies to `window`; null otherwise.
    UndoManager* undoManager(const QWidget* window) const;

signals:
    void changed();

private:
    QPointer<UndoManager> m_noteUndoManager;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_field;
    std::optional<QString> m_fieldWords;
};

} // namespace tev
