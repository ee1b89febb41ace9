// Links of the app's own scheme: a rail section and a one-shot request for the window.

#include "TevMac/App/AppCoordinator.h"

#include "Platform/Foundation/BuildConfiguration.h"

#include <QRegularExpression>

namespace tev {

std::optional<QString> AppCoordinator::linkHost(const QString& link)
{
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    if (colon <= 0 || link.mid(colon + 1, 2) != QLatin1String("//"))
        return std::nullopt;
    QString authority = link.mid(colon + 3);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = authority.mid(at + 1);
    const qsizetype port = authority.indexOf(QLatin1Char(':'));
    if (port >= 0)
        authority.truncate(port);
    if (authority.isEmpty())
        return std::nullopt;
    return QUrl::fromPercentEncoding(authority.toUtf8());
}

void AppCoordinator::handleDeepLink(const QString& link)
{
    if (m_isCheckingSession) {
        m_pendingDeepLink = link;
        return;
    }
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty())
        return;
    if (scheme != QLatin1String("tev")) {
        const QString custom = (m_options.customURLScheme ? *m_options.customURLScheme : customURLScheme()).toLower();
        if (custom.isEmpty() || scheme != custom)
            return;
    }
    if (!m_cdUserProfile || !m_cdUserProfile->hasCompletedOnboarding())
        return;
    const std::optional<QString> host = linkHost(link);
    if (!host)
        return;

    // Path components as the platform counts them: a leading "/" is a component of its own.
    QStringList components;
    const QString path = url.path();
    if (path.startsWith(QLatin1Char('/')))
        components << QStringLiteral("/");
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components << part;

    struct Route {
        const char* host;
        int tab;
    };
    static const Route routes[] = {{"todos", 0}, {"habits", 1}, {"goals", 2}, {"countdowns", 2},
                                   {"goal", 2},  {"notes", 3},  {"note", 3},  {"journal", 4}};
    const Route* route = nullptr;
    for (const Route& candidate : routes)
        if (*host == QLatin1String(candidate.host))
            route = &candidate;
    if (!route)
        return;
    if (m_selectedTab != route->tab)
        setSelectedTab(route->tab);

    const QString name = QString::fromLatin1(route->host);
    if (name == QLatin1String("todos") && components.contains(QStringLiteral("new")))
        setRequestNewTodoModal(true);
    else if (name == QLatin1String("goals"))
        setRequestShowGoals(true);
    else if (name == QLatin1String("countdowns"))
        setRequestShowCountdowns(true);
    else if (name == QLatin1String("notes") && components.contains(QStringLiteral("new")))
        setRequestNewNote(true);
    else if (name == QLatin1String("note") && !components.isEmpty()) {
        if (const auto id = Uuid::fromString(components.last()))
            setRequestOpenNoteId(*id);
    } else if (name == QLatin1String("journal"))
        setRequestJournalWrite(true);
}

} // namespace tev
