/*
 * Installs the application's browser handoff ending as the shared instance, fetches it back as
 * other code would, and ends sessions with it against a local backend, checking both a repeated
 * end and a server error.
 */
#include "app/Actions/ClientHandoffEnding.h"
#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/HandoffRoutes.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(ClientHandoffEndingTest, EndsTheSessionOnTheCachedInstanceHostOnce)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    // The port is known only once the backend has started, and the ending finds its host through
    // this stored value.
    ConnectionStore::shared().setConnectionHost(QStringLiteral("127.0.0.1:%1").arg(backend.port()));

    ClientHandoffEnding::install();
    BrowserHandoffEnding *ending = SharedInstance<BrowserHandoffEnding>::find();
    ASSERT_TRUE(ending);
    const QString id = QStringLiteral("reject-card-session-01");
    test::succeed<BrowserHandoffError>(ending->end(id));
    // A second end of a session that is over is not a failure, and ends nothing more.
    test::succeed<BrowserHandoffError>(ending->end(id));
    // Both calls succeeded, yet the backend counts a single end for this session.
    EXPECT_EQ(devbackend::handoffEndCount(backend, id), 1);

    devbackend::scriptHandoffAnswers(backend, {devbackend::HandoffScript::serverError});
    const auto failure = test::failureOf<BrowserHandoffError>(ending->end(QStringLiteral("another-session-id-02")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->status(), 500);
    // Empties the shared slot again so that later tests do not find this ending installed.
    SharedInstance<BrowserHandoffEnding>::set(nullptr);
}

} // namespace
} // namespace quillstead
