#pragma once

#include <QString>

namespace tev {

// The screens of the guided tour, in the order it shows them.
enum class TourScreen { landing, calendar, habits, goals, countdowns, notes, journal, privacy, letter };
QString analyticsName(TourScreen screen);

// The steps of the welcome questionnaire.
enum class OnboardingStep { founderLetter, firstName, birthday, gender, calendarSync, privacy, accountAsk, college, paper };
QString analyticsName(OnboardingStep step);

// How a welcome step was left.
enum class OnboardingStepWay { answered, skipped, continued, preferNotToSay, allowed, declined, createdAccount, notNow };
QString analyticsName(OnboardingStepWay way);

} // namespace tev
