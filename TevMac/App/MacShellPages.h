#pragma once

#include "TevMac/Models/MacPlace.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace tev {

// Which page the shell shows for a place: areas register a factory for one or more places
// (the places of one registration share a page, so moving between them keeps it). A place
// nobody registered shows a quiet empty page. The notes columns register their list and detail.
class MacShellPages {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    void registerPage(const QList<MacPlace>& places, Factory factory);
    void registerNotesColumns(Factory list, Factory detail);
    void registerPostAuthGate(Factory gate) { m_gate = std::move(gate); }

    // -1 for a place nobody registered.
    int registrationFor(MacPlace place) const;
    // The page for `place`: the registered one, else a quiet empty page.
    QWidget* makePage(MacPlace place, QWidget* parent) const;
    const Factory& notesList() const { return m_notesList; }
    const Factory& notesDetail() const { return m_notesDetail; }
    const Factory& postAuthGate() const { return m_gate; }

    static QWidget* makeEmptyPage(QWidget* parent);

private:
    struct Entry {
        QList<MacPlace> places;
        Factory factory;
    };
    QList<Entry> m_entries;
    Factory m_notesList;
    Factory m_notesDetail;
    Factory m_gate;
};

} // namespace tev
