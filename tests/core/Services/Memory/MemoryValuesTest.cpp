#include "core/Services/Memory/MemoryValues.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(LearnedMemorySummaryTest, CountersAreTolerant)
{
    const struct
    {
        const char *name;
        QByteArray counter;
        qint64 value;
    } rows[] = {
        {"whole", "7", 7},     {"text", "\"7\"", 0}, {"fraction", "2.5", 0}, {"huge", "1e300", 0},
        {"negative", "-4", 0}, {"null", "null", 0},  {"zero", "0", 0},
    };
    for (const auto &row : rows) {
        const LearnedMemorySummary summary
            = LearnedMemorySummary::decode("{\"new_since_seen\":" + row.counter + ",\"routines\":" + row.counter + "}");
        EXPECT_EQ(summary.newSinceSeen, row.value) << row.name;
        EXPECT_EQ(summary.routines, row.value) << row.name;
    }
    EXPECT_EQ(LearnedMemorySummary::decode("{}"), LearnedMemorySummary());
    EXPECT_TRUE(LearnedMemorySummary::decode(R"({"knows_writing_style":true})").knowsWritingStyle);
    EXPECT_THROW(LearnedMemorySummary::decode("[]"), DecodingError);
    EXPECT_THROW(LearnedMemorySummary::decode("nope"), DecodingError);
}

TEST(LearnedMemoryResponseTest, EveryKeyMayBeMissingButAFactNeedsItsId)
{
    EXPECT_EQ(LearnedMemoryResponse::decode("{}"), LearnedMemoryResponse());
    const LearnedMemoryResponse read = LearnedMemoryResponse::decode(
        R"({"facts":[{"id":"f1","text":"t","is_new":true}],"learned_terms":[{"term":"Q"}],"seen_at":"x"})");
    ASSERT_EQ(read.facts.size(), 1);
    EXPECT_EQ(read.facts[0].isNew, true);
    EXPECT_EQ(read.learnedTerms[0].term, QStringLiteral("Q"));
    EXPECT_EQ(read.seenAt, QStringLiteral("x"));
    for (const char *bad : {R"({"facts":[{"text":"no id"}]})", R"({"facts":{}})", R"({"seen_at":3})"})
        EXPECT_THROW(LearnedMemoryResponse::decode(bad), DecodingError) << bad;
    EXPECT_EQ(learnedFactFromEnvelope(R"({"fact":{"id":"a/b"}})").id, QStringLiteral("a/b"));
    EXPECT_THROW(learnedFactFromEnvelope("{}"), DecodingError);
}

TEST(MemoryDigestPolicyTest, FetchesWhenForcedFirstStaleOrSetBack)
{
    const QDateTime last(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC);
    const struct
    {
        const char *name;
        std::optional<QDateTime> lastFetch;
        QDateTime now;
        bool force;
        bool fetch;
    } rows[] = {
        {"never fetched", std::nullopt, last, false, true},      {"forced", last, last.addSecs(1), true, true},
        {"fresh", last, last.addSecs(21599), false, false},      {"six hours", last, last.addSecs(21600), false, true},
        {"clock set back", last, last.addSecs(-1), false, true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MemoryDigestPolicy::shouldFetch(row.lastFetch, row.now, row.force), row.fetch) << row.name;
}

TEST(GatherValuesTest, RunsFallBackFieldByField)
{
    const GatherEnvelope bare = GatherEnvelope::decode(R"({"enabled":false,"run":{"run_id":"r"}})");
    ASSERT_TRUE(bare.run);
    EXPECT_EQ(bare.run->triggerRaw, QStringLiteral("manual"));
    EXPECT_EQ(bare.run->statusRaw, QStringLiteral("failed"));
    EXPECT_EQ(bare.run->phase, QStringLiteral("done"));
    EXPECT_TRUE(bare.run->facts.isEmpty());
    EXPECT_EQ(bare.run->durationS, std::nullopt);

    const GatherRun run = GatherEnvelope::decode(R"({"enabled":true,"run":{"run_id":"r","facts":"oops",
        "discovered":[{"key":"k","people":[{"name":"Ann"}]}],"sources":[{"counts":{"a":1.5}}],"duration_s":12}})")
                              .run.value();
    EXPECT_TRUE(run.facts.isEmpty());
    ASSERT_EQ(run.discovered.size(), 1);
    EXPECT_EQ(run.discovered[0].groupRaw, QStringLiteral("work"));
    EXPECT_EQ(run.discovered[0].confidence, 0.5);
    EXPECT_EQ(run.discovered[0].stateRaw, QStringLiteral("known"));
    EXPECT_EQ(run.discovered[0].people[0].sideRaw, QStringLiteral("personal"));
    EXPECT_EQ(run.sources[0].statusRaw, QStringLiteral("pending"));
    EXPECT_TRUE(run.sources[0].counts.isEmpty());
    EXPECT_EQ(run.durationS, 12);

    const struct
    {
        const char *name;
        QByteArray body;
    } failing[] = {
        {"no run id", R"({"enabled":true,"run":{}})"},
        {"no enabled flag", R"({"run":{"run_id":"r"}})"},
        {"a fractional duration", R"({"enabled":true,"run":{"run_id":"r","duration_s":12.5}})"},
        {"a huge duration", R"({"enabled":true,"run":{"run_id":"r","duration_s":1e300}})"},
        {"a duration as text", R"({"enabled":true,"run":{"run_id":"r","duration_s":"12"}})"},
        {"a trigger of another type", R"({"enabled":true,"run":{"run_id":"r","trigger":1}})"},
    };
    for (const auto &row : failing)
        EXPECT_THROW(GatherEnvelope::decode(row.body), DecodingError) << row.name;
    EXPECT_EQ(GatherStartEnvelope::decode(R"({"outcome":"skipped"})"), (GatherStartEnvelope{"skipped", std::nullopt}));
    EXPECT_THROW(GatherStartEnvelope::decode(R"({"run":null})"), DecodingError);
}

} // namespace
} // namespace quillstead
