#include "app/Onboarding/ProvisioningModel.h"
#include "tests/app/Onboarding/OnboardingStandIn.h"
#include "tests/support/QtPrinters.h"

#include <QUrlQuery>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

class ProvisioningModelTest : public OnboardingStandIn
{
protected:
    ProvisioningModelTest() { pollInterval = ProvisioningRules::pollInterval; }
    // Built before a test scripts the backend, which works because nothing is requested until
    // appear(). Tests with several cases leave it idle and create their own models.
    ProvisioningModel model{flow, instance};
};

// The shortest path: one read finds a running instance with a host, so the host is stored and
// onboarding finishes without a provision or a poll. That first read also carries the wake
// parameter.
TEST_F(ProvisioningModelTest, RunningWithAHostAtTheFirstCheckEndsOnboarding)
{
    devbackend::setInstanceHost(backend, "box-7.example:443");
    model.appear();
    ASSERT_TRUE(waitFor([&] { return flow.finished; }));
    EXPECT_EQ(flow.moves, QStringList{QStringLiteral("finish")});
    EXPECT_EQ(ConnectionStore::shared().connectionHost(), QStringLiteral("box-7.example:443"));
    EXPECT_EQ(backend.requests().front().params.find("wake")->second, "1");
    EXPECT_EQ(provisions(), 0);
    EXPECT_FALSE(model.isPolling());
}

TEST_F(ProvisioningModelTest, RunningWithoutAHostPollsAndThePollAdvancesWithoutOne)
{
    // The first read says running but names no host, which is worth one more try. The poll
    // finishes even if the host is still missing, so the user is not held here; that makes two
    // reads and leaves the stored host empty.
    devbackend::setInstanceReportsHost(backend, false);
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.isPolling(); }));
    EXPECT_FALSE(flow.finished);
    ASSERT_TRUE(advanceToRead(4s));
    ASSERT_TRUE(waitFor([&] { return flow.finished; }));
    EXPECT_EQ(model.activeIdx(), 3);
    EXPECT_EQ(ConnectionStore::shared().connectionHost(), std::nullopt);
    EXPECT_EQ(instanceReads(), 2);
}

// Created → provision → provisioning for two polls (the text follows the attempt's seconds) → running.
TEST_F(ProvisioningModelTest, ProvisionsAndFollowsTheInstanceUntilItRuns)
{
    // One entry per read: "created" triggers the provision, then the polls at 4, 50 and 54 seconds
    // read the other three.
    devbackend::scriptInstanceStatuses(backend, {"created", "provisioning", "provisioning", "running"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.isPolling(); }));
    EXPECT_EQ(provisions(), 1);
    EXPECT_EQ(model.statusText(), ProvisioningCopy::starting);
    EXPECT_EQ(model.activeIdx(), 1);

    ASSERT_TRUE(advanceToRead(4s));
    ASSERT_TRUE(waitFor([&] { return model.elapsed() == 4 && model.statusText() == ProvisioningCopy::settingUp; }));
    EXPECT_EQ(model.activeIdx(), 1);

    // A jump of 46 seconds spans many poll intervals but wakes the single pending sleep once, so
    // it uses up one scripted status. Several reads would reach "running" too early.
    ASSERT_TRUE(advanceToRead(46s)); // 50 s into the attempt
    ASSERT_TRUE(waitFor([&] { return model.statusText() == ProvisioningCopy::almostThere && model.elapsed() == 50; }));
    EXPECT_EQ(model.activeIdx(), 2);
    EXPECT_EQ(ProvisioningRules::clockText(model.elapsed()), QStringLiteral("00:50"));

    ASSERT_TRUE(advanceToRead(4s));
    ASSERT_TRUE(waitFor([&] { return flow.finished; }));
    EXPECT_EQ(model.activeIdx(), 3);
    EXPECT_EQ(ConnectionStore::shared().connectionHost(),
              QStringLiteral("127.0.0.1:%1").arg(backend.port())); // the stand-in's own host
    EXPECT_EQ(model.error(), std::nullopt);
}

