#include "TevMac/Day/MacLockKeptCards.h"

namespace tev {

MacLockKeptCards& MacLockKeptCards::shared()
{
    static MacLockKeptCards keeper;
    return keeper;
}

void MacLockKeptCards::standingCardChanged(const QString& token, MacSection section,
                                           std::optional<MacKeptCardWords> words)
{
    if (words)
        m_standing.insert(token, Standing {section, std::move(*words)});
    else
        m_standing.remove(token);
}

void MacLockKeptCards::close(const QString& token)
{
    const auto it = m_standing.find(token);
    if (it == m_standing.end())
        return;
    const Standing standing = *it;
    m_standing.erase(it);
    if (m_hooks.lockEngaging && m_hooks.lockEngaging())
        m_kept = MacLockKeptCard {standing.words, standing.section,
                                  m_hooks.storeGeneration ? m_hooks.storeGeneration() : 0};
}

std::optional<MacLockKeptCard> MacLockKeptCards::take(MacSection section)
{
    if (!m_kept)
        return std::nullopt;
    const qint64 generation = m_hooks.storeGeneration ? m_hooks.storeGeneration() : 0;
    if (m_kept->storeGeneration != generation) {
        m_kept.reset();
        return std::nullopt;
    }
    if (m_kept->section != section || (m_hooks.sectionLocked && m_hooks.sectionLocked(section)))
        return std::nullopt;
    return m_kept;
}

} // namespace tev
