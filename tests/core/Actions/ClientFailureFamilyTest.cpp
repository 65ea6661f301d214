#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Actions/Appliers/TokenMintExchange.h"
#include "core/Actions/Integrations/IntegrationsClient.h"

#include <functional>

using namespace quillstead;

namespace {

using MintKind = TokenMintError::Kind;
using IntegrationsKind = IntegrationsClient::ClientError::Kind;

// Each error is caught as the family's; what it said before it joined the family stays its text.
TEST(ClientFailureFamily, TheMintsAndIntegrationsErrorsAreClientFailuresWithTheirOwnText)
{
    struct Row
    {
        const char *name;
        std::function<void()> raise;
        FailureKind family;
        int status;
        const char *text;
    };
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
    };
    for (const Row &row : rows) {
        try {
            row.raise();
            ADD_FAILURE() << row.name << ": nothing thrown";
        } catch (const ClientFailure &failure) {
            EXPECT_EQ(failure.failureKind(), row.family) << row.name;
            EXPECT_EQ(failure.status(), row.status) << row.name;
            EXPECT_STREQ(failure.what(), row.text) << row.name;
            EXPECT_FALSE(failure.isCancelled()) << row.name;
        }
    }
}

// Where a caller words any client failure, the mint's own sentence still comes first.
TEST(ClientFailureFamily, AMintErrorKeepsItsOwnSentenceWhereAnyFailureIsWorded)
{
    const std::exception_ptr notConnected
        = std::make_exception_ptr(TokenMintError(MintKind::notConnected, TokenProvider::google));
    EXPECT_EQ(TokenMintExchange::failureText(notConnected),
              QStringLiteral("Google isn't connected. Visit your dashboard → Integrations to connect."));
    EXPECT_FALSE(gotNoAnswer(notConnected));
}

} // namespace