TEST_F(ProvisioningModelTest, SleepingInstancesWakeWithTheirOwnTexts)
{
    const struct
    {
        const char *status;
        const char *polled;
        QString pollText;
        int pollIdx;
    } rows[] = {{"asleep", "waking", ProvisioningCopy::waking, 2},
                {"deep_asleep", "deep_sleeping", ProvisioningCopy::restoring, 1}};
    for (const auto &row : rows) {
        // Clears the finished flag of the previous row; otherwise the last wait of the next row
        // would succeed at once.
        flow = {};
        devbackend::scriptInstanceStatuses(backend, {row.status, row.polled, "running"});
        ProvisioningModel sleeping(flow, instance);
        sleeping.appear();
        ASSERT_TRUE(waitFor([&] { return sleeping.isPolling(); })) << row.status;
        EXPECT_EQ(sleeping.statusText(), ProvisioningCopy::waking) << row.status;
        EXPECT_EQ(sleeping.activeIdx(), 1) << row.status;
        EXPECT_EQ(provisions(), 0) << row.status;
        ASSERT_TRUE(advanceToRead(4s)) << row.status;
        // "Waking" reads the same before and after the poll: the pill tells the poll's answer apart.
        ASSERT_TRUE(waitFor([&] {
            return sleeping.statusText() == row.pollText && sleeping.activeIdx() == row.pollIdx;
        })) << row.status;
        ASSERT_TRUE(advanceToRead(4s)) << row.status;
        ASSERT_TRUE(waitFor([&] { return flow.finished; })) << row.status;
    }
}

TEST_F(ProvisioningModelTest, AFailedInstanceDuringThePollStopsWithItsError)
{
    const struct
    {
        std::string lastError;
        // The backend's own message is shown as it is, and an empty one falls back to the general
        // failure text.
        QString shown;
    } rows[] = {{"Image pull failed", QStringLiteral("Image pull failed")}, {"", ProvisioningCopy::failed}};
    for (const auto &row : rows) {
        devbackend::scriptInstanceStatuses(backend, {"provisioning", "failed"});
        devbackend::setInstanceLastError(backend, row.lastError);
        ProvisioningModel failing(flow, instance);
        failing.appear();
        ASSERT_TRUE(waitFor([&] { return failing.isPolling(); }));
        ASSERT_TRUE(advanceToRead(4s));
        ASSERT_TRUE(waitFor([&] { return failing.error().has_value(); }));
        EXPECT_EQ(failing.error(), row.shown);
        EXPECT_FALSE(failing.timedOut());
        EXPECT_FALSE(failing.isPolling());
        const int reads = instanceReads();
        // Two poll intervals pass, enough for a leftover poll to show itself as an additional
        // read.
        clock.clock.advance(8s);
        settleDetachedTasks(200);
        EXPECT_EQ(instanceReads(), reads) << "the poll ended";
        // The elapsed clock goes on running after an error, so this model has to be stopped before
        // the next row uses the same manual clock.
        failing.disappear();
    }
    EXPECT_FALSE(flow.finished);
}

TEST_F(ProvisioningModelTest, WaitlistedAnswersHandTheFlowToTheWaitlist)
{
    // A provision that queues the account.
    devbackend::setInstanceStatus(backend, "deleted");
    // The deleted status makes the model ask for a provision, and the answer to that request
    // carries the queue position and total.
    devbackend::setProvisionWaitlisted(backend, true);
    model.appear();
    ASSERT_TRUE(waitFor([&] { return flow.step == OnboardingScreenFlow::Step::waitlist; }));
    ASSERT_TRUE(flow.snapshot);
    EXPECT_EQ(flow.snapshot->position, devbackend::waitlistPosition);
    EXPECT_EQ(flow.snapshot->total, devbackend::waitlistTotal);
    EXPECT_FALSE(model.isPolling());

    // A poll that finds the account queued, without any of the queue's fields.
    flow = {};
    devbackend::setProvisionWaitlisted(backend, false);
    devbackend::setWaitlistFieldsReported(backend, false);
    devbackend::scriptInstanceStatuses(backend, {"provisioning", "waitlisted"});
    ProvisioningModel polled(flow, instance);
    polled.appear();
    ASSERT_TRUE(waitFor([&] { return polled.isPolling(); }));
    ASSERT_TRUE(advanceToRead(4s));
    ASSERT_TRUE(waitFor([&] { return flow.step == OnboardingScreenFlow::Step::waitlist; }));
    // Missing queue fields still hand over a snapshot, one with default values, so the waitlist
    // step can open without numbers.
    EXPECT_EQ(flow.snapshot, CapacitySnapshot{});
    EXPECT_EQ(flow.moves, QStringList{QStringLiteral("waitlist")});
}

