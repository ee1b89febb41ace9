#include "TevMac/Day/MacScrollPaging.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

namespace ChromeScrollPagingTests {
using namespace tev;
using Phase = MacScrollPagingSample::Phase;
using Kind = MacScrollPagingRule::Verdict::Kind;

struct Step {
    Phase phase;
    double along;
    double across;
    double time;
    bool momentum;
    Kind kind;
    int step;         // turn / release
    bool swallow;     // pass
};

MacScrollPagingSample pagingSample(const Step& s)
{
    MacScrollPagingSample sample;
    sample.phase = s.phase;
    sample.deltaX = s.along;
    sample.deltaY = s.across;
    sample.time = s.time;
    sample.isMomentum = s.momentum;
    sample.isPrecise = true;
    return sample;
}

void runSteps(MacScrollPagingRule& rule, const std::vector<Step>& steps, const char* name,
              std::function<bool(int)> canTurn = [](int) { return true; }, bool sidebar = false)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto verdict = rule.take(pagingSample(steps[i]), sidebar, canTurn);
        EXPECT_EQ(verdict.kind, steps[i].kind) << name << " step " << i;
        if (verdict.kind == Kind::turn || verdict.kind == Kind::release) {
            EXPECT_EQ(verdict.step, steps[i].step) << name << " step " << i;
        }
        if (verdict.kind == Kind::pass) {
            EXPECT_EQ(verdict.swallow, steps[i].swallow) << name << " step " << i;
        }
    }
}

TEST(ChromeScrollPaging, PlainSwipesClaimTurnOnceAndEatTheRest)
{
    MacScrollPagingRule rule;
    runSteps(rule,
             {
                 {Phase::began, -5, 0, 0.00, false, Kind::pass, 0, false},   // 5 < 6: undecided
                 {Phase::changed, -2, 0, 0.01, false, Kind::pass, 0, true},  // 7: claimed, under 56
                 {Phase::changed, -40, 0, 0.02, false, Kind::pass, 0, true}, // 47
                 {Phase::changed, -9, 0, 0.03, false, Kind::turn, 1, false}, // 56: next page
                 {Phase::changed, -30, 0, 0.04, false, Kind::pass, 0, true},
                 {Phase::ended, 0, 0, 0.05, false, Kind::pass, 0, false},
                 {Phase::none, -30, 0, 0.06, true, Kind::pass, 0, true}, // momentum eaten
             },
             "plain");
    MacScrollPagingRule across;
    runSteps(across,
             {
                 {Phase::began, -3, 4, 0.00, false, Kind::pass, 0, false},
                 {Phase::changed, -1, 0, 0.01, false, Kind::pass, 0, false}, // across wins: scroll
                 {Phase::changed, -80, 0, 0.02, false, Kind::pass, 0, false},
                 {Phase::none, -80, 0, 0.03, true, Kind::pass, 0, false},
             },
             "across");
    MacScrollPagingRule blocked;
    runSteps(blocked, {{Phase::began, 10, 0, 0, false, Kind::pass, 0, false}, {Phase::changed, 60, 0, 0.1, false, Kind::pass, 0, false}},
             "cannot turn", [](int step) { return step != -1; });
    MacScrollPagingRule sidebar;
    runSteps(sidebar, {{Phase::began, -10, 0, 0, false, Kind::pass, 0, false}, {Phase::changed, -60, 0, 0.1, false, Kind::pass, 0, false}},
             "over the peeking sidebar", [](int) { return true; }, true);
}

TEST(ChromeScrollPaging, TrackedSwipesCommitOrSnapBackOnRelease)
{
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"60 slowly snaps back",
         {{Phase::began, -10, 0, 0.0, false, Kind::drag, 0, false},
          {Phase::changed, -50, 0, 0.1, false, Kind::drag, 0, false},
          {Phase::ended, 0, 0, 0.5, false, Kind::release, 0, false}}},
        {"120 commits",
         {{Phase::began, -10, 0, 0.0, false, Kind::drag, 0, false},
          {Phase::changed, -110, 0, 0.1, false, Kind::drag, 0, false},
          {Phase::ended, 0, 0, 0.5, false, Kind::release, 1, false}}},
        {"20 with a flick commits",
         {{Phase::began, 6, 0, 0.0, false, Kind::drag, 0, false},
          {Phase::changed, 4, 0, 0.05, false, Kind::drag, 0, false},
          {Phase::changed, -30, 0, 0.20, false, Kind::drag, 0, false},
          {Phase::ended, 0, 0, 0.21, false, Kind::release, 1, false}}},
        {"a flick against the travel snaps back",
         {{Phase::began, -70, 0, 0.0, false, Kind::drag, 0, false},
          {Phase::changed, 30, 0, 0.13, false, Kind::drag, 0, false},
          {Phase::ended, 0, 0, 0.14, false, Kind::release, 0, false}}},
    };
    for (const auto& c : cases) {
        MacScrollPagingRule rule;
        rule.tracks = true;
        runSteps(rule, c.steps, c.name);
    }
}

