/*
 * Collects the sign-in rules that need no network. They follow the course of a sign-in: building
 * the authorize URL with its PKCE values, judging whether a failed refresh ends the session,
 * storing the expiry time as text, reading claims from an identity token, and building the URL
 * that hands over to the web app. The rules are called as plain functions with fixed input; only
 * the random text differs from run to run.
 */
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/IdentityClaims.h"
#include "core/Services/Account/WebHandoffURL.h"
#include "tests/support/SignInFixtures.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Keeps the order and any repeated names, so comparing with an expected list detects moved,
// missing, added and duplicated items alike.
QStringList queryNames(const QUrl &url)
{
    QStringList names;
    for (const auto &[name, value] : QUrlQuery(url).queryItems())
        names << name;
    return names;
}

const QStringList eightItems = {"client_id",      "response_type",         "scope", "redirect_uri",
                                "code_challenge", "code_challenge_method", "state", "nonce"};

TEST(AuthorizeURL, EightItemsInOrderPlusTheProvider)
{
    const QUrl url = AuthCore::authorizeURL(QStringLiteral("auth.example.com"), QStringLiteral("cid"),
                                            QStringLiteral("quillstead://auth"), QStringLiteral("ch"),
                                            QStringLiteral("st"), QStringLiteral("no"), std::nullopt);
    // The full text is compared because order and escaping both matter: the spaces in the scope
    // become %20, not +, while the colon and slashes of the redirect address stay readable.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("https://auth.example.com/oauth2/authorize?client_id=cid&response_type=code"
                             "&scope=openid%20email%20profile&redirect_uri=quillstead://auth&code_challenge=ch"
                             "&code_challenge_method=S256&state=st&nonce=no"));

    const auto withProvider = [](const std::optional<QString> &provider) {
        return AuthCore::authorizeURL(QStringLiteral("d"), {}, {}, {}, {}, {}, provider);
    };
    // An absent or empty provider adds no item, but two blanks do: the test is for emptiness and
    // nothing is trimmed. Passing true in place of a name is the same as asking for Google, and
    // false the same as naming no provider.
    EXPECT_EQ(queryNames(withProvider(QStringLiteral("Google"))), eightItems + QStringList{"identity_provider"});
    EXPECT_EQ(QUrlQuery(withProvider(QStringLiteral("Google"))).queryItemValue("identity_provider"), "Google");
    EXPECT_EQ(queryNames(withProvider(QString())), eightItems);
    EXPECT_EQ(queryNames(withProvider(QStringLiteral("  "))), eightItems + QStringList{"identity_provider"});
    EXPECT_EQ(AuthCore::authorizeURL(QStringLiteral("d"), {}, {}, {}, {}, {}, true),
              withProvider(QStringLiteral("Google")));
    EXPECT_EQ(AuthCore::authorizeURL(QStringLiteral("d"), {}, {}, {}, {}, {}, false), withProvider(std::nullopt));
    // Empty values keep their items.
    EXPECT_TRUE(withProvider(std::nullopt).toString().contains(QLatin1String("client_id=&")));
}

TEST(AuthorizeURL, ValuesCannotBreakOutOfTheirItems)
{
    // Unescaped, the & would start a new item, the # would cut off the rest as a fragment, and the
    // + might be read as a space. Decoding the item must return the original text, and the list of
    // names must not grow.
    const QUrl url
        = AuthCore::authorizeURL(QStringLiteral("d"), QStringLiteral("a&b=c+d#e"), {}, {}, {}, {}, std::nullopt);
    EXPECT_EQ(QUrlQuery(url).queryItemValue("client_id", QUrl::FullyDecoded), QStringLiteral("a&b=c+d#e"));
    EXPECT_EQ(queryNames(url), eightItems);
}

