#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include <QVariantAnimation>

namespace tev {

class AppCoordinator;
class MacSheet;
class UserDefaults;

// What the main window shows, one at a time; the store screen covers the lock, the lock
// covers everything else.
enum class MacRootBranch { store, lock, shell, onboarding, tour };

struct MacRootFacts {
    bool storeUnavailable = false;
    bool isLocked = false;
    bool hasCompletedOnboarding = false;
    bool isLoadingPostAuthContent = false;
    bool showingOnboarding = false;
    qint64 storedOnboardingStep = 0; // "TevOnboardingCurrentStep": the step to resume, plus one
};

namespace MacRootRule {
MacRootBranch branch(const MacRootFacts& facts);
// Milliseconds of the cross-fade: none for the first branch, an unchanged one and into or
// out of the lock; else 250 (150 with reduced motion).
int fadeMs(std::optional<MacRootBranch> drawn, MacRootBranch now, bool reduceMotion);
} // namespace MacRootRule

// Fades `content` in over `ms` milliseconds with the kit's ease-out; the effect goes when done.
QVariantAnimation* macFadeIn(QWidget* content, int ms);

// The main window's content: chooses the branch, fades between branches, keeps the root sheets
// (taken down while the lock is engaged, back after) and publishes the window's height to the
// views below. Branches another area builds come from hooks; a missing lock hook means no lock,
// missing tour or onboarding hooks mean the person is past them (the shell shows).
class MacRootView : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> isLocked;
        std::function<bool()> reduceMotion;
        std::function<QWidget*(QWidget* parent)> makeStoreScreen;
        std::function<QWidget*(QWidget* parent)> makeLock;
        std::function<QWidget*(QWidget* parent)> makeShell;
        // The tour's get-started: the root moves to the questionnaire.
        std::function<QWidget*(QWidget* parent, std::function<void()> onGetStarted)> makeTour;
        // The questionnaire's sign-in-instead and complete.
        std::function<QWidget*(QWidget* parent, std::function<void()> onSignInInstead, std::function<void()> onComplete)> makeOnboarding;
        std::function<void()> startAnonymousSession;
        std::function<void()> showSignIn;
    };

    // A root sheet: shown while its flag holds and the app is unlocked; the person closing it
    // writes false through `setShowing`.
    struct RootSheet {
        std::function<bool()> showing;
        std::function<void(bool)> setShowing;
        std::function<MacSheet*()> make;
        std::function<void()> onDismiss;
    };

    MacRootView(AppCoordinator& coordinator, UserDefaults& defaults, Hooks hooks, QWidget* parent = nullptr);
    ~MacRootView() override;

    MacRootFacts facts() const;
    MacRootBranch branch() const { return MacRootRule::branch(facts()); }
    std::optional<MacRootBranch> drawnBranch() const { return m_drawn; }
    QWidget* content() const { return m_content; }
    // The fade of the last change (none when it switched at once).
    QVariantAnimation* fade() const { return m_fade; }
    int lastFadeMs() const { return m_lastFadeMs; }

    int addRootSheet(RootSheet sheet);
    // Re-reads the facts: branch, root sheets. The lock's owner calls it when the lock changes.
    void refresh();

    bool showingOnboarding() const { return m_showingOnboarding; }
    void getStarted();
    void signInInstead();
    void finishOnboarding();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBranch(MacRootBranch branch);
    QWidget* makeBranch(MacRootBranch branch);
    void syncRootSheets();

    AppCoordinator& m_coordinator;
    UserDefaults& m_defaults;
    Hooks m_hooks;
    bool m_showingOnboarding = false;
    std::optional<MacRootBranch> m_drawn;
    QPointer<QWidget> m_content;
    QPointer<QVariantAnimation> m_fade;
    int m_lastFadeMs = 0;
    struct SheetSlot {
        RootSheet sheet;
        QPointer<QWidget> overlay;
        bool takingDown = false;
    };
    QList<std::shared_ptr<SheetSlot>> m_sheets;
};

} // namespace tev
