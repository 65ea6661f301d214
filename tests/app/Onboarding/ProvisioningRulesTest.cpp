/*
 * Tables of hand-made inputs are run through the pure rules of the provisioning screen and
 * compared with the answers the screen needs. stateWith builds an instance state, firstCheck and
 * pollStep turn it into a next move, a status line and a pill index, and headline, clockText and
 * pillState turn plain values into what is drawn. No backend, clock or event loop takes part, so
 * the tests can run in any order. Rows are checked with EXPECT rather than ASSERT, so one wrong
 * row does not hide the ones after it.
 */
#include "app/Onboarding/ProvisioningRules.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::ProvisioningRules;

namespace {

// The status word goes in twice, parsed through fromRaw and as received, so the two fields agree
// as they would in one answer. The "Rebooting" row of the poll table expects its capital letter
// back in the status line.
InstanceClient::InstanceState stateWith(const QString &status, std::optional<QString> host = std::nullopt,
                                        std::optional<QString> lastError = std::nullopt)
{
    InstanceClient::InstanceState state;
    state.status = InstanceClient::InstanceStatus::fromRaw(status);
    state.statusRaw = status;
    state.connectionHost = std::move(host);
    state.lastError = std::move(lastError);
    return state;
}

// Carried by a single row, the running one that may advance on the first check.
const QString host = QStringLiteral("box-1.example");

// A running instance splits on its host: with one the screen advances, without one it has nothing
// to connect to yet and polls. A word outside the known set, such as "rebooting", is provisioned
// just like stopped or failed.
TEST(ProvisioningRules, FirstCheckByStatus)
{
    using Next = FirstCheck::Next;
    const struct
    {
        const char *status;
        std::optional<QString> host;
        Next next;
        std::optional<QString> text;
        // Empty braces here and for the text expect no value at all, which differs from an empty
        // string or pill 0.
        std::optional<int> activeIdx;
    } rows[] = {
        {"provisioning", {}, Next::poll, {}, {}},
        {"running", host, Next::advance, {}, {}},
        {"running", {}, Next::poll, {}, {}},
        {"asleep", {}, Next::poll, ProvisioningCopy::waking, 1},
        {"waking", {}, Next::poll, ProvisioningCopy::waking, 1},
        {"deep_sleeping", {}, Next::poll, ProvisioningCopy::waking, 1},
        {"deep_asleep", {}, Next::poll, ProvisioningCopy::waking, 1},
        {"waitlisted", {}, Next::waitlist, {}, {}},
        {"admitted", {}, Next::provision, ProvisioningCopy::claiming, 1},
        {"created", {}, Next::provision, ProvisioningCopy::starting, 1},
        {"failed", {}, Next::provision, ProvisioningCopy::starting, 1},
        {"stopped", {}, Next::provision, ProvisioningCopy::starting, 1},
        {"deleted", {}, Next::provision, ProvisioningCopy::starting, 1},
        {"rebooting", {}, Next::provision, ProvisioningCopy::starting, 1},
    };
    for (const auto &row : rows) {
        const FirstCheck check = firstCheck(stateWith(QString::fromLatin1(row.status), row.host));
        EXPECT_EQ(check.next, row.next) << row.status;
        EXPECT_EQ(check.statusText, row.text) << row.status;
        EXPECT_EQ(check.activeIdx, row.activeIdx) << row.status;
    }
    // A waitlisted answer without the queue's fields still hands a bare waitlisted snapshot over.
    EXPECT_EQ(firstCheck(stateWith(QStringLiteral("waitlisted"))).snapshot, CapacitySnapshot{});
}

// The text and the pill follow separate thresholds: the text changes at 30 and 60 seconds, the
// pill at 45. So 44 s gives almostThere with pill 1, and 45 s keeps the text but moves to pill 2.
// Unlike the first check, a running state advances here even without a host.
TEST(ProvisioningRules, PollByStatusAndTruncatedElapsedSeconds)
{
    using Next = PollStep::Next;
    const struct
    {
        const char *status;
        // Whole seconds, chosen on both sides of each threshold: 29 and 30, 44 and 45, 59 and 60.
        qint64 elapsed;
        Next next;
        std::optional<QString> text;
        std::optional<int> activeIdx;
    } rows[] = {
        {"provisioning", 0, Next::keepPolling, ProvisioningCopy::settingUp, 1},
        {"provisioning", 29, Next::keepPolling, ProvisioningCopy::settingUp, 1},
        {"created", 30, Next::keepPolling, ProvisioningCopy::almostThere, 1},
        {"provisioning", 44, Next::keepPolling, ProvisioningCopy::almostThere, 1},
        {"provisioning", 45, Next::keepPolling, ProvisioningCopy::almostThere, 2},
        {"provisioning", 59, Next::keepPolling, ProvisioningCopy::almostThere, 2},
        {"created", 60, Next::keepPolling, ProvisioningCopy::takingLonger, 2},
        // Ready: the status line no longer says it is setting up.
        {"running", 5, Next::advance, ProvisioningCopy::opening, 3},
        {"asleep", 5, Next::keepPolling, ProvisioningCopy::waking, 2},
        {"waking", 5, Next::keepPolling, ProvisioningCopy::waking, 2},
        {"deep_sleeping", 5, Next::keepPolling, ProvisioningCopy::restoring, 1},
        {"deep_asleep", 5, Next::keepPolling, ProvisioningCopy::restoring, 1},
        {"admitted", 5, Next::keepPolling, ProvisioningCopy::claiming, 1},
        {"waitlisted", 5, Next::waitlist, {}, {}},
        {"stopped", 5, Next::keepPolling, QStringLiteral("Status: stopped"), {}},
        {"deleted", 5, Next::keepPolling, QStringLiteral("Status: deleted"), {}},
        {"Rebooting", 5, Next::keepPolling, QStringLiteral("Status: Rebooting"), {}},
    };
    for (const auto &row : rows) {
        const PollStep step = pollStep(stateWith(QString::fromLatin1(row.status)), row.elapsed);
        // The status alone would not tell the rows apart, since "provisioning" comes up at several
        // times.
        const auto name = std::string(row.status) + " at " + std::to_string(row.elapsed) + " s";
        EXPECT_EQ(step.next, row.next) << name;
        EXPECT_EQ(step.statusText, row.text) << name;
        EXPECT_EQ(step.activeIdx, row.activeIdx) << name;
    }
}

TEST(ProvisioningRules, AFailedInstanceNamesItsErrorOrTheScreensOwn)
{
    EXPECT_EQ(pollStep(stateWith(QStringLiteral("failed"), {}, QStringLiteral("disk full")), 3).error,
              QStringLiteral("disk full"));
    // Without an error from the backend the step must still carry a message, so the screen's own
    // text fills in.
    const PollStep bare = pollStep(stateWith(QStringLiteral("failed")), 3);
    EXPECT_EQ(bare.next, PollStep::Next::fail);
    EXPECT_EQ(bare.error, ProvisioningCopy::failed);
    EXPECT_EQ(bare.statusText, std::nullopt); // the status line keeps its last text
}

// The headline says what is true of the state: working, ready, failed or stopped waiting, each its own.
TEST(ProvisioningRules, TheHeadlineFollowsTheState)
{
    const struct
    {
        const char *name;
        // The failed and timed-out rows share index 2, so the flags alone must pick their
        // headline; the working and ready rows differ by index alone.
        bool failed, timedOut;
        int activeIdx;
        const char *head;
    } rows[] = {
        {"working", false, false, 1, "Spinning up your"},
        {"ready", false, false, 3, "Your private AI assistant"},
        {"failed", true, false, 2, "Ondi couldn't be"},
        {"timed out", false, true, 2, "Setting up Ondi is"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(headline(row.failed, row.timedOut, row.activeIdx).head, QString::fromUtf8(row.head)) << row.name;
}

TEST(ProvisioningRules, ClockAndPills)
{
    // Minutes and seconds keep two digits, and hours appear from 3600 s on without padding: 6001 s
    // is 1 h, 40 min and 1 s, so "1:40:01".
    const struct
    {
        qint64 seconds;
        const char *text;
    } clocks[] = {{0, "00:00"},      {59, "00:59"},     {61, "01:01"},     {600, "10:00"},     {3599, "59:59"},
                  {3600, "1:00:00"}, {3661, "1:01:01"}, {6001, "1:40:01"}, {36000, "10:00:00"}};
    for (const auto &row : clocks)
        EXPECT_EQ(clockText(row.seconds), QString::fromLatin1(row.text)) << row.seconds;

    using S = PillState;
    // Pills before the active one are done and later ones wait. Index 3 is the exception: the last
    // pill is then done too, not current.
    const struct
    {
        int activeIdx;
        std::array<S, 4> states;
    } pills[] = {{1, {S::done, S::current, S::waiting, S::waiting}},
                 {2, {S::done, S::done, S::current, S::waiting}},
                 {3, {S::done, S::done, S::done, S::done}}};
    for (const auto &row : pills)
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(pillState(index, row.activeIdx), row.states[index]) << row.activeIdx << "/" << index;
    // Ties the literal 4 of the loop and the arrays to the real list, so adding a pill fails here.
    EXPECT_EQ(ProvisioningCopy::pills.size(), 4);
}

} // namespace
