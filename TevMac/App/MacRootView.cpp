#include "TevMac/App/MacRootView.h"

#include "Platform/Foundation/UserDefaults.h"
#include "TevMac/App/AppCoordinator.h"
#include "TevMac/App/MacQuitSheets.h"
#include "TevMac/Kit/MacEnvironment.h"
#include "TevMac/Kit/MacMotion.h"
#include "TevMac/Kit/MacSheet.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace tev {

MacRootBranch MacRootRule::branch(const MacRootFacts& facts)
{
    if (facts.storeUnavailable)
        return MacRootBranch::store;
    if (facts.isLocked)
        return MacRootBranch::lock;
    if (facts.hasCompletedOnboarding || facts.isLoadingPostAuthContent)
        return MacRootBranch::shell;
    if (facts.showingOnboarding)
        return MacRootBranch::onboarding;
    if (facts.storedOnboardingStep < 1)
        return MacRootBranch::tour;
    return MacRootBranch::onboarding;
}

int MacRootRule::fadeMs(std::optional<MacRootBranch> drawn, MacRootBranch now, bool reduceMotion)
{
    if (!drawn || *drawn == now || *drawn == MacRootBranch::lock || now == MacRootBranch::lock)
        return 0;
    return reduceMotion ? 150 : 250;
}

