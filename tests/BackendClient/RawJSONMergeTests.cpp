#include "BackendClient/RawJSONMerge.h"

#include <gtest/gtest.h>

using namespace tev;

namespace {
JSONValue j(const char* text)
{
    return JSONValue::parse(QByteArray(text)).value();
}
} // namespace

TEST(RawJSONMerge, MergeCarriesUnmodelledMembersIntoFresh)
{
    struct Case {
        const char *raw, *known, *fresh, *expected;
    };
    const Case cases[] = {
        {"{\"a\":1,\"x\":2}", "{\"a\":1}", "{\"a\":3}", "{\"a\":3,\"x\":2}"},
        // A modelled member the fresh document leaves out stays out.
        {"{\"a\":1,\"o\":5}", "{\"a\":1,\"o\":5}", "{\"a\":1}", "{\"a\":1}"},
        // Null members of raw carry nothing; fresh keeps its own value of an unmodelled key.
        {"{\"x\":null,\"y\":1}", "{}", "{\"y\":9}", "{\"y\":9}"},
        {"{\"n\":{\"a\":1,\"x\":2}}", "{\"n\":{\"a\":1}}", "{\"n\":{\"a\":4}}", "{\"n\":{\"a\":4,\"x\":2}}"},
        // Arrays: elements matched by id into the first match of fresh; fresh keeps its order.
        {"[{\"id\":\"1\",\"x\":1},{\"id\":\"2\",\"x\":2},{\"x\":3}]", "[{\"id\":\"1\"},{\"id\":\"2\"}]",
         "[{\"id\":\"2\"},{\"id\":\"3\"},{\"id\":\"2\"}]", "[{\"id\":\"2\",\"x\":2},{\"id\":\"3\"},{\"id\":\"2\"}]"},
        // Mixed cases give fresh.
        {"{\"a\":1}", "[]", "{\"b\":2}", "{\"b\":2}"},
        {"1", "2", "3", "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeRawJSON(j(c.raw), j(c.known), j(c.fresh)), j(c.expected)) << c.raw << " / " << c.fresh;
}

TEST(RawJSONMerge, AdoptTakesMembersTheOldKnownFormLacked)
{
    struct Case {
        const char *newKnown, *oldKnown, *current, *expected;
    };
    const Case cases[] = {
        // kind is newly modelled: it overrides; title was modelled: current's local value stays.
        {"{\"title\":\"s\",\"kind\":\"c\"}", "{\"title\":\"s\"}", "{\"title\":\"l\",\"kind\":\"g\"}",
         "{\"title\":\"l\",\"kind\":\"c\"}"},
        {"{\"kind\":null}", "{}", "{\"kind\":\"g\"}", "{\"kind\":\"g\"}"},
        // Known to both but absent now: nothing is added.
        {"{\"a\":{\"x\":1}}", "{\"a\":{}}", "{}", "{}"},
        {"{\"a\":{\"x\":1,\"y\":2}}", "{\"a\":{\"y\":2}}", "{\"a\":{\"y\":3}}", "{\"a\":{\"x\":1,\"y\":3}}"},
        // Array elements whose id all three share.
        {"[{\"id\":\"1\",\"x\":1},{\"id\":\"2\",\"x\":2}]", "[{\"id\":\"1\"}]", "[{\"id\":\"2\"},{\"id\":\"1\"}]",
         "[{\"id\":\"2\"},{\"id\":\"1\",\"x\":1}]"},
        {"{\"a\":1}", "{}", "[1]", "[1]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adoptNewlyKnownFields(j(c.newKnown), j(c.oldKnown), j(c.current)), j(c.expected))
            << c.newKnown << " / " << c.current;
}
