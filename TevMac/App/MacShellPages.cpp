#include "TevMac/App/MacShellPages.h"

namespace tev {

void MacShellPages::registerPage(const QList<MacPlace>& places, Factory factory)
{
    // A later registration of a place takes it over.
    for (Entry& entry : m_entries)
        for (MacPlace place : places)
            entry.places.removeAll(place);
    m_entries.append({places, std::move(factory)});
}

void MacShellPages::registerNotesColumns(Factory list, Factory detail)
{
    m_notesList = std::move(list);
    m_notesDetail = std::move(detail);
}

int MacShellPages::registrationFor(MacPlace place) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].places.contains(place) && m_entries[i].factory)
            return int(i);
    return -1;
}

QWidget* MacShellPages::makePage(MacPlace place, QWidget* parent) const
{
    const int index = registrationFor(place);
    QWidget* page = index >= 0 ? m_entries[index].factory(parent) : nullptr;
    return page ? page : makeEmptyPage(parent);
}

QWidget* MacShellPages::makeEmptyPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("emptyPage"));
    return page;
}

} // namespace tev