QVariantAnimation* macFadeIn(QWidget* content, int ms)
{
    auto* effect = new QGraphicsOpacityEffect(content);
    effect->setOpacity(0);
    content->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(content);
    const MacAnimation curve = MacAnimation::ease(MacAnimation::Kind::easeOut, ms / 1000.0);
    curve.apply(*fade);
    QPointer<QGraphicsOpacityEffect> target(effect);
    QObject::connect(fade, &QVariantAnimation::valueChanged, effect, [target, curve](const QVariant& value) {
        if (target)
            target->setOpacity(curve.progressAt(value.toDouble()));
    });
    // The effect goes once the fade is done, so the content paints directly again.
    QPointer<QWidget> holder(content);
    QObject::connect(fade, &QVariantAnimation::finished, content, [holder] {
        if (holder)
            holder->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return fade;
}

MacRootView::MacRootView(AppCoordinator& coordinator, UserDefaults& defaults, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_coordinator(coordinator), m_defaults(defaults), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("rootView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&AppCoordinator::storeUnavailableChanged, &AppCoordinator::profileRevisionChanged,
                        &AppCoordinator::isLoadingPostAuthContentChanged, &AppCoordinator::cdUserProfileChanged})
        connect(&m_coordinator, signal, this, &MacRootView::refresh);
    refresh();
}

MacRootView::~MacRootView() = default;

MacRootFacts MacRootView::facts() const
{
    MacRootFacts facts;
    facts.storeUnavailable = m_coordinator.storeUnavailable();
    facts.isLocked = m_hooks.makeLock && m_hooks.isLocked && m_hooks.isLocked();
    const auto& profile = m_coordinator.cdUserProfile();
    // Without the tour and the questionnaire nobody can be held before the shell.
    facts.hasCompletedOnboarding = (profile && profile->hasCompletedOnboarding()) || !m_hooks.makeTour || !m_hooks.makeOnboarding;
    facts.isLoadingPostAuthContent = m_coordinator.isLoadingPostAuthContent();
    facts.showingOnboarding = m_showingOnboarding;
    facts.storedOnboardingStep = m_defaults.integer(QStringLiteral("TevOnboardingCurrentStep"));
    return facts;
}

void MacRootView::refresh()
{
    const MacRootBranch now = branch();
    // Without the tour or the questionnaire a first launch passes them as a returning person
    // has, so the planner's content, Quick Entry and the session treat the person as onboarded.
    if (now == MacRootBranch::shell && (!m_hooks.makeTour || !m_hooks.makeOnboarding)) {
        const auto& profile = m_coordinator.cdUserProfile();
        if (profile && !profile->hasCompletedOnboarding())
            m_coordinator.passMissingOnboarding();
    }
    if (!m_content || m_drawn != now)
        showBranch(now);
    syncRootSheets();
}

QWidget* MacRootView::makeBranch(MacRootBranch branch)
{
    const auto make = [this](const std::function<QWidget*(QWidget*)>& factory) -> QWidget* {
        return factory ? factory(this) : nullptr;
    };
    switch (branch) {
    case MacRootBranch::store:
        return make(m_hooks.makeStoreScreen);
    case MacRootBranch::lock:
        return make(m_hooks.makeLock);
    case MacRootBranch::shell:
        return make(m_hooks.makeShell);
    case MacRootBranch::tour:
        return m_hooks.makeTour ? m_hooks.makeTour(this, [this] { getStarted(); }) : nullptr;
    case MacRootBranch::onboarding:
        return m_hooks.makeOnboarding
            ? m_hooks.makeOnboarding(this, [this] { signInInstead(); }, [this] { finishOnboarding(); })
            : nullptr;
    }
    return nullptr;
}

void MacRootView::showBranch(MacRootBranch branch)
{
    const bool reduce = m_hooks.reduceMotion && m_hooks.reduceMotion();
    m_lastFadeMs = MacRootRule::fadeMs(m_drawn, branch, reduce);
    delete m_content.data();
    QWidget* content = makeBranch(branch);
    if (!content)
        content = new QWidget(this); // a quiet empty branch
    content->setObjectName(content->objectName().isEmpty() ? QStringLiteral("rootBranch") : content->objectName());
    m_content = content;
    layout()->addWidget(content);
    if (m_lastFadeMs > 0)
        m_fade = macFadeIn(content, m_lastFadeMs);
    content->show();
    m_drawn = branch;
}

int MacRootView::addRootSheet(RootSheet sheet)
{
    auto slot = std::make_shared<SheetSlot>();
    slot->sheet = std::move(sheet);
    m_sheets.append(slot);
    syncRootSheets();
    return int(m_sheets.size()) - 1;
}

void MacRootView::syncRootSheets()
{
    const bool locked = m_hooks.makeLock && m_hooks.isLocked && m_hooks.isLocked();
    for (const std::shared_ptr<SheetSlot>& slot : m_sheets) {
        const bool wanted = !locked && slot->sheet.showing && slot->sheet.showing();
        if (wanted && !slot->overlay && slot->sheet.make) {
            MacSheet* sheet = slot->sheet.make();
            if (!sheet)
                continue;
            std::weak_ptr<SheetSlot> weak = slot;
            presentMacSheet(this, sheet, false, [weak] {
                const std::shared_ptr<SheetSlot> held = weak.lock();
                if (!held)
                    return;
                // Taken down by the lock: the flag stays as it is.
                if (!held->takingDown && held->sheet.setShowing)
                    held->sheet.setShowing(false);
                held->takingDown = false;
                if (held->sheet.onDismiss)
                    held->sheet.onDismiss();
            });
            slot->overlay = sheet->parentWidget();
        } else if (!wanted && slot->overlay) {
            slot->takingDown = true;
            if (auto* overlay = qobject_cast<MacSheetOverlay*>(slot->overlay.data()))
                overlay->dismiss();
            slot->overlay = nullptr;
        }
    }
}

void MacRootView::getStarted()
{
    if (m_hooks.startAnonymousSession)
        m_hooks.startAnonymousSession();
    m_showingOnboarding = true;
    refresh();
}

void MacRootView::signInInstead()
{
    m_showingOnboarding = false;
    refresh();
    if (m_hooks.showSignIn)
        m_hooks.showSignIn();
}

void MacRootView::finishOnboarding()
{
    m_coordinator.enterPlanner(true);
    m_showingOnboarding = true;
    refresh();
    QTimer::singleShot(0, this, [this] {
        m_showingOnboarding = false;
        refresh();
    });
}

void MacRootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    MacEnvironment::set<MacEnv::HostWindowHeight>(this, std::optional<double>(height()));
}

} // namespace tev