TEST(ChromeScrollPaging, WheelBurstsTurnOnePageEach)
{
    MacScrollPagingRule rule;
    std::vector<Step> steps;
    steps.push_back({Phase::none, 10, 0, 10.0, false, Kind::turn, -1, false});
    for (int i = 1; i <= 5; ++i)
        steps.push_back({Phase::none, 10, 0, 10.0 + 0.2 * i, false, Kind::pass, 0, true});
    steps.push_back({Phase::none, -10, 0, 11.5, false, Kind::turn, 1, false}); // a pause of 0.5 s
    runSteps(rule, steps, "wheel");

    // Shift with a plain wheel pages a horizontal target with its vertical turns.
    MacScrollPagingRule shifted;
    MacScrollPagingSample sample;
    sample.deltaY = -10;
    sample.isShifted = true;
    sample.time = 20;
    const auto verdict = shifted.take(sample, false, [](int) { return true; });
    EXPECT_EQ(verdict.kind, Kind::turn);
    EXPECT_EQ(verdict.step, 1);
}

// A plain horizontal wheel notch at `at` in `receiver`, handed to the monitor.
bool pagingWheel(MacScrollPagingMonitor& monitor, QWidget* receiver, QPoint at, int angle, quint64 ms)
{
    QWheelEvent event(at, receiver->mapToGlobal(at), QPoint(), QPoint(angle, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    event.setTimestamp(ms);
    return monitor.handle(event, receiver);
}

TEST(ChromeScrollPaging, MonitorSwallowsOnlyOverItsTargets)
{
    QWidget window;
    window.resize(400, 300);
    auto* paged = new QWidget(&window);
    paged->setGeometry(200, 0, 200, 300);
    window.show();
    MacScrollPagingMonitor monitor;
    MacScrollPagingTarget target(paged, MacScrollPagingAxis::horizontal);
    int turned = 0;
    target.onTurn = [&](int step) { turned += step; };
    monitor.registerTarget(&target);
    monitor.isOverPeekingSidebar = [](QWidget*, QPoint p) { return p.x() < 220; };

    const auto wheel = [&](QWidget* receiver, QPoint at, int angle, quint64 ms) {
        return pagingWheel(monitor, receiver, at, angle, ms);
    };
    EXPECT_FALSE(wheel(&window, {50, 50}, -120, 1000)); // outside the target
    EXPECT_FALSE(wheel(paged, {10, 50}, -120, 3000));   // over the sidebar: a scroll burst
    EXPECT_TRUE(wheel(paged, {100, 50}, -120, 5000));   // a new burst turns
    EXPECT_EQ(turned, 1);
    monitor.unregisterTarget(&target);
    EXPECT_FALSE(wheel(paged, {100, 50}, -120, 8000));
}

TEST(ChromeScrollPaging, InstalledCarouselHooksTurnUntilTheViewGoes)
{
    QWidget window;
    window.resize(400, 300);
    auto* paged = new QWidget(&window);
    paged->setGeometry(0, 0, 400, 300);
    window.show();
    MacScrollPagingMonitor monitor;
    const auto install = macScrollPagingInstaller(monitor);
    int turned = 0;
    MacPageCarouselScrollHooks hooks;
    hooks.tracks = false;
    hooks.canTurn = [](int step) { return step > 0; }; // no page before this one
    hooks.onTurn = [&](int step) { turned += step; };
    install(paged, hooks);
    install(paged, hooks); // installing again keeps one registration

    const auto wheel = [&](int angle, quint64 ms) { return pagingWheel(monitor, paged, {100, 50}, angle, ms); };
    EXPECT_TRUE(wheel(-120, 1000));
    EXPECT_EQ(turned, 1);
    wheel(120, 3000); // backwards is refused by the page
    EXPECT_EQ(turned, 1);
    delete paged;
    EXPECT_FALSE(monitor.hasTargets());
}

} // namespace ChromeScrollPagingTests
