/*
 * Checks how a server's waitlist answers become a capacity snapshot, how its dates are read and
 * its numbers worded, and which stored onboarding step a later start may resume. The functions
 * under test are static and take the current time as an argument where they need it, so no clock
 * or shared state is involved. Two helpers build the instance state and the UTC times that the
 * tests compare.
 */
#include "app/Services/Onboarding/CapacitySnapshot.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Sets the parsed status and the raw text from the same string, so the two can't disagree; the
// remaining fields keep their defaults.
InstanceClient::InstanceState stateWith(const QString &status)
{
    InstanceClient::InstanceState state;
    state.status = InstanceClient::InstanceStatus::fromRaw(status);
    state.statusRaw = status;
    return state;
}

QDateTime utc(int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 5, 1), QTime(hour, minute, second, ms), Qt::UTC);
}

TEST(CapacitySnapshot, FromStateOnlyForTheQueue)
{
    EXPECT_FALSE(CapacitySnapshot::fromState(stateWith(QStringLiteral("running"))));
    EXPECT_FALSE(CapacitySnapshot::fromState(stateWith(QStringLiteral("Waitlisted"))));

    const auto bare = CapacitySnapshot::fromState(stateWith(QStringLiteral("waitlisted")));
    ASSERT_TRUE(bare);
    // With no waitlist fields in the state the result equals a default snapshot, so waitlisted is
    // also the default standing.
    EXPECT_EQ(*bare, CapacitySnapshot{});

    auto admitted = stateWith(QStringLiteral("admitted"));
    admitted.waitlistPosition = 3;
    admitted.waitlistTotal = 120;
    admitted.waitlistJoinedAt = QStringLiteral("2026-05-01T10:00:00Z");
    admitted.admitExpiresAt = QStringLiteral("2026-05-01T12:00:00.250Z");
    const auto snapshot = CapacitySnapshot::fromState(admitted);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->standing, CapacitySnapshot::Standing::admitted);
    EXPECT_EQ(snapshot->position, 3);
    EXPECT_EQ(snapshot->total, 120);
    EXPECT_EQ(snapshot->joinedAt, utc(10));
    // The quarter second must survive the parse.
    EXPECT_EQ(snapshot->admitExpiresAt, utc(12, 0, 0, 250));

    CapacitySnapshot later = *snapshot;
    later.admitExpiresAt = utc(13);
    EXPECT_NE(later, *snapshot);
}

TEST(CapacitySnapshot, FromProvisionOnlyWhenExactlyWaitlisted)
{
    InstanceClient::ProvisionResponse provision;
    // The match is on the whole word and its case: neither a capital letter nor a shortened form
    // counts as waitlisted.
    for (const char *status : {"Waitlisted", "waitlist", "provisioning"}) {
        provision.status = QString::fromLatin1(status);
        EXPECT_FALSE(CapacitySnapshot::fromProvision(provision)) << status;
    }
    provision.status = QStringLiteral("waitlisted");
    provision.waitlistPosition = 2;
    provision.waitlistJoinedAt = QStringLiteral("2026-05-01T10:00:00Z");
    const auto snapshot = CapacitySnapshot::fromProvision(provision);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->standing, CapacitySnapshot::Standing::waitlisted);
    EXPECT_EQ(snapshot->position, 2);
    EXPECT_EQ(snapshot->joinedAt, utc(10));
    EXPECT_FALSE(snapshot->admitExpiresAt);
}

TEST(CapacitySnapshot, DateForms)
{
    struct Row
    {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // An offset is converted, so 12:00 at +02:00 is the same instant as 10:00 UTC. A date without
    // a time, or a space instead of the T, is refused rather than guessed.
    const Row rows[] = {
        {"2026-05-01T10:00:00Z", utc(10)},
        {"2026-05-01T10:00:00.000Z", utc(10)},
        {"2026-05-01T12:00:00+02:00", utc(10)},
        {"2026-05-01", std::nullopt},
        {"2026-05-01 10:00:00Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CapacitySnapshot::parseDate(QString::fromLatin1(row.text)), row.expected) << row.text;
    EXPECT_FALSE(CapacitySnapshot::parseDate(std::nullopt));
}

TEST(CapacitySnapshot, Labels)
{
    EXPECT_EQ(CapacitySnapshot::totalLabel(3, 120), QStringLiteral("of 120 waiting"));
    // A zero counts as unknown here, just like an absent number, so no label is made.
    EXPECT_FALSE(CapacitySnapshot::totalLabel(0, 120));
    EXPECT_FALSE(CapacitySnapshot::totalLabel(3, 0));
    EXPECT_FALSE(CapacitySnapshot::totalLabel(std::nullopt, 120));
    EXPECT_FALSE(CapacitySnapshot::totalLabel(3, std::nullopt));

    const QDateTime now = utc(10);
    struct Row
    {
        qint64 secondsLeft;
        const char *label;
    };
    // Hours are rounded down: 7199 s gives 1h and 7200 s gives 2h. Anything below 3600 s, a time
    // already past included, reads as under an hour, and two days stay in hours as 48h.
    for (const Row row : {Row{3600, "1h"}, Row{3599, "under an hour"}, Row{-60, "under an hour"}, Row{7199, "1h"},
                          Row{7200, "2h"}, Row{2 * 86400, "48h"}})
        EXPECT_EQ(CapacitySnapshot::claimWindowLabel(now.addSecs(row.secondsLeft), now), QString::fromUtf8(row.label))
            << row.secondsLeft;
    EXPECT_FALSE(CapacitySnapshot::claimWindowLabel(std::nullopt, now));
    EXPECT_EQ(CapacitySnapshot::claimWindowHeadline(now.addSecs(5 * 3600), now), QStringLiteral("5h left to claim it"));
    EXPECT_EQ(CapacitySnapshot::claimWindowHeadline(now.addSecs(10), now),
              QStringLiteral("under an hour left to claim it"));
    EXPECT_FALSE(CapacitySnapshot::claimWindowHeadline(std::nullopt, now));
}

TEST(OnboardingCoordinator, ResumableStep)
{
    using Step = OnboardingCoordinator::Step;
    struct Row
    {
        std::optional<QString> stored;
        std::optional<Step> resume;
    };
    // Provisioning resumes one step earlier, at connections. Sign-in and the waitlist are not
    // resumed, and names must match in case, so a capitalised Permissions gives nothing.
    const Row rows[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("signIn"), std::nullopt},
        {QStringLiteral("aboutYou"), Step::aboutYou},
        {QStringLiteral("waitlist"), std::nullopt},
        {QStringLiteral("permissions"), Step::permissions},
        {QStringLiteral("gesture"), Step::gesture},
        {QStringLiteral("connections"), Step::connections},
        {QStringLiteral("provisioning"), Step::connections},
        {QStringLiteral("Permissions"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OnboardingCoordinator::resumableStep(row.stored), row.resume)
            << row.stored.value_or("(none)").toStdString();
}

} // namespace
