/*
 * Checks that the errors thrown by the separate clients can all be handled through one base type,
 * ClientFailure. A table pairs a deferred throw with the family, status and text expected of it.
 * One loop runs each throw, catches it by base reference and compares the answers, so nothing in
 * the loop knows which client failed. A second test hands a mint error, wrapped in an
 * exception_ptr, to the helpers that word a failure and decide whether an answer came back.
 */
#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Actions/Appliers/TokenMintExchange.h"
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Actions/Plugins/TeamsGraph.h"
#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Services/Account/SlackTokenSource.h"
#include "core/Services/Contacts/DirectorySync.h"

#include <functional>

using namespace quillstead;

namespace {

using MintKind = TokenMintError::Kind;
using IntegrationsKind = IntegrationsClient::ClientError::Kind;
using DirectoryKind = DirectorySyncError::Kind;
using DirectoryProvider = DirectorySyncProvider;

// Each client's error is caught as the family's; what() is the text it had before it joined.
TEST(ClientFailureFamily, EachClientsErrorIsAClientFailureWithItsOwnText)
{
    struct Row
    {
        const char *name;
        // The throw sits in a callable so that building the table raises nothing; the exception
        // starts inside the loop's try block, where the handler can catch it.
        std::function<void()> raise;
        // Several kinds of one client may share a family: the mint's notConnected and rateLimited
        // both count as http, though neither row carries a status code.
        FailureKind family;
        // Stays 0 where the error carries no status. The value is passed on unchanged, so the -1
        // given to tokenFetchFailed comes back as -1 and not as 0.
        int status;
        // Compared byte for byte, so the arrows and dashes in these literals must have the same
        // encoding as the text that what() returns.
        const char *text;
    };
    // For two errors the number passed in picks the family. tokenFetchFailed(502) is http while
    // tokenFetchFailed(-1) is transport, and CatchupCallFailure(422, …) is http while
    // CatchupCallFailure(0, …) is transport. Keep both rows of each pair, since one alone would
    // not show the switch.
    const Row rows[] = {
        {"mint notConnected", [] { throw TokenMintError(MintKind::notConnected, TokenProvider::google); },
         FailureKind::http, 0, "Google isn't connected. Visit your dashboard → Integrations to connect."},
        {"mint rateLimited", [] { throw TokenMintError(MintKind::rateLimited, TokenProvider::microsoft); },
         FailureKind::http, 0, "Too many Microsoft calls in a short window — try again in a moment."},
        {"mint http", [] { throw TokenMintError(MintKind::http, TokenProvider::google, 502); }, FailureKind::http, 502,
         "Google token endpoint returned HTTP 502."},
        {"mint decode", [] { throw TokenMintError(MintKind::decode, TokenProvider::microsoft); }, FailureKind::decode,
         0, "Could not parse the Microsoft token response."},
        {"mint noAssistant", [] { throw TokenMintError(MintKind::noAssistant, TokenProvider::google); },
         FailureKind::notConfigured, 0, "Ondi isn't deployed yet."},
        {"mint notSignedIn", [] { throw TokenMintError(MintKind::notSignedIn, TokenProvider::google); },
         FailureKind::notSignedIn, 0, "Sign in to Ondi first."},
        {"integrations http", [] { throw IntegrationsClient::ClientError(IntegrationsKind::http, 401); },
         FailureKind::http, 401, "Integrations API returned HTTP 401."},
        {"integrations noAssistant", [] { throw IntegrationsClient::ClientError(IntegrationsKind::noAssistant); },
         FailureKind::notConfigured, 0, "Ondi isn't deployed yet."},
        {"integrations notSignedIn", [] { throw IntegrationsClient::ClientError(IntegrationsKind::notSignedIn); },
         FailureKind::notSignedIn, 0, "Sign in to Ondi first."},
        {"integrations decode", [] { throw IntegrationsClient::ClientError(IntegrationsKind::decode); },
         FailureKind::decode, 0, "Couldn't parse the integrations response."},
        {"integrations timeout", [] { throw IntegrationsClient::ClientError(IntegrationsKind::timeout); },
         FailureKind::transport, 0, "Connection timed out — did you finish in the browser?"},
        {"slack token refused", [] { throw SlackError::tokenFetchFailed(502); }, FailureKind::http, 502,
         "Token fetch failed (HTTP 502)."},
        {"slack token unanswered", [] { throw SlackError::tokenFetchFailed(-1); }, FailureKind::transport, -1,
         "Token fetch failed (HTTP -1)."},
        {"slack api", [] { throw SlackError::slackApi(QStringLiteral("channel_not_found")); }, FailureKind::http, 0,
         "Slack API error: channel_not_found"},
        {"slack notSignedIn", [] { throw SlackError::notSignedIn(); }, FailureKind::notSignedIn, 0,
         "Not signed in to Ondi."},
        {"slack noAssistant", [] { throw SlackError::noAssistant(); }, FailureKind::notConfigured, 0,
         "No assistant connection configured."},
        {"slack decode", [] { throw SlackError::decode(); }, FailureKind::decode, 0, "Bad response from server."},
        {"slack transport", [] { throw SlackTransportError(QStringLiteral("Connection refused")); },
         FailureKind::transport, 0, "Connection refused"},
        {"teams http", [] { throw TeamsError::http(500, QStringLiteral("boom")); }, FailureKind::http, 500,
         "TeamsError"},
        {"teams unauthorized", [] { throw TeamsError::unauthorized(); }, FailureKind::http, 0, "TeamsError"},
        {"teams notFound", [] { throw TeamsError::notFound(); }, FailureKind::http, 0, "TeamsError"},
        {"teams transport", [] { throw TeamsError::transport(QStringLiteral("refused")); }, FailureKind::transport, 0,
         "TeamsError"},
        {"provider http", [] { throw ProviderCallError::http(404, QStringLiteral("nope")); }, FailureKind::http, 404,
         "ProviderCallError"},
        {"provider unauthorized", [] { throw ProviderCallError::unauthorized(); }, FailureKind::http, 0,
         "ProviderCallError"},
        {"provider transport", [] { throw ProviderCallError::transport(QStringLiteral("refused")); },
         FailureKind::transport, 0, "ProviderCallError"},
        {"cognito", [] { throw CognitoCallError(); }, FailureKind::notSignedIn, 0, "notSignedIn"},
        {"directory http", [] { throw DirectorySyncError(DirectoryProvider::google, DirectoryKind::http, 500); },
         FailureKind::http, 500, "Google People API returned HTTP 500."},
        {"directory notConnected",
         [] { throw DirectorySyncError(DirectoryProvider::microsoft, DirectoryKind::notConnected, 401); },
         FailureKind::http, 401, "Microsoft access token rejected. Reconnect Microsoft in Integrations."},
        {"directory rateLimited",
         [] { throw DirectorySyncError(DirectoryProvider::slack, DirectoryKind::rateLimited, 429); }, FailureKind::http,
         429, "SlackDirectorySync.rateLimited(429)"},
        {"directory decode", [] { throw DirectorySyncError(DirectoryProvider::microsoft, DirectoryKind::decode); },
         FailureKind::decode, 0, "Couldn't parse the response from Microsoft Graph."},
        {"directory transport",
         [] {
             // The detail string reaches what() here, after the colon. The Teams and provider rows
             // also pass a detail, but their what() gives just the type name.
             throw DirectorySyncError(DirectoryProvider::google, DirectoryKind::transport, 0,
                                      QStringLiteral("refused"));
         },
         FailureKind::transport, 0, "The google directory could not be reached: refused"},
        {"directory cancelled", [] { throw DirectorySyncError(DirectoryProvider::slack, DirectoryKind::cancelled); },
         FailureKind::cancelled, 0, "The slack directory sync was cancelled."},
        {"directory noAccount", [] { throw DirectorySyncError(DirectoryProvider::google, DirectoryKind::noAccount); },
         FailureKind::notConfigured, 0, "No connected google account."},
        {"catch-up refused", [] { throw CatchupCallFailure(422, QStringLiteral("too many")); }, FailureKind::http, 422,
         "CatchupCallFailure"},
        {"catch-up unanswered", [] { throw CatchupCallFailure(0, QStringLiteral("refused")); }, FailureKind::transport,
         0, "CatchupCallFailure"},
    };
    // Each row gets its own try block and the checks are EXPECT, not ASSERT, so a wrong row is
    // reported by name and the later rows still run. An exception outside the ClientFailure family
    // would not match the handler and would end the test at that row.
    for (const Row &row : rows) {
        try {
            row.raise();
            // Reached only when the callable returns normally. Without it, a row that throws
            // nothing would skip all the checks and pass.
            ADD_FAILURE() << row.name << ": nothing thrown";
        } catch (const ClientFailure &failure) {
            // Read through the base reference, so the value has to come from the family's
            // interface and not from the client's own kind().
            EXPECT_EQ(failure.failureKind(), row.family) << row.name;
            EXPECT_EQ(failure.status(), row.status) << row.name;
            EXPECT_STREQ(failure.what(), row.text) << row.name;
            // Checks both directions: the cancelled directory row must answer true, and every
            // other row, timeouts and transport failures included, must answer false.
            EXPECT_EQ(failure.isCancelled(), row.family == FailureKind::cancelled) << row.name;
        }
    }
}

// Where any client failure is worded, the mint's own sentence still comes first, and a refusal is
// no missing answer.
TEST(ClientFailureFamily, AMintErrorKeepsItsOwnSentenceWhereAnyFailureIsWorded)
{
    // make_exception_ptr stores the error under its own type without a throw in the test, so the
    // helpers can still recognise it as a TokenMintError when they rethrow it.
    const std::exception_ptr notConnected
        = std::make_exception_ptr(TokenMintError(MintKind::notConnected, TokenProvider::google));
    // The expected sentence is the same one the table lists for this error's what(), so wording a
    // failure through the helper must not swap in a general text.
    EXPECT_EQ(TokenMintExchange::failureText(notConnected),
              QStringLiteral("Google isn't connected. Visit your dashboard → Integrations to connect."));
    // This error has status 0, as the table shows, yet its family is http. A helper that took
    // status 0 alone to mean that no answer came would fail here.
    EXPECT_FALSE(gotNoAnswer(notConnected));
}

} // namespace
