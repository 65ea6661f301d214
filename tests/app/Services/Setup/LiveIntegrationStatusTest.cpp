/*
 * Checks the setup checklist end to end: a SetupTasksModel asks LiveIntegrationStatus, which asks
 * a development backend through IntegrationsClient. The backend must be started before the config
 * and client are built, because its base URL is what the config override carries.
 */
#include "app/Services/Setup/LiveIntegrationStatus.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(LiveIntegrationStatusTest, TheChecklistSeesConnectionsThroughTheIntegrationsClient)
{
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    test::ScopedAppConfig config({{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
    IntegrationsClient client;
    bool messages = false;
    // The lambda holds a reference to the local flag, so setting it to true later changes the
    // answer of the source already built.
    auto source = std::make_shared<LiveIntegrationStatus>(client, [&messages] { return messages; });

    devbackend::scriptIntegrationAnswers(backend, "GET", "/integrations/slack/status",
                                         {{200, R"({"connected":false,"accounts":[]})"}});
    SetupTasksModel model(&defaults.store(), source);
    test::waitForTask(model.refreshIntegrations(true));
    EXPECT_TRUE(model.integrationsConnected()); // Slack has none; Google's listed account counts

    // No answer is scripted for Google here, so the two active accounts come from the backend's
    // own reply.
    const IntegrationStatusSource::Status google = test::waitForTask(source->status(IntegrationProvider::google));
    EXPECT_TRUE(google.connected);
    EXPECT_EQ(google.accountStatuses, (QStringList{QStringLiteral("active"), QStringLiteral("active")}));

    messages = true;
    EXPECT_TRUE(source->messagesFullyConnected());
}

} // namespace
} // namespace quillstead
