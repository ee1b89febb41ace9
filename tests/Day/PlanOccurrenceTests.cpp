#include "TevMac/Day/MacPlanOccurrence.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ScopedCurrentOverride.h"

#include <gtest/gtest.h>

namespace PlanOccurrenceTests {
using namespace tev;

const QString planTodoKey = QStringLiteral("todo-6B1D2E44-0C5A-4F3E-9D21-7A8B9C0D1E2F");

class PlanOccurrence : public ::testing::Test {
protected:
    TestClock clock;
    ScopedCurrentOverride pinned{clock, QStringLiteral("UTC"), QStringLiteral("en_US")};
    Calendar calendar = Calendar::current();
    Date may7 = *calendar.date(2025, 5, 7);

    MacPlanOccurrence eventOccurrence(double startSince2001, bool detached, const QString& key)
    {
        return {key, may7, EventOccurrenceRef{QStringLiteral("A1B2:C3D4"), Date::fromSecondsSince2001(startSince2001), detached}};
    }
};

TEST_F(PlanOccurrence, IdsRoundTrip)
{
    const QString eventKey = QStringLiteral("event-A1B2:C3D4@1746610200");
    const struct {
        MacPlanOccurrence occurrence;
        const char* id;
    } cases[] = {
        {{planTodoKey, may7, std::nullopt}, "2025-05-07#todo-6B1D2E44-0C5A-4F3E-9D21-7A8B9C0D1E2F"},
        {eventOccurrence(768303000, false, eventKey), "2025-05-07@768303000.0@0#event-A1B2:C3D4@1746610200"},
        {eventOccurrence(768303000, true, eventKey + QStringLiteral("-d#2")),
         "2025-05-07@768303000.0@1#event-A1B2:C3D4@1746610200-d#2"},
        {eventOccurrence(768303000.5, false, eventKey), "2025-05-07@768303000.5@0#event-A1B2:C3D4@1746610200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.occurrence.occurrenceId(calendar), QString::fromUtf8(c.id));
        const auto read = MacPlanOccurrence::fromId(QString::fromUtf8(c.id), calendar);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.occurrence);
        EXPECT_EQ(qHash(*read), qHash(c.occurrence));
    }
}

TEST_F(PlanOccurrence, LenientFormsAndEventIdentifiers)
{
    const auto unpadded = MacPlanOccurrence::fromId(QStringLiteral("+2025-5-7#") + planTodoKey, calendar);
    ASSERT_TRUE(unpadded);
    EXPECT_EQ(*unpadded, (MacPlanOccurrence{planTodoKey, may7, std::nullopt}));

    const auto plainEventKey = MacPlanOccurrence::fromId(QStringLiteral("2025-05-07#event-A1B2:C3D4@1746610200"), calendar);
    ASSERT_TRUE(plainEventKey);
    EXPECT_FALSE(plainEventKey->event);

    const struct {
        const char* id;
        const char* identifier;
    } identifiers[] = {
        {"2025-05-07@768303000.0@0#event-A1B2:C3D4", "A1B2:C3D4"},
        {"2025-05-07@768303000.0@0#event-x@9@1746610200", "x@9"},
        {"2025-05-07@768303000.0@0#event-x@1746610200-d#2", "x"},
        {"2025-05-07@-3600@0#event-x@y", "x@y"},
    };
    for (const auto& c : identifiers) {
        SCOPED_TRACE(c.id);
        const auto read = MacPlanOccurrence::fromId(QString::fromUtf8(c.id), calendar);
        ASSERT_TRUE(read && read->event);
        EXPECT_EQ(read->event->identifier, QString::fromUtf8(c.identifier));
    }
}

TEST_F(PlanOccurrence, MalformedIdsGiveNone)
{
    const char* refused[] = {
        "2025-05-07",
        "2025-05-07#",
        "#todo-6B1D2E44-0C5A-4F3E-9D21-7A8B9C0D1E2F",
        "2025-05#todo-X",
        "2025-05-07-1#todo-X",
        "2025--07#todo-X",
        " 2025-05-07#todo-X",
        "2025-05-07@768303000.0#event-A@1",
        "2025-05-07@1@2@0#event-A@1",
        "2025-05-07@768303000.0@0#todo-X",
        "2025-05-07@nine@0#event-A@1",
        "2025-05-07@768303000.0@#event-A@1",
        "2025-05-07@768303000.0@2#event-A@1",
        // Pasted numbers that do not fit: beyond 32 bits, or a start that is not finite.
        "4294969321-05-07#todo-X",
        "2025-05-9223372036854775807#todo-X",
        "2025-05-07@768303000.0@4294967297#event-A@1",
        "2025-05-07@nan@0#event-A@1",
        "2025-05-07@inf@0#event-A@1",
        "2025-05-07@1e400@0#event-A@1",
        "2025-05-07@0x10@0#event-A@1",
        "2025-05-07@ 1@0#event-A@1",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(MacPlanOccurrence::fromId(QString::fromUtf8(text), calendar));
    }
}

TEST_F(PlanOccurrence, MatchingComparesTheEventOccurrenceNotTheDay)
{
    CalendarEvent event;
    event.id = QStringLiteral("A1B2:C3D4");
    event.startDate = Date::fromSecondsSince2001(768303000);
    const DayItem item = DayItem::event(event);
    const auto occurrence = MacPlanOccurrence::of(item, may7.addingSeconds(3600 * 30));
    EXPECT_TRUE(occurrence.matches(item));
    EXPECT_EQ(occurrence.day, *calendar.date(2025, 5, 8));

    auto later = event;
    later.startDate = event.startDate.addingSeconds(0.5);
    EXPECT_EQ(DayItem::event(later).id(), item.id());
    EXPECT_FALSE(occurrence.matches(DayItem::event(later)));
    auto detached = event;
    detached.isDetached = true;
    EXPECT_FALSE(occurrence.matches(DayItem::event(detached)));

    Todo todo;
    todo.id = Uuid::create();
    const auto todoOccurrence = MacPlanOccurrence::of(DayItem::todo(todo), may7);
    EXPECT_TRUE(todoOccurrence.matches(DayItem::todo(todo)));
    EXPECT_FALSE(occurrence.matches(DayItem::todo(todo)));
}

} // namespace PlanOccurrenceTests
