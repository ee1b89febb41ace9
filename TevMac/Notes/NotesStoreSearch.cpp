#include "TevMac/Notes/NotesStore.h"

namespace tev {

const QHash<Uuid, NotesStore::SearchEntry>& NotesStore::loadedSearchIndex()
{
    if (!m_searchIndex) {
        const auto read = m_repository.noteSearchTexts();
        if (!m_failedReads.check(QStringLiteral("notes.noteSearchTexts"), read)) {
            // Nothing is kept, so the next search reads again.
            static const QHash<Uuid, SearchEntry> unread;
            return unread;
        }
        QHash<Uuid, SearchEntry> index;
        const QHash<Uuid, QString>& texts = read.value();
        index.reserve(texts.size());
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            index.insert(it.key(), SearchEntry{it.value(), NoteSearchText::searchFolded(it.value())});
        m_searchIndex = std::move(index);
    }
    return *m_searchIndex;
}

std::vector<NoteListItem> NotesStore::search(const QString& query, const std::vector<NoteListItem>& rows)
{
    QStringList terms = searchTerms(query);
    if (terms.isEmpty())
        return rows;
    for (QString& term : terms)
        term = NoteSearchText::searchFolded(term);
    const auto& index = loadedSearchIndex();
    std::vector<NoteListItem> matching;
    for (const NoteListItem& row : rows) {
        auto entry = index.constFind(row.id);
        if (entry != index.constEnd() && NoteSearchText::containsEveryTerm(entry->folded, terms))
            matching.push_back(row);
    }
    return matching;
}

std::optional<NoteMatchContext> NotesStore::matchContext(const NoteListItem& row, const QString& query)
{
    if (row.isLocked || row.isGrocery || row.deletedAt)
        return std::nullopt;
    const QStringList terms = searchTerms(query);
    if (terms.isEmpty())
        return std::nullopt;
    const auto& index = loadedSearchIndex();
    auto entry = index.constFind(row.id);
    if (entry == index.constEnd())
        return std::nullopt;
    const auto body = NoteSearchText::bodyText(entry->raw, row.title);
    if (!body)
        return std::nullopt;
    return NoteSearchText::matchContext(*body, terms, 20, 60);
}

} // namespace tev
