#include "TevMac/Sync/SideTrackSyncService.h"

#include "BackendClient/BackendError.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "TevMac/Store/CoreDataManager.h"
#include "TevMac/Sync/SyncSessionSource.h"

#include <QPointer>
#include <QRegularExpression>

namespace tev {

SideTrackSyncService::SideTrackSyncService(CoreDataManager& manager, QString notification, CursorField cursor,
                                           QObject* parent)
    : QObject(parent), m_manager(manager), m_notification(std::move(notification)), m_cursor(std::move(cursor))
{
}

QString SideTrackSyncService::storedCursor() const
{
    const auto profile = m_manager.userProfile();
    return profile ? m_cursor.read(*profile).value_or(QString()) : QString();
}

void SideTrackSyncService::storeCursor(const QString& cursor)
{
    if (auto profile = m_manager.userProfile())
        m_cursor.write(*profile, cursor);
}

SideTrackSyncService::~SideTrackSyncService()
{
    if (m_current)
        m_current->cancel();
}

std::optional<Date> readSideTrackDay(QStringView text, const Calendar& calendar)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int year = match.captured(1).toInt(), month = match.captured(2).toInt(), day = match.captured(3).toInt();
    const auto date = calendar.date(year, month, day);
    if (!date)
        return std::nullopt;
    const auto back = calendar.dateComponents(*date);
    if (back.year != year || back.month != month || back.day != day)
        return std::nullopt;
    return date;
}

Error SideTrackSyncService::notSignedIn()
{
    return Error{QStringLiteral("not_signed_in"), QStringLiteral("Not signed in")};
}

Error SideTrackSyncService::errorOf(const BackendError& error)
{
    if (error.is(BackendError::Case::cancelled))
        return cancelledError();
    return Error{error.caseName(), error.localizedDescription().value_or(error.caseName())};
}

QCoro::Task<Result<void>> SideTrackSyncService::syncIfNeeded()
{
    if (!m_current)
        m_current = SharedTask<Result<void>>::start([this](CancellationToken token) { return run(token); });
    const auto task = *m_current;
    QPointer<SideTrackSyncService> self(this);
    auto waiting = task.join();
    Result<Result<void>> outcome = co_await std::move(waiting);
    if (!self)
        co_return cancelledError();
    if (m_current && m_current->token() == task.token() && task.isFinished())
        m_current.reset();
    if (!outcome)
        co_return outcome.error();
    co_return outcome.value();
}

QCoro::Task<> SideTrackSyncService::cancel()
{
    ++m_generation;
    auto task = std::move(m_current);
    m_current.reset();
    if (!task)
        co_return;
    task->cancel();
    auto waiting = task->join();
    (void)co_await std::move(waiting);
}

void SideTrackSyncService::batchAccepted(int size)
{
    m_manager.save(SaveOrigin::cloud);
    if (size > 0)
        ++m_appliedGeneration;
}

QCoro::Task<Result<void>> SideTrackSyncService::run(CancellationToken token)
{
    const quint64 generation = m_generation;
    if (!m_session || !m_session->isSignedIn())
        co_return Error{QStringLiteral("not_signed_in"), QStringLiteral("Not signed in")};
    if (!m_session->hasMEK())
        co_return Result<void>(); // not a full account
    auto first = pull(token, generation);
    Result<void> pulled = co_await std::move(first);
    // After an await the token speaks first: a cancelled run's service may be gone.
    if (token.isCancelled())
        co_return cancelledError();
    if (!pulled)
        co_return pulled;
    auto committing = commitPending(token);
    Result<int> committed = co_await std::move(committing);
    if (token.isCancelled())
        co_return cancelledError();
    if (!committed)
        co_return committed.error();
    if (committed.value() > 0) {
        auto again = pull(token, generation);
        co_return co_await std::move(again);
    }
    co_return Result<void>();
}

QCoro::Task<Result<void>> SideTrackSyncService::pull(CancellationToken token, quint64 generation)
{
    QString cursor = storedCursor();
    if (cursor.isEmpty())
        cursor = initialCursor;
    while (true) {
        if (token.isCancelled() || generation != m_generation)
            co_return cancelledError();
        auto request = pullPage(cursor, m_config.pullPageSize, token);
        Result<Page> page = co_await std::move(request);
        if (token.isCancelled())
            co_return cancelledError();
        if (!page)
            co_return page.error();
        if (page->nextTimestamp) {
            cursor = *page->nextTimestamp;
            storeCursor(cursor);
        }
        m_manager.save(SaveOrigin::cloud);
        if (page->changedRows) {
            ++m_appliedGeneration;
            NotificationCenter::defaultCenter().post(m_notification);
        }
        if (!page->hasMore)
            break;
        // A page that promises more but does not move the cursor would be asked for again
        // and again: end the run unfinished.
        if (!page->nextTimestamp)
            co_return Error{QStringLiteral("feed_stalled"), QStringLiteral("The side track's feed did not move on")};
    }
    co_return Result<void>();
}

} // namespace tev
