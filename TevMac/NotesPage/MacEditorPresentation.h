#pragma once

#include <QObject>

namespace tev {

// Which of a note's sheets are wanted; the host shows a sheet while its flag is true and
// clears the flag when the sheet closes.
class MacEditorPresentation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool showsVersionHistory() const { return m_showsVersionHistory; }
    void setShowsVersionHistory(bool value);
    bool showsNoteDetails() const { return m_showsNoteDetails; }
    void setShowsNoteDetails(bool value);

signals:
    void showsVersionHistoryChanged();
    void showsNoteDetailsChanged();

private:
    bool m_showsVersionHistory = false;
    bool m_showsNoteDetails = false;
};

} // namespace tev
