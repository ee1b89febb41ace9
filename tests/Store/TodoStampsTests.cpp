#include "TevMac/Store/TodoStamps.h"

#include "Platform/Foundation/Iso8601.h"
#include "TevMac/Store/CoreDataModels.h"

#include <gtest/gtest.h>

namespace tev {
namespace {

Date parsed(const char* text)
{
    return Iso8601::parse(QString::fromLatin1(text)).value();
}

std::shared_ptr<CDTodo> detachedTodo()
{
    return std::static_pointer_cast<CDTodo>(StoreObject::makeDetached(tevStoreModel()->entity(CDTodo::entityName())));
}

TEST(TodoStamps, EditsNeverMoveTheStampBackwards)
{
    struct Case {
        const char* name;
        bool copy;
        std::optional<const char*> created;
        std::optional<const char*> previous;
        const char* now;
        const char* expected;
    };
    const Case cases[] = {
        {"plain, no stamp", false, "2025-03-05T09:00:00.000Z", std::nullopt, "2025-03-05T10:00:00.000Z",
         "2025-03-05T10:00:00.000Z"},
        {"plain, stamp in the future", false, std::nullopt, "2025-03-05T11:00:00.000Z", "2025-03-05T10:00:00.000Z",
         "2025-03-05T11:00:00.001Z"},
        {"copy edited before creation, no stamp", true, "2025-03-05T10:00:00.000Z", std::nullopt,
         "2025-03-05T09:59:59.000Z", "2025-03-05T10:00:00.002Z"},
        {"copy edited at its creation", true, "2025-03-05T10:00:00.000Z", "2025-03-05T09:59:59.000Z",
         "2025-03-05T10:00:00.000Z", "2025-03-05T10:00:00.002Z"},
        {"copy with a later stamp", true, "2025-03-05T10:00:00.000Z", "2025-03-05T10:00:05.000Z",
         "2025-03-05T09:59:59.000Z", "2025-03-05T10:00:05.001Z"},
        {"copy without creation", true, std::nullopt, std::nullopt, "2025-03-05T09:00:00.000Z",
         "2025-03-05T09:00:00.000Z"},
    };
    for (const Case& c : cases) {
        auto row = detachedTodo();
        row->setIsRecurrenceCopy(c.copy);
        if (c.created)
            row->setCreatedAt(parsed(*c.created));
        if (c.previous)
            row->setLastModified(parsed(*c.previous));
        stampEdited(*row, parsed(c.now));
        EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*row->lastModified()), QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(TodoStamps, SubMillisecondCreationIsFlooredAtWirePrecision)
{
    auto row = detachedTodo();
    row->setIsRecurrenceCopy(true);
    row->setRepeatSeries(Uuid::create());
    row->setCreatedAt(parsed("2025-03-05T10:00:00.0004Z"));
    row->setLastModified(parsed("2025-03-05T09:59:59.000Z"));
    EXPECT_TRUE(isUntouchedCopy(*row));
    stampEdited(*row, parsed("2025-03-05T09:59:59.000Z"));
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*row->lastModified()), QStringLiteral("2025-03-05T10:00:00.002Z"));
    EXPECT_FALSE(isUntouchedCopy(*row));
}

TEST(TodoStamps, NudgeAdvancesOneMillisecondEachTime)
{
    auto row = detachedTodo();
    nudgeLastModified(*row, parsed("2025-03-05T10:00:00.000Z"));
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*row->lastModified()), QStringLiteral("2025-03-05T10:00:00.001Z"));
    nudgeLastModified(*row, parsed("2020-01-01T00:00:00Z"));
    EXPECT_EQ(Iso8601::stringWithFractionalSeconds(*row->lastModified()), QStringLiteral("2025-03-05T10:00:00.002Z"));
}

} // namespace
} // namespace tev
