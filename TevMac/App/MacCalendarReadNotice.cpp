#include "TevMac/App/MacCalendarReadNotice.h"

#include "TevMac/Store/EventKitManager.h"
#include "TevMac/Kit/MacAppMessageNotice.h"
#include "TevMac/Kit/MacFootNoticeBand.h"
#include "TevMac/Kit/MacPageListSource.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>

namespace tev {

namespace MacCalendarReadNoticeRule {

namespace {

constexpr int namedAtMost = 3;

} // namespace

MacFootNotice::Content content(const QStringList& problems)
{
    const auto tr = [](const char* text, const char* comment, int n = -1) {
        return QCoreApplication::translate("MacCalendarReadNotice", text, comment, n);
    };
    // Each problem starts with its calendar's title; one calendar may have several.
    QSet<QString> calendars;
    for (const QString& problem : problems)
        calendars.insert(problem.section(QStringLiteral(": "), 0, 0));
    MacFootNotice::Content content;
    content.title = calendars.size() > 1
        ? tr("Some calendars couldn’t be read", "Title of the notice at the foot of the page when events of several calendars could not be read")
        : tr("A calendar couldn’t be read", "Title of the notice at the foot of the page when events of a calendar could not be read");
    QStringList named = problems.mid(0, namedAtMost);
    QString sentence = named.join(QStringLiteral("; "));
    if (problems.size() > namedAtMost)
        sentence = tr("%1; and %n more", "The first calendar problems named, then how many more there are", int(problems.size() - namedAtMost))
                       .arg(sentence);
    content.sentence = sentence + QLatin1Char('.');
    return content;
}

} // namespace MacCalendarReadNoticeRule

MacCalendarReadNoticeHost::MacCalendarReadNoticeHost(QWidget* page, EventKitManager& calendar, QWidget* parent)
    : QObject(parent), m_calendar(calendar)
{
    m_notice = new MacFootNotice({});
    m_column = new MacFootNoticeColumn(m_notice, 36);
    m_band = new MacFootNoticeBand(page, m_column, parent);
    connect(&calendar, &EventKitManager::calendarReadProblemsChanged, this, &MacCalendarReadNoticeHost::refresh);
    refresh();
}

void MacCalendarReadNoticeHost::refresh()
{
    const QStringList problems = m_calendar.calendarReadProblems();
    if (problems == m_shown)
        return;
    if (!problems.isEmpty())
        m_notice->setContent(MacCalendarReadNoticeRule::content(problems));
    m_shown = problems;
    m_band->setPresented(!problems.isEmpty());
}

void MacCalendarReadNoticeHost::followPage(MacPageListSource* page)
{
    macFootNoticeFollowPage(m_column, page, this);
}

} // namespace tev
