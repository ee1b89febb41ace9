#include "TevMac/Notes/NoteCreateVisit.h"

#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Telemetry/Analytics.h"

#include <cmath>

namespace tev {

std::optional<double> NoteCreateVisit::recordMade()
{
    if (!m_hasBegun)
        return std::nullopt;
    ++m_made;
    const double seconds = std::round(double(m_since.elapsed()) / 100.0) / 10.0;
    m_since.restart();
    return seconds;
}

void NoteCreateVisit::finish(bool typedWords)
{
    if (!m_hasBegun || m_hasEnded)
        return;
    m_hasEnded = true;
    if (m_made > 0 || isRunningUnitTests())
        return;
    Analytics::shared().capture(QStringLiteral("create_cancelled"),
                                {{QStringLiteral("kind"), m_kind},
                                 {QStringLiteral("typed_words"), typedWords},
                                 {QStringLiteral("seconds"), std::round(double(m_since.elapsed()) / 100.0) / 10.0}});
}

} // namespace tev
