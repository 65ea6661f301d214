/*
 * Checks how the setup checklist counts its steps and how its model decides that an integration is
 * connected. A scripted source stands between the model and the network: each case fills its
 * table, runs a refresh and then reads which providers were asked. The model and its source live
 * for a whole test, so later steps depend on what earlier refreshes left behind.
 */
#include "app/Services/Setup/SetupTasksModel.h"

#include "app/Coordinator/CoordinatorServices.h"
#include "core/Services/Config/SharedInstance.h"

#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace quillstead {
namespace {

using Status = IntegrationStatusSource::Status;

// Answers each provider from a table; a provider without a row throws.
class ScriptedStatusSource final : public IntegrationStatusSource
{
public:
    std::map<IntegrationProvider, Status> answers;
    bool messages = false;
    std::vector<IntegrationProvider> asked;

    QCoro::Task<Status> status(IntegrationProvider provider) override
    {
        // Recorded before the lookup, so a provider whose call throws still counts as asked.
        asked.push_back(provider);
        const auto found = answers.find(provider);
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // comes out where the model awaits it, not at the call.
        if (found == answers.end())
            throw std::runtime_error("no status");
        co_return found->second;
    }
    bool messagesFullyConnected() const override { return messages; }
};

TEST(SetupTasksState, CountsAndPicksTheCurrentStep)
{
    using Step = SetupTasksState::Step;
    // The current step is the first one not done, in the order integrations, tour, first task.
    // With {true, false, true} two are done and the tour is current; with all three done it stays
    // on the first task.
    const struct
    {
        SetupTasksState state;
        int done;
        Step current;
    } rows[] = {
        {{true, false, true}, 2, Step::tour},      {{false, false, false}, 0, Step::integrations},
        {{true, true, true}, 3, Step::firstTask},  {{false, true, false}, 1, Step::integrations},
        {{true, true, false}, 2, Step::firstTask},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.state.integrationsDone << row.state.tourDone << row.state.firstTaskDone);
        EXPECT_EQ(row.state.doneCount(), row.done);
        EXPECT_EQ(row.state.currentStep(), row.current);
    }
}

class SetupTasksModelTest : public ::testing::Test
{
protected:
    test::ScopedTempDefaults defaults;
    std::shared_ptr<ScriptedStatusSource> source = std::make_shared<ScriptedStatusSource>();
    // Declared last because it is built from the store and the source above; members are
    // initialised in declaration order and destroyed in reverse.
    SetupTasksModel model{&defaults.store(), source};
};

TEST_F(SetupTasksModelTest, ProvidersAreAskedInOrderUntilOneIsConnected)
{
    using P = IntegrationProvider;
    // Connected messages settle the question without asking anyone. A throwing provider is passed
    // over: Slack has no row, so Google is asked next and ends the search. An account list with
    // one exact "active" is enough even when connected is false, while "Active" and " active" do
    // not match, so all four providers are asked.
    const struct
    {
        const char *row;
        std::map<P, Status> answers;
        bool messages;
        bool connected;
        std::vector<P> asked;
    } rows[] = {
        {"messages connected", {}, true, true, {}},
        {"slack throws, google connected", {{P::google, {true, {}}}}, false, true, {P::slack, P::google}},
        {"an active account",
         {{P::slack, {false, {QStringLiteral("expired"), QStringLiteral("active")}}}},
         false,
         true,
         {P::slack}},
        {"Active is not active",
         {{P::slack, {false, {QStringLiteral("Active")}}}, {P::google, {false, {QStringLiteral(" active")}}}},
         false,
         false,
         {P::slack, P::google, P::microsoft, P::linear}},
        {"every call fails", {}, false, false, {P::slack, P::google, P::microsoft, P::linear}},
    };
    for (const auto &row : rows) {
        source->answers = row.answers;
        source->messages = row.messages;
        source->asked.clear();
        // Forced, because one model serves all rows and an unforced refresh would ask only for the
        // first of them.
        test::waitForTask(model.refreshIntegrations(true));
        EXPECT_EQ(model.integrationsConnected(), row.connected) << row.row;
        EXPECT_EQ(source->asked, row.asked) << row.row;
    }
}

TEST_F(SetupTasksModelTest, OnlyTheFirstUnforcedRefreshAsks)
{
    // All four calls throw, yet this still uses up the one unforced refresh: the next one asks
    // nobody, although Slack would by then answer connected.
    test::waitForTask(model.refreshIntegrations(false));
    EXPECT_FALSE(model.integrationsConnected());
    EXPECT_EQ(source->asked.size(), 4u);

    source->answers[IntegrationProvider::slack] = {true, {}};
    test::waitForTask(model.refreshIntegrations(false));
    EXPECT_EQ(source->asked.size(), 4u);
    EXPECT_FALSE(model.integrationsConnected());

    test::waitForTask(model.refreshIntegrations(true));
    EXPECT_TRUE(model.integrationsConnected());

    // A forced refresh turns it back when everything was disconnected.
    source->answers.clear();
    test::waitForTask(model.refreshIntegrations(true));
    EXPECT_FALSE(model.integrationsConnected());
}

TEST_F(SetupTasksModelTest, TheRailFlagIsKeptForTheDeviceUntilSignOut)
{
    model.setRailDismissed(true);
    {
        // A second model over the same store stands for the next launch and has to read the flag
        // from there.
        SetupTasksModel relaunched(&defaults.store(), source);
        EXPECT_TRUE(relaunched.railDismissed());
    }
    source->answers[IntegrationProvider::slack] = {true, {}};
    test::waitForTask(model.refreshIntegrations(false));
    ASSERT_TRUE(model.integrationsConnected());

    model.resetForSignOut();
    EXPECT_FALSE(model.railDismissed());
    // The store is checked besides the model, since a later launch reads its flag from the store.
    EXPECT_EQ(defaults.store().boolean(SetupTasksModel::railDismissedKey), false);
    EXPECT_FALSE(model.integrationsConnected());
    source->asked.clear();
    test::waitForTask(model.refreshIntegrations(false));
    // One call is enough because Slack still answers connected, which ends the search at the first
    // provider.
    EXPECT_EQ(source->asked.size(), 1u) << "the first refresh after sign-out asks again";
}

TEST_F(SetupTasksModelTest, TheCoordinatorsSignOutResetsTheSharedModel)
{
    // The coordinator is given no model, so it can reach this one only through the shared
    // instance; the override has to be in place before the reset.
    SharedInstance<SetupTasksModel>::ScopedOverride installed(&model);
    model.setRailDismissed(true);
    CoordinatorServices().withNullsForMissing().setup->resetSetupTasks();
    EXPECT_FALSE(model.railDismissed());
}

} // namespace
} // namespace quillstead