TEST_F(ProvisioningModelTest, RequestErrorsShowAndRetryStartsAgain)
{
    // The first read fails and the second, made after retry(), finds the instance running.
    devbackend::scriptInstanceStatuses(backend, {"!503", "running"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.error().has_value(); }));
    // Why and what to do, never the client's type or the status.
    EXPECT_EQ(model.error(), QStringLiteral("The server isn't available right now — try again in a moment."));
    EXPECT_FALSE(model.isPolling());
    EXPECT_FALSE(model.supportMailURL(std::nullopt)) << "no mailbox, no mail";
    const std::optional<QUrl> mail = model.supportMailURL(QStringLiteral("support@example.com"));
    ASSERT_TRUE(mail);
    EXPECT_TRUE(QUrlQuery(*mail)
                    .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("Step: Setting up Ondi\nError: The server isn't available")));

    // Elapsed time keeps counting while the error is shown, here up to 90 seconds.
    clock.clock.advance(90s);
    ASSERT_TRUE(waitFor([&] { return model.elapsed() == 90; }));
    model.retry();
    // The old error disappears within the retry() call, before the new read has been answered.
    EXPECT_EQ(model.error(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return flow.finished; }));

    // A provision that fails shows its error too, and nothing polls.
    flow = {};
    devbackend::setInstanceStatus(backend, "deleted");
    devbackend::setProvisionFailureStatus(backend, 500);
    ProvisioningModel refused(flow, instance);
    refused.appear();
    ASSERT_TRUE(waitFor([&] { return refused.error().has_value(); }));
    EXPECT_EQ(refused.statusText(), ProvisioningCopy::starting);
    EXPECT_FALSE(refused.isPolling());
}

TEST_F(ProvisioningModelTest, AnInstanceThatNeverDecidesTimesOutAfterSeventyFivePolls)
{
    // The last scripted status repeats, so this single entry answers every read.
    devbackend::scriptInstanceStatuses(backend, {"provisioning"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.isPolling(); }));
    // With the 75 polls of the test's name, four seconds apart, this covers 300 seconds. The read
    // made by appear() is not counted as a poll, hence the extra one in the totals below.
    for (int poll = 1; poll <= ProvisioningRules::maxPollAttempts; ++poll)
        ASSERT_TRUE(advanceToRead(4s)) << "poll " << poll;
    ASSERT_TRUE(waitFor([&] { return model.error().has_value(); }));
    EXPECT_EQ(model.error(), ProvisioningCopy::timedOut);
    EXPECT_TRUE(model.timedOut());
    EXPECT_EQ(model.statusText(), ProvisioningCopy::takingLonger); // the last text stays
    EXPECT_EQ(instanceReads(), 1 + ProvisioningRules::maxPollAttempts);
    clock.clock.advance(8s);
    settleDetachedTasks(200);
    EXPECT_EQ(instanceReads(), 1 + ProvisioningRules::maxPollAttempts);
}

TEST_F(ProvisioningModelTest, HidingTheScreenStopsThePollAndTheClock)
{
    devbackend::scriptInstanceStatuses(backend, {"provisioning"});
    model.appear();
    ASSERT_TRUE(waitFor([&] { return model.isPolling(); }));
    ASSERT_TRUE(advanceToRead(4s));
    model.disappear();
    const int reads = instanceReads();
    // Taken after disappear(), so any later change could come only from a timer that was not
    // stopped.
    const qint64 elapsed = model.elapsed();
    clock.clock.advance(20s);
    settleDetachedTasks(200);
    EXPECT_EQ(instanceReads(), reads);
    EXPECT_EQ(model.elapsed(), elapsed);
    // Both the poll and the elapsed clock sleep on this clock, so zero shows that neither is left
    // waiting.
    EXPECT_EQ(clock.clock.pendingSleeps(), 0);
}

} // namespace
