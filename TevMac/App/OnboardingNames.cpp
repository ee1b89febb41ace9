#include "TevMac/App/OnboardingNames.h"

#include <array>

namespace tev {

QString analyticsName(TourScreen screen)
{
    static constexpr std::array names{"landing",         "tour_calendar", "tour_habits",  "tour_goals",  "tour_countdowns",
                                      "tour_notes",      "tour_journal",  "tour_privacy", "tour_letter"};
    return QString::fromLatin1(names[static_cast<std::size_t>(screen)]);
}

QString analyticsName(OnboardingStep step)
{
    static constexpr std::array names{"founder_letter", "first_name",  "birthday", "gender", "calendar_sync",
                                      "privacy",        "account_ask", "college",  "paper"};
    return QString::fromLatin1(names[static_cast<std::size_t>(step)]);
}

QString analyticsName(OnboardingStepWay way)
{
    static constexpr std::array names{"answered", "skipped",  "continued",       "prefer_not_to_say",
                                      "allowed",  "declined", "created_account", "not_now"};
    return QString::fromLatin1(names[static_cast<std::size_t>(way)]);
}

} // namespace tev
