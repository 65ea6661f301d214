/*
 * Checks that saved connection details are kept per client scope, and that two stateless policies
 * turn a status, a host and some times into decisions. The store tests write through the
 * ConnectionStore and read the same keys from the temporary defaults beneath it, so they pin the
 * key layout as well as the round trip. The policy tests are tables of inputs beside the expected
 * answer, with time passed in as plain milliseconds.
 */
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Instance/ProvisioningPolicy.h"
#include "core/Services/Instance/WakeNudgePolicy.h"
#include "tests/support/TempFixtures.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(ConnectionStore, KeysFollowTheScopeAndClearTouchesOnlyTheCurrentOne)
{
    // Declared ahead of the store because the store's writes land in these defaults, where
    // temp.store() reads them back.
    test::ScopedTempDefaults temp;
    ConnectionStore store;
    // With no client id the key has no suffix. With the id "abc" it ends in ".abc", as the checks
    // below expect.
    EXPECT_EQ(ConnectionScope::key(ConnectionScope::connectionHostKey, QString()),
              QStringLiteral("quillstead.connection_host"));

    // Written in the bare scope first, so that clearing scope "abc" later can be shown to leave it
    // alone.
    store.setConnectionHost(QStringLiteral("bare.example"));
    store.setScopeClientId(QStringLiteral("abc"));
    EXPECT_EQ(store.connectionHost(), std::nullopt); // nothing copied between scopes
    store.setConnectionHost(QStringLiteral("box1.example"));
    store.setLastKnownInstanceStatus(QStringLiteral("asleep"));
    store.setLastStatusConfirmedAt(QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(temp.store().string(QStringLiteral("quillstead.connection_host.abc")), QStringLiteral("box1.example"));
    EXPECT_EQ(store.lastStatusConfirmedAt(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    // The time is held as a real number of seconds since the epoch, under the scoped key like the
    // host.
    EXPECT_EQ(temp.store().real(QStringLiteral("quillstead.instance_status_confirmed_at.abc")), 1700000000.0);

    // Clearing drops the host, the status and the confirmation time together, but for scope "abc"
    // alone.
    store.clear();
    EXPECT_EQ(store.connectionHost(), std::nullopt);
    EXPECT_EQ(store.lastKnownInstanceStatus(), std::nullopt);
    EXPECT_EQ(store.lastStatusConfirmedAt(), std::nullopt);
    store.setScopeClientId(QString());
    EXPECT_EQ(store.connectionHost(), QStringLiteral("bare.example"));

    store.setConnectionHost(QString());
    EXPECT_EQ(store.connectionHost(), QString()); // an empty host is still a stored host
    // Setting nullopt removes the key itself, unlike the empty string above, which stays stored.
    store.setConnectionHost(std::nullopt);
    EXPECT_FALSE(temp.store().contains(QStringLiteral("quillstead.connection_host")));
}

TEST(ConnectionStore, ConfirmationTimeOutOfRangeReadsAsNone)
{
    test::ScopedTempDefaults temp;
    ConnectionStore store;
    store.setLastStatusConfirmedAt(std::nullopt);
    // After the time is cleared the key reads as 0, and the store takes that to mean no
    // confirmation rather than 1970.
    EXPECT_EQ(temp.store().integer(QStringLiteral("quillstead.instance_status_confirmed_at")), 0);
    EXPECT_EQ(store.lastStatusConfirmedAt(), std::nullopt);
    // The bad values are written straight into the defaults, past the setter, because they stand
    // for damaged settings.
    temp.store().set(QStringLiteral("quillstead.instance_status_confirmed_at"), -5.0);
    EXPECT_EQ(store.lastStatusConfirmedAt(), std::nullopt);
    temp.store().set(QStringLiteral("quillstead.instance_status_confirmed_at"), QStringLiteral("garbage"));
    EXPECT_EQ(store.lastStatusConfirmedAt(), std::nullopt);
    // This number of seconds fits no 64-bit integer, so the range has to be tested before any
    // conversion: casting such a double to an integer is undefined in C++.
    temp.store().set(QStringLiteral("quillstead.instance_status_confirmed_at"), 1e300);
    EXPECT_EQ(store.lastStatusConfirmedAt(), std::nullopt);
}

TEST(WakeNudgePolicy, ShouldProbeTable)
{
    struct Case
    {
        const char *name;
        std::optional<QString> status;
        std::optional<qint64> confirmedAt;
        std::optional<qint64> lastProbe;
        bool expected;
    };
    // Large enough that every offset subtracted from it below leaves a positive time.
    const qint64 now = 10'000'000;
    const QString running = QStringLiteral("running");
    // Two windows hold a probe back: a last probe under 60000 ms old, and a "running" status
    // confirmed under 300000 ms ago. At exactly 60000 or 300000 the probe goes ahead. A probe time
    // in the future has an age of -5 ms and also holds back. The status match is case-sensitive,
    // so "Running" confirmed just now still probes.
    const std::vector<Case> cases = {
        {"probe 59999 ms ago", QStringLiteral("asleep"), std::nullopt, now - 59999, false},
        {"probe in the future", std::nullopt, std::nullopt, now + 5, false},
        {"running confirmed 299999 ms ago", running, now - 299999, std::nullopt, false},
        {"running confirmed 300000 ms ago", running, now - 300000, std::nullopt, true},
        {"running never confirmed", running, std::nullopt, std::nullopt, true},
        {"asleep, probe 60000 ms ago", QStringLiteral("asleep"), now, now - 60000, true},
        {"no status", std::nullopt, std::nullopt, std::nullopt, true},
        {"capitalised Running", QStringLiteral("Running"), now, std::nullopt, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WakeNudgePolicy::shouldProbe(c.status, c.confirmedAt, c.lastProbe, now), c.expected) << c.name;
}

TEST(ProvisioningPolicy, ProbeAndPollTables)
{
    using P = ProvisioningPolicy::ProbeOutcome;
    using S = ProvisioningPolicy::PollStep;
    const std::optional<QString> host = QStringLiteral("box.example");
    // An optional that holds an empty string, which is distinct from nullopt; the policy has to
    // treat both as having no host.
    const std::optional<QString> empty = QString();
    // The host matters for "running": without a usable one the outcome is to join the work in
    // flight. "stopped", "deep_asleep" and an unknown status go to main even with no host.
    const std::vector<std::tuple<const char *, std::optional<QString>, P>> probes = {
        {"created", std::nullopt, P::startProvisioning()},
        {"failed", host, P::startProvisioning()},
        {"deleted", host, P::startProvisioning()},
        {"waitlisted", host, P::waitlisted(false)},
        {"admitted", std::nullopt, P::waitlisted(true)},
        {"provisioning", host, P::joinInFlight()},
        {"running", host, P::main()},
        {"running", empty, P::joinInFlight()},
        {"running", std::nullopt, P::joinInFlight()},
        {"stopped", std::nullopt, P::main()},
        {"deep_asleep", std::nullopt, P::main()},
        {"something new", std::nullopt, P::main()},
    };
    for (const auto &[status, h, expected] : probes)
        EXPECT_EQ(ProvisioningPolicy::probeOutcome(QString::fromLatin1(status), h), expected) << status;

    EXPECT_EQ(ProvisioningPolicy::pollStep(QStringLiteral("running"), host), S::ready(*host));
    EXPECT_EQ(ProvisioningPolicy::pollStep(QStringLiteral("running"), empty), S::wait());
    EXPECT_EQ(ProvisioningPolicy::pollStep(QStringLiteral("failed"), host), S::failed());
    // Polling keeps waiting on "deleted" while "failed" ends it, although the probe table above
    // starts provisioning for both.
    EXPECT_EQ(ProvisioningPolicy::pollStep(QStringLiteral("deleted"), host), S::wait());
    EXPECT_TRUE(ProvisioningPolicy::needsProbe(std::nullopt));
    EXPECT_TRUE(ProvisioningPolicy::needsProbe(empty));
    EXPECT_FALSE(ProvisioningPolicy::needsProbe(host));
}

} // namespace