TEST(AuthorizeURL, OnlyLoopbackStandInsMayUsePlainHttp)
{
    // A plain domain gets https. An http address is kept only for a loopback host, without its
    // trailing slash. Other http text is taken as if it were a domain, so it still gets https in
    // front and never leads to a plain http request.
    EXPECT_EQ(AuthCore::identityPoolBase(QStringLiteral("auth.example.com")),
              QStringLiteral("https://auth.example.com"));
    EXPECT_EQ(AuthCore::identityPoolBase(QStringLiteral("http://127.0.0.1:8080/")),
              QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(AuthCore::identityPoolBase(QStringLiteral("http://localhost:1")), QStringLiteral("http://localhost:1"));
    EXPECT_EQ(AuthCore::identityPoolBase(QStringLiteral("http://auth.example.com")),
              QStringLiteral("https://http://auth.example.com"));
    // The space makes the host illegal, so QUrl reports the whole address as invalid and nothing
    // can be opened by mistake.
    EXPECT_FALSE(AuthCore::authorizeURL(QStringLiteral("bad domain"), {}, {}, {}, {}, {}, std::nullopt).isValid());
}

// One refresh answer and whether it is final. Final means that the refresh token is useless and
// the user must sign in again; otherwise the session is kept and the refresh can be tried later.
struct RejectionRow
{
    const char *name;
    int status;
    QByteArray body;
    bool definitive;
};

TEST(RefreshRejection, DefinitiveOrTransient)
{
    // The 12-byte code starts at byte 2040 and ends at 2051, so a search limited to 2048 bytes
    // sees only "SSO_REQU" and must not match.
    QByteArray longBody(2100, 'x');
    longBody.replace(2040, 12, "SSO_REQUIRED");
    // 2047 letters plus the first byte of a two-byte character fill the 2048 bytes exactly, so the
    // limit splits that character. Decoding the broken half must not fail, and the code after it
    // is out of reach.
    QByteArray cutCharacter(2047, 'x');
    cutCharacter += "\xc3\xa9 SSO_REQUIRED";
    // Organisation codes do not count with 399 or 500. The grant error counts only with status
    // 400, as JSON, and in lower case. A linked account alone is transient, because signing in
    // again can succeed, but together with invalid_grant the answer is final: the grant error
    // outweighs it.
    const std::vector<RejectionRow> rows = {
        {"399 with code", 399, "SSO_REQUIRED", false},
        {"500 with code", 500, "SSO_REQUIRED", false},
        {"401 expired policy any case", 401, "oops session_expired_policy", true},
        {"401 invalid_grant", 401, R"({"error":"invalid_grant"})", false},
        {"400 invalid_grant", 400, R"({"error":"invalid_grant"})", true},
        {"400 capitals", 400, R"({"error":"INVALID_GRANT"})", false},
        {"403 account linked", 403, "SSO_ACCOUNT_LINKED", false},
        {"400 invalid_grant linked", 400, R"({"error":"invalid_grant","error_description":"SSO_ACCOUNT_LINKED"})",
         true},
        {"code past 2048 bytes", 401, longBody, false},
        {"cut multibyte character", 401, cutCharacter, false},
        {"400 not json", 400, "invalid_grant", false},
        {"400 other error", 400, R"({"error":"invalid_request"})", false},
        {"429", 429, "slow down", false},
    };
    for (const RejectionRow &row : rows)
        EXPECT_EQ(AuthCore::isDefinitiveRefreshRejection(row.status, row.body), row.definitive) << row.name;

    // The 2048-byte limit applies to the search for organisation codes, not to this check. The
    // error field stands behind 3000 bytes of padding and must still be found, so the JSON is
    // parsed whole; a cut body would not parse.
    QByteArray invalidGrantLate = R"({"pad":")" + QByteArray(3000, 'p') + R"(","error":"invalid_grant"})";
    EXPECT_TRUE(AuthCore::isDefinitiveRefreshRejection(400, invalidGrantLate));
    EXPECT_EQ(AuthCore::ssoRefreshRejection("x POLICY_UNAVAILABLE"), SSOAuthError::policyUnavailable);
    EXPECT_FALSE(AuthCore::ssoRefreshRejection("{}"));
}

TEST(Pkce, RandomTextAndTheS256Challenge)
{
    const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // Base64 turns 3 bytes into 4 characters, so 48 random bytes give 64. Sixteen bytes give 22
    // once the padding is left off, and the 32 bytes of a SHA-256 digest further down give 43.
    const QString verifier = AuthCore::randomURLSafe(48);
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_TRUE(urlSafe.match(verifier).hasMatch());
    EXPECT_EQ(AuthCore::randomURLSafe(16).size(), 22);
    EXPECT_NE(AuthCore::randomURLSafe(16), AuthCore::randomURLSafe(16));
    // RFC 7636, appendix B.
    EXPECT_EQ(AuthCore::sha256Base64URL(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    EXPECT_EQ(AuthCore::sha256Base64URL(verifier).size(), 43);
}

TEST(ExpiresAt, ParsesTheWholeTextOnly)
{
    // The whole text has to be a finite number with a decimal point, and surrounding blanks are
    // refused, not skipped. NaN and infinity matter most: with nan or inf as expiry, a check
    // whether the time has come would be false forever and the token would never count as expired.
    const std::vector<std::tuple<const char *, QString, std::optional<double>>> rows = {
        {"fraction", QStringLiteral("1768467600.25"), 1768467600.25},
        {"integer", QStringLiteral("42"), 42.0},
        {"plus sign", QStringLiteral("+1.5"), 1.5},
        {"empty", QString(), std::nullopt},
        {"leading blank", QStringLiteral(" 1.0"), std::nullopt},
        {"leading tab", QStringLiteral("\t1.0"), std::nullopt},
        {"trailing blank", QStringLiteral("1.0 "), std::nullopt},
        {"words", QStringLiteral("soon"), std::nullopt},
        {"comma decimal", QStringLiteral("1,5"), std::nullopt},
        {"not a number", QStringLiteral("nAn"), std::nullopt},
        {"infinity", QStringLiteral("inf"), std::nullopt},
        {"signed infinity", QStringLiteral("+Infinity"), std::nullopt},
        {"negative infinity", QStringLiteral("-inf"), std::nullopt},
    };
    for (const auto &[name, text, expected] : rows)
        EXPECT_EQ(AuthCore::parseExpiresAt(text), expected) << name;
    // Whole numbers keep one decimal, so the stored text always looks like a fraction.
    EXPECT_EQ(AuthCore::formatExpiresAt(1768467660.0), QStringLiteral("1768467660.0"));
    EXPECT_EQ(AuthCore::formatExpiresAt(1768467600.123), QStringLiteral("1768467600.123"));
    // Writing and reading back must return the very same double. Formatting with too few digits
    // would shift the expiry slightly and fail this exact comparison.
    EXPECT_EQ(AuthCore::parseExpiresAt(AuthCore::formatExpiresAt(1768467600.1 + 3600)), 1768467600.1 + 3600);
}

TEST(IdentityClaims, DecodesThreePieceTokensOnly)
{
    // Turns the outcome into one number: 0 for success, the error's own code for the auth kind,
    // and 1 for an AuthError of another kind.
    const auto codeOf = [](const QString &token) {
        try {
            IdentityClaims::decodeJwtPayload(token);
        } catch (const AuthError &error) {
            return error.kind() == AuthError::Kind::auth ? error.code() : 1;
        }
        return 0;
    };
    // The padding is kept here: 11 bytes give 16 characters, the last being "=". The decoder must
    // accept this form as well as the unpadded one tested at the end.
    const QString payload = QString::fromLatin1(QByteArray(R"({"sub":"u"})").toBase64(QByteArray::Base64UrlEncoding));
    // Exactly three pieces are needed, so two and four both give -5. Empty pieces are not counted:
    // "a.." followed by the payload and ".c" splits into three and is accepted.
    EXPECT_EQ(codeOf(QStringLiteral("a.") + payload), -5);
    EXPECT_EQ(codeOf(QStringLiteral("a.") + payload + QStringLiteral(".c.d")), -5);
    EXPECT_EQ(codeOf(QStringLiteral("a..") + payload + QStringLiteral(".c")), 0);
    // Code -6 covers a payload that is not Base64 and one that is valid JSON but not an object,
    // such as [1]. Broken JSON like "{oops" is reported through another kind of error, hence the
    // 1.
    EXPECT_EQ(codeOf(QStringLiteral("a.!!!.c")), -6);
    EXPECT_EQ(codeOf(QStringLiteral("a.") + QString::fromLatin1(QByteArray("[1]").toBase64()) + ".c"), -6);
    EXPECT_EQ(codeOf(QStringLiteral("a.") + QString::fromLatin1(QByteArray("{oops").toBase64()) + ".c"), 1);
    // 22 characters need two "=", 24 none.
    EXPECT_EQ(
        codeOf(QStringLiteral("a.")
               + QString::fromLatin1(QByteArray(R"({"sub":"abcdef"})")
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
               + ".c"),
        0);
}

TEST(IdentityClaims, FirstName)
{
    // Trimming removes spaces and tabs but not line breaks. A given name that is blank or not text
    // is treated as absent, and then the first word of the full name is used: "  Bob  Smith" gives
    // Bob. An empty name gives no value.
    const std::vector<std::tuple<const char *, QJsonObject, std::optional<QString>>> rows = {
        {"given name trimmed", {{"given_name", " \tAnn  "}, {"name", "Bob Smith"}}, QStringLiteral("Ann")},
        {"line break kept", {{"given_name", "Ann\n"}}, QStringLiteral("Ann\n")},
        {"blank given name", {{"given_name", "   "}, {"name", "  Bob  Smith"}}, QStringLiteral("Bob")},
        {"empty name", {{"name", ""}}, std::nullopt},
        {"neither", {{"email", "a@b.co"}}, std::nullopt},
        {"given name not text", {{"given_name", 5}, {"name", "Cy"}}, QStringLiteral("Cy")},
    };
    for (const auto &[name, claims, expected] : rows)
        EXPECT_EQ(IdentityClaims::firstName(claims), expected) << name;
}

TEST(WebHandoffURL, LaunchURLRules)
{
    const auto make = [](const QString &base, const std::optional<QString> &scheme = std::nullopt) {
        const auto url
            = WebHandoffURL::make(base, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("n"), scheme);
        return url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("<none>");
    };
    EXPECT_EQ(make(QStringLiteral("https://app.example.com/")),
              QStringLiteral("https://app.example.com/launch?state=s&challenge=c&nonce=n"));
    // A base with or without its final slash leads to the same URL, so either may be configured.
    // Only one slash is absorbed: a base ending in two keeps the double slash.
    EXPECT_EQ(make(QStringLiteral("https://app.example.com")), make(QStringLiteral("https://app.example.com/")));
    EXPECT_EQ(make(QStringLiteral("https://app.example.com//")),
              QStringLiteral("https://app.example.com//launch?state=s&challenge=c&nonce=n"));
    // The base's query is replaced, as is what was appended after it.
    EXPECT_EQ(make(QStringLiteral("https://app.example.com?x=1")),
              QStringLiteral("https://app.example.com?state=s&challenge=c&nonce=n"));
    EXPECT_EQ(make(QStringLiteral("not a url")), QStringLiteral("<none>"));
    // The scheme is appended as the last item only when one is given, so the ordinary launch URL
    // stays unchanged.
    EXPECT_EQ(make(QStringLiteral("https://app.example.com"), QStringLiteral("quillstead-debug")),
              QStringLiteral("https://app.example.com/launch?state=s&challenge=c&nonce=n&scheme=quillstead-debug"));
    EXPECT_EQ(make(QString()), QStringLiteral("<none>"));

    // The scheme is taken from the redirect address. When that address is missing or cannot be
    // parsed, the result is quillstead, so callers always get a usable scheme.
    EXPECT_EQ(AppURLScheme::scheme(QStringLiteral("quillstead-debug://auth")), QStringLiteral("quillstead-debug"));
    EXPECT_EQ(AppURLScheme::scheme(QStringLiteral("::not a url")), QStringLiteral("quillstead"));
    EXPECT_EQ(AppURLScheme::scheme(std::nullopt), QStringLiteral("quillstead"));
    // An override is reported only when the scheme differs from quillstead. For the default there
    // is no value, which fits the optional last argument of the launch URL.
    EXPECT_EQ(AppURLScheme::handoffSchemeOverride(QStringLiteral("quillstead-debug://auth")),
              QStringLiteral("quillstead-debug"));
    EXPECT_FALSE(AppURLScheme::handoffSchemeOverride(QStringLiteral("quillstead://auth")));
}

} // namespace
