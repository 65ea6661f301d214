/*
 * Fixes how sign-in failures caused by an organisation's policy are recognised and what follows
 * from them. Codes are searched for in free text, whether it comes from a server message or from
 * the query of a callback URL, and mapped to one error value. That value then decides the wording
 * shown, whether the session ends and whether sign-in is retried by itself. The one-time sign-in
 * notice and the general authentication error that carries such a value are checked at the end.
 */
#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Account/AuthError.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(SSOAuthError, ClassifiesServerCodesInTableOrderIgnoringCase)
{
    // The codes are tried in a fixed order and the first one found anywhere in the text wins.
    // "SSO_REQUIRED then SSO_ACCOUNT_LINKED" therefore gives accountLinked, although the other
    // code stands first. Several server codes share idpMisconfigured. Its raw value
    // SSO_MISCONFIGURED is not one of the searched codes, so text containing only that gives
    // nothing.
    const std::vector<std::tuple<const char *, std::optional<QString>, std::optional<SSOAuthError>>> rows = {
        {"none", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"lower case", QStringLiteral("sso_required"), SSOAuthError::ssoRequired},
        {"in a sentence", QStringLiteral("provider said SSO_IDP_DISABLED today"), SSOAuthError::idpMisconfigured},
        {"order beats position", QStringLiteral("SSO_REQUIRED then SSO_ACCOUNT_LINKED"), SSOAuthError::accountLinked},
        {"domain mismatch", QStringLiteral("SSO_DOMAIN_MISMATCH"), SSOAuthError::idpMisconfigured},
        {"unknown idp", QStringLiteral("SSO_IDP_UNKNOWN"), SSOAuthError::idpMisconfigured},
        {"email missing", QStringLiteral("SSO_EMAIL_MISSING"), SSOAuthError::idpMisconfigured},
        {"expired policy", QStringLiteral("Session_Expired_Policy"), SSOAuthError::sessionExpired},
        {"expired", QStringLiteral("SESSION_EXPIRED"), SSOAuthError::sessionExpired},
        {"policy unavailable", QStringLiteral("POLICY_UNAVAILABLE"), SSOAuthError::policyUnavailable},
        {"raw value only", QStringLiteral("SSO_MISCONFIGURED"), std::nullopt},
        {"nothing known", QStringLiteral("access_denied"), std::nullopt},
    };
    for (const auto &[name, text, expected] : rows)
        EXPECT_EQ(SSOAuth::classify(text), expected) << name;
    // Reading a raw value is a different route from classifying: it needs the exact text in the
    // exact case, which is why "sso_required" fails here but is recognised above.
    EXPECT_EQ(fromRawValue<SSOAuthError>(QStringLiteral("SSO_MISCONFIGURED")), SSOAuthError::idpMisconfigured);
    EXPECT_FALSE(fromRawValue<SSOAuthError>(QStringLiteral("sso_required")));
}

TEST(SSOAuthError, DescriptionsAndSessionEnd)
{
    EXPECT_EQ(SSOAuth::errorDescription(SSOAuthError::accountLinked),
              QString::fromUtf8("We linked your organization account \u2014 signing you in again\u2026"));
    EXPECT_EQ(SSOAuth::errorDescription(SSOAuthError::policyUnavailable),
              QStringLiteral("Couldn't reach your organization's sign-in settings. Try again in a moment."));
    // Goes through each error value and not just the two expected ones, so a new value that ends
    // the session fails the comparison until it is listed. The result follows the order of
    // allCases.
    QList<SSOAuthError> ending;
    for (SSOAuthError error : allCases<SSOAuthError>()) {
        if (SSOAuth::endsSession(error))
            ending << error;
    }
    EXPECT_EQ(ending, (QList<SSOAuthError>{SSOAuthError::ssoRequired, SSOAuthError::sessionExpired}));
}

TEST(SSOAuthError, ReadsCallbackQueriesDescriptionFirst)
{
    // The description is searched first, and the error item is used only when the description
    // holds no known code. Percent escapes are decoded before the search. With a repeated item the
    // first counts: error=x is read, and the SSO_REQUIRED after it is ignored.
    const std::vector<std::tuple<const char *, const char *, std::optional<SSOAuthError>>> rows = {
        {"description wins", "quillstead://auth?error=server_error&error_description=SSO_REQUIRED",
         SSOAuthError::ssoRequired},
        {"error when description has no code", "quillstead://auth?error=SESSION_EXPIRED&error_description=bye",
         SSOAuthError::sessionExpired},
        {"encoded description", "quillstead://auth?error_description=Org%20says%20SSO_REQUIRED",
         SSOAuthError::ssoRequired},
        {"no query", "quillstead://auth", std::nullopt},
        {"fragment is not read", "quillstead://auth?code=1#error=SSO_REQUIRED", std::nullopt},
        {"first item counts", "quillstead://auth?error=x&error=SSO_REQUIRED", std::nullopt},
    };
    for (const auto &[name, url, expected] : rows)
        EXPECT_EQ(SSOAuth::fromCallback(QUrl(QString::fromLatin1(url))), expected) << name;
}

TEST(SSOAuthError, RetriesOnlyAJustLinkedAccountOnce)
{
    // The second argument is the number of retries already made: 0 allows one, 1 stops, so a
    // repeated link answer cannot loop. The failure arrives as an exception pointer, so the rule
    // must also say no to exceptions of unrelated types.
    const auto linked = std::make_exception_ptr(AuthError::organisation(SSOAuthError::accountLinked));
    EXPECT_TRUE(SSOAuth::shouldAutoRetry(linked, 0));
    EXPECT_FALSE(SSOAuth::shouldAutoRetry(linked, 1));
    EXPECT_FALSE(
        SSOAuth::shouldAutoRetry(std::make_exception_ptr(AuthError::organisation(SSOAuthError::ssoRequired)), 0));
    EXPECT_FALSE(SSOAuth::shouldAutoRetry(std::make_exception_ptr(std::runtime_error("x")), 0));
    EXPECT_FALSE(SSOAuth::shouldAutoRetry(std::make_exception_ptr(AuthError::auth(-2)), 0));
}

TEST(SignInNotice, IsConsumedOnce)
{
    // The notice is held outside any object and has room for one message, so the second call
    // replaces the first. Consuming it also clears it, which leaves nothing behind for other tests
    // in the same process.
    SignInNotice::setMessage(QStringLiteral("first"));
    SignInNotice::setMessage(QStringLiteral("second"));
    EXPECT_EQ(SignInNotice::consume(), QStringLiteral("second"));
    EXPECT_FALSE(SignInNotice::consume());
    EXPECT_FALSE(SignInNotice::message());
}

TEST(AuthError, DescriptionOrThePlatformDefault)
{
    EXPECT_EQ(AuthError::auth(-2, QStringLiteral("Invalid OAuth callback")).localizedDescription(),
              QStringLiteral("Invalid OAuth callback"));
    // Without a text of its own the error builds a general sentence that includes its code, so the
    // user still has a number to report.
    EXPECT_EQ(AuthError::auth(-5).localizedDescription(),
              QStringLiteral("The operation couldn't be completed. (Auth error -5.)"));
    EXPECT_EQ(AuthError::organisation(SSOAuthError::ssoRequired).ssoError(), SSOAuthError::ssoRequired);
}

} // namespace
