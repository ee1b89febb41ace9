#include "TevMac/App/MacPostAuthGate.h"

#include "TevMac/App/MacRootView.h"
#include "TevMac/Kit/MacAccessibilitySettings.h"
#include "TevMac/Kit/MacActionButton.h"
#include "TevMac/Kit/MacAnnounce.h"
#include "TevMac/Kit/MacGate.h"
#include "TevMac/Kit/MacKitPainting.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSpinner.h"
#include "TevMac/Theme/ThemeShapeStyles.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace tev {

MacPostAuthGate::MacPostAuthGate(bool failed, std::function<void()> onRetry, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_onRetry(std::move(onRetry)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("postAuthGate"));
    setFocusPolicy(Qt::StrongFocus);
    confirmSignOut = [this](qint64 count) {
        QMessageBox box(QMessageBox::Warning, tr("Unsynced changes", "Sign-out alert title: some changes on this computer have not reached the cloud yet"),
                        unsyncedMessage(count), QMessageBox::NoButton, this);
        QPushButton* anyway = box.addButton(tr("Sign Out Anyway", "Sign-out alert: sign out and lose the changes that have not reached the cloud"), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == anyway;
    };
    m_patience.setSingleShot(true);
    m_patience.setInterval(8000);
    connect(&m_patience, &QTimer::timeout, this, &MacPostAuthGate::patienceElapsed);

    m_stack = new QStackedLayout(this);
    m_opening = new QWidget(this);
    auto* opening = new QVBoxLayout(m_opening);
    opening->addStretch(1);
    opening->addWidget(new MacSpinner(28, m_opening), 0, Qt::AlignHCenter);
    opening->addSpacing(14);
    m_line = new QLabel(m_opening);
    QFont font = m_line->font();
    font.setPixelSize(14);
    m_line->setFont(font);
    QPalette palette = m_line->palette();
    palette.setColor(QPalette::WindowText, macResolve(this, ThemeInkReadStyle {}));
    m_line->setPalette(palette);
    m_line->setAlignment(Qt::AlignHCenter);
    opening->addWidget(m_line);
    opening->addStretch(1);
    m_stack->addWidget(m_opening);

    auto* acts = new QWidget(this);
    auto* actsLayout = new QVBoxLayout(acts);
    actsLayout->setContentsMargins(0, 0, 0, 0);
    actsLayout->setSpacing(14);
    auto* tryAgain = new MacActionButton(tr("Try again", "Retry button after the planner failed to load"), {MacButtonRole::primary, MacButtonSize::regular}, acts);
    auto* signOutButton = new MacActionButton(tr("Sign out", "Button on the failed-to-load gate"), {MacButtonRole::quiet, MacButtonSize::regular}, acts);
    actsLayout->addWidget(tryAgain, 0, Qt::AlignHCenter);
    actsLayout->addWidget(signOutButton, 0, Qt::AlignHCenter);
    connect(tryAgain, &QAbstractButton::clicked, this, &MacPostAuthGate::retry);
    connect(signOutButton, &QAbstractButton::clicked, this, &MacPostAuthGate::signOut);
    m_failure = new MacGate(tr("Tev couldn’t reach your planner", "Title of the gate shown in place of the page after sign-in when the first pull of the planner failed"),
                            tr("Check your connection and try again. Your account is safe."), acts, this);
    m_stack->addWidget(m_failure);

    m_failed = !failed; // so that the first setFailed runs
    setFailed(failed);
}

QString MacPostAuthGate::openingLine() const
{
    return m_showsPatience ? tr("Still opening… a big planner takes a moment.", "Line on the gate after sign-in when the first pull has run for a while")
                           : tr("Opening your planner…");
}

QString MacPostAuthGate::unsyncedMessage(qint64 count)
{
    return tr("You have %1 items that haven’t synced to the cloud yet. If you sign out now, they may be lost.\n\nTo keep them, try again once you’re back online.",
              "Message of the sign-out alert on the gate after sign-in when the first pull failed. %1 is the number of unsynced items")
        .arg(count);
}

void MacPostAuthGate::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    // The patience wait restarts with every change and never runs while failed.
    m_patience.stop();
    m_showsPatience = false;
    crossFadeLine();
    m_stack->setCurrentWidget(failed ? static_cast<QWidget*>(m_failure) : m_opening);
    if (!failed) {
        macAnnounce(this, openingLine());
        m_patience.start();
    }
}

void MacPostAuthGate::patienceElapsed()
{
    if (m_failed)
        return;
    m_showsPatience = true;
    crossFadeLine();
    macAnnounce(this, openingLine());
}

QVariantAnimation* MacPostAuthGate::lineFade() const
{
    return m_lineFade.data();
}

QLabel* MacPostAuthGate::leavingLine() const
{
    return m_leaving.data();
}

void MacPostAuthGate::crossFadeLine()
{
    const QString text = openingLine();
    if (m_line->text() == text)
        return;
    const QString old = m_line->text();
    m_line->setText(text);
    if (old.isEmpty() || !m_opening->isVisible())
        return;
    const int ms = macReduceMotion(this) ? 150 : 220;
    delete m_leaving.data();
    auto* leaving = new QLabel(old, m_opening);
    leaving->setFont(m_line->font());
    leaving->setPalette(m_line->palette());
    leaving->setAlignment(m_line->alignment());
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->setGeometry(m_line->geometry());
    leaving->show();
    m_leaving = leaving;
    auto* effect = new QGraphicsOpacityEffect(leaving);
    leaving->setGraphicsEffect(effect);
    auto* out = new QVariantAnimation(leaving);
    const MacAnimation curve = MacAnimation::ease(MacAnimation::Kind::easeOut, ms / 1000.0);
    curve.apply(*out);
    connect(out, &QVariantAnimation::valueChanged, effect, [effect, curve](const QVariant& value) { effect->setOpacity(1 - curve.progressAt(value.toDouble())); });
    connect(out, &QVariantAnimation::finished, leaving, &QObject::deleteLater);
    out->start(QAbstractAnimation::DeleteWhenStopped);
    m_lineFade = macFadeIn(m_line, ms);
}

void MacPostAuthGate::retry()
{
    if (m_onRetry)
        m_onRetry();
}

void MacPostAuthGate::signOut()
{
    const qint64 count = unsyncedChangeCount ? unsyncedChangeCount() : 0;
    if (count >= 1 && !(confirmSignOut && confirmSignOut(count)))
        return;
    if (m_onCancel)
        m_onCancel();
}

void MacPostAuthGate::keyPressEvent(QKeyEvent* event)
{
    if (m_failed && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        retry();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tev
