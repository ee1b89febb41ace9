#pragma once

#include <QObject>
#include <QStringList>
#include <optional>

namespace tev {

// A note's find-and-replace state, made with the editor's command box. The find pill and
// the carried search terms fill in the rest.
class MacFindState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The find pill shows.
    bool isPresented() const { return m_isPresented; }
    void setPresented(bool value);
    // Terms carried over from the notes list's search and marked in the note.
    const QStringList& carriedTerms() const { return m_carriedTerms; }
    void setCarriedTerms(const QStringList& terms);
    // Carried terms handed back when a paused editor resumes.
    const std::optional<QStringList>& pausedCarriedTerms() const { return m_pausedCarriedTerms; }
    void setPausedCarriedTerms(const std::optional<QStringList>& terms);
    // The carried terms were already applied to this editor.
    bool carriedFindTaken() const { return m_carriedFindTaken; }
    void setCarriedFindTaken(bool value);

signals:
    void changed();

private:
    bool m_isPresented = false;
    QStringList m_carriedTerms;
    std::optional<QStringList> m_pausedCarriedTerms;
    bool m_carriedFindTaken = false;
};

} // namespace tev
