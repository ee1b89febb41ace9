// The application's voice stays silent and unavailable when the system has no speech engine.

#include "TevMac/App/MacSpeech.h"

#include <QTextToSpeech>
#include <gtest/gtest.h>

using namespace tev;

TEST(Speech, WithoutAnEngineNothingIsAvailableAndSpeakingDoesNothing)
{
    if (!QTextToSpeech::availableEngines().isEmpty())
        GTEST_SKIP() << "this machine has a speech engine";
    MacSpeech speech;
    EXPECT_FALSE(speech.isAvailable());
    speech.speak(QStringLiteral("hello"));
    speech.stop();
    EXPECT_FALSE(speech.isAvailable());
}
