#include "TevMac/App/MacInstallLocation.h"

#include "Platform/Desktop/DesktopFileManager.h"
#include "Platform/Desktop/DesktopFiles.h"
#include "Platform/Foundation/AppDefaults.h"
#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/MacInstallMover.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace tev {

namespace {

MacInstallLocation*& sharedInstallLocation()
{
    static MacInstallLocation* location = nullptr;
    return location;
}

// Runs `work` on a worker thread and hands its result to `then` on `context`'s thread.
template <class Work, class Then>
void installLocationInBackground(QObject* context, Work work, Then then)
{
    using Result = decltype(work());
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context, [watcher, then] {
        then(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

std::optional<QString> installLocationStoredString(const UserDefaults& defaults, const char* key)
{
    const QVariant value = defaults.object(QString::fromLatin1(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

MacInstallLocation* MacInstallLocation::sharedIfAny() { return sharedInstallLocation(); }

void MacInstallLocation::setShared(MacInstallLocation* location) { sharedInstallLocation() = location; }

MacInstallLocation::MacInstallLocation(UserDefaults& defaults, std::function<MacInstallEnvironment()> environment,
                                       QObject* parent)
    : QObject(parent), m_defaults(defaults), m_environment(std::move(environment))
{
    terminate = [] { QCoreApplication::quit(); };
    reveal = [](const std::optional<QString>& folder, const QString& item) {
        if (folder)
            DesktopFileManager::openFolder(*folder);
        DesktopFileManager::showItem(item);
    };
    underUnitTests = [] { return isRunningUnitTests(); };
}

void MacInstallLocation::setAsksToMove(bool asks)
{
    if (m_asksToMove == asks)
        return;
    m_asksToMove = asks;
    emit asksToMoveChanged(asks);
}

void MacInstallLocation::setMoving(bool moving)
{
    if (m_isMoving == moving)
        return;
    m_isMoving = moving;
    emit isMovingChanged(moving);
}

void MacInstallLocation::check()
{
    if (m_checked)
        return;
    m_checked = true;
    const MacInstallEnvironment env = m_environment();
    const bool tests = underUnitTests();
    const bool installerPlace = MacInstallSurvey::runsFromInstallerPlace(env);
    setAsksToMove(MacInstallSurvey::offersMove(installerPlace, tests,
                                               installLocationStoredString(m_defaults, MacInstallSurvey::declinedBuildKey),
                                               env.version));
    if (installerPlace && !tests)
        observeActivation();
    if (MacInstallSurvey::tidiesUp(tests, installLocationStoredString(m_defaults, MacInstallSurvey::lookedBuildKey),
                                   env.version, env)) {
        m_defaults.set(QString::fromLatin1(MacInstallSurvey::lookedBuildKey), env.version);
        QThreadPool::globalInstance()->start([env] { MacInstallMover::tidyAfterInstall(env); });
    }
}

void MacInstallLocation::notNow()
{
    m_defaults.set(QString::fromLatin1(MacInstallSurvey::declinedBuildKey), m_environment().version);
    setAsksToMove(false);
}

void MacInstallLocation::showInFinder()
{
    const MacInstallEnvironment env = m_environment();
    installLocationInBackground(this, [env] { return MacInstallMover::revealTargets(env); },
                                [this](const MacInstallMover::RevealTargets& targets) {
                                    if (reveal)
                                        reveal(targets.folder, targets.item);
                                    emit settled();
                                });
}

void MacInstallLocation::moveToApplications()
{
    if (m_isMoving)
        return;
    const MacInstallEnvironment env = m_environment();
    if (!env.bundleIdentifier)
        return;
    setMoving(true);
    const QSet<QString> running = MacInstallSurvey::runningCopyPaths(env);
    installLocationInBackground(this, [env, running] { return MacInstallMover::moveNow(env, running); },
                                [this, env](const MacInstallMover::MoveResult& result) {
                                    using MacInstallMover::OutcomeKind;
                                    bool started = false;
                                    if (result.outcome.kind == OutcomeKind::installed
                                        || result.outcome.kind == OutcomeKind::existing)
                                        started = MacInstallMover::relaunch(env, result.outcome.target, result.images);
                                    else if (result.outcome.kind == OutcomeKind::runningOlder)
                                        started = MacInstallMover::handOverToRunningOlder(env, result.outcome.target);
                                    if (started) {
                                        if (terminate)
                                            terminate();
                                    } else {
                                        setMoving(false);
                                        setAsksToMove(true);
                                    }
                                    emit settled();
                                });
}

void MacInstallLocation::observeActivation()
{
    if (m_observing)
        return;
    m_observing = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                recheckOnActivation();
        });
}

void MacInstallLocation::recheckOnActivation()
{
    if (m_isMoving || m_surveying)
        return;
    const MacInstallEnvironment env = m_environment();
    if (!env.bundleIdentifier)
        return;
    m_surveying = true;
    const QSet<QString> running = MacInstallSurvey::runningCopyPaths(env);
    installLocationInBackground(this, [env, running] { return MacInstallSurvey::existingCopy(env, running); },
                                [this, env](const std::optional<MacInstallMoveRule::Found>& found) {
                                    m_surveying = false;
                                    if (found && found->decision == MacInstallMoveRule::Decision::useExisting
                                        && MacInstallSurvey::runsFromInstallerPlace(env))
                                        switchToExisting(found->target);
                                    else
                                        emit settled();
                                });
}

void MacInstallLocation::switchToExisting(const QString& target)
{
    if (m_isMoving)
        return;
    setMoving(true);
    const MacInstallEnvironment env = m_environment();
    const QString resolved = QFileInfo(target).canonicalFilePath();
    // Other processes of that copy (an earlier launch of it) are given time to go.
    QList<qint64> pids;
    const auto executables = DesktopFiles::runningExecutables(env.procRoot);
    for (auto it = executables.cbegin(); it != executables.cend(); ++it)
        if (it.key() != env.pid && !resolved.isEmpty() && it.value() == env.executablePathIn(resolved))
            pids.append(it.key());
    installLocationInBackground(this,
                                [env, pids] {
                                    MacInstallMover::waitForExit(pids, 5);
                                    return MacInstallerImageRule::installerImages(env);
                                },
                                [this, env, target](const QList<MacInstallerImageRule::Volume>& images) {
                                    if (MacInstallMover::relaunch(env, target, images)) {
                                        if (terminate)
                                            terminate();
                                    } else {
                                        setMoving(false);
                                    }
                                    emit settled();
                                });
}

MacFootNotice::Content macInstallLocationNoticeContent(std::function<void()> onNotNow,
                                                       std::function<void()> onShowInFinder)
{
    MacFootNotice::Content content;
    content.title = QStringLiteral("Tev couldn’t move itself to Applications");
    content.sentence = QStringLiteral(
        "Drag Tev to your Applications folder, then open it from there. That’s where it keeps itself up to date.");
    content.acts.push_back({ QStringLiteral("Not now"), MacFootNoticeAct::Role::secondary, std::move(onNotNow) });
    content.acts.push_back({ QStringLiteral("Show in Finder"), MacFootNoticeAct::Role::dismiss, std::move(onShowInFinder) });
    return content;
}

MacInstallNoticeBand::MacInstallNoticeBand(QWidget* host, MacInstallLocation& location, std::function<bool()> isLocked,
                                           MacInstallNoticePlacement placement, MacInstallNoticeBand* windowBand)
    : QObject(host), m_host(host), m_location(location), m_isLocked(std::move(isLocked)), m_placement(placement),
      m_windowBand(windowBand)
{
    if (m_windowBand)
        m_windowBand->setHostedInside(true);
    m_notice = new MacFootNotice(macInstallLocationNoticeContent([this] { m_location.notNow(); },
                                                                 [this] { m_location.showInFinder(); }),
                                 host);
    m_notice->hide();
    host->installEventFilter(this);
    connect(&location, &MacInstallLocation::asksToMoveChanged, this, &MacInstallNoticeBand::update);
    location.check();
    update();
}

MacInstallNoticeBand::~MacInstallNoticeBand()
{
    if (m_windowBand)
        m_windowBand->setHostedInside(false);
}

bool MacInstallNoticeBand::shown(bool standIn, bool asksToMove, bool locked, bool hostedInside)
{
    return (standIn || (asksToMove && !locked)) && !hostedInside;
}

void MacInstallNoticeBand::setStandIn(bool standIn)
{
    m_standIn = standIn;
    update();
}

void MacInstallNoticeBand::setHostedInside(bool hosted)
{
    m_hostedInside = hosted;
    update();
}

void MacInstallNoticeBand::lockChanged() { update(); }

bool MacInstallNoticeBand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void MacInstallNoticeBand::update()
{
    const bool show = shown(m_standIn, m_location.asksToMove(), m_isLocked && m_isLocked(), m_hostedInside);
    m_notice->setVisible(show);
    if (show) {
        place();
        m_notice->raise();
    }
}

void MacInstallNoticeBand::place()
{
    if (!m_host)
        return;
    const int width = m_placement.columnWidth ? std::min(*m_placement.columnWidth, m_host->width())
                                              : std::min(560, std::max(0, m_host->width() - 72));
    const int height = m_notice->heightForWidth(width) > 0 ? m_notice->heightForWidth(width) : m_notice->sizeHint().height();
    m_notice->setGeometry((m_host->width() - width) / 2, m_host->height() - height - 24, width, height);
}

} // namespace tev
