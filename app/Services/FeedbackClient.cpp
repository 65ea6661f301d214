/*
 * Sends a user's feedback as a JSON POST and reports the result as a value: nothing for success,
 * otherwise a SubmitError that says which stage failed. Configuration and sign-in are checked
 * before any network work, then the token is refreshed, read and attached to the request. The
 * draft rules stand apart: submit() does not repeat them, so its input has to pass canSubmit
 * first.
 */
#include "app/Services/FeedbackClient.h"

#include "app/Services/PerfTrace.h"
#include "app/Services/SupportLinks.h"
#include "core/Services/AppConfig.h"
#include "core/Services/AppVersion.h"
#include "core/Services/Graphemes.h"
#include "core/Services/HttpClient.h"
#include "core/Services/SignInAccess.h"
#include "core/Services/Utf8.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

namespace quillstead {

namespace {
Q_LOGGING_CATEGORY(lcFeedback, "com.quillstead.feedback")

constexpr qsizetype kLoggedBodyBytes = 512;

// Invalid UTF-8 (a character cut at the limit included) gives an empty text.
QString bodyText(const QByteArray &bytes)
{
    // The limit counts bytes, not characters: if byte 512 is the first half of "é", the whole text
    // is dropped, and both the log line and the SubmitError carry the status alone.
    return decodeUtf8Strict(bytes.left(kLoggedBodyBytes)).value_or(QString());
}
} // namespace

// These strings go out as "kind" in the request, so changing one changes what the backend
// receives.
QString FeedbackKinds::rawValue(FeedbackKind kind)
{
    switch (kind) {
    case FeedbackKind::bug:
        return QStringLiteral("bug");
    case FeedbackKind::feature:
        return QStringLiteral("feature");
    case FeedbackKind::question:
        return QStringLiteral("question");
    }
    return {};
}

std::optional<FeedbackKind> FeedbackKinds::fromRawValue(const QString &raw)
{
    // Searching through rawValue keeps both directions in step. The match is exact: "Bug" gives
    // nothing.
    for (const FeedbackKind kind : allCases) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

bool FeedbackDraftRules::canSubmit(const QString &summary, const QString &message)
{
    const QString title = summary.trimmed();
    const QString body = message.trimmed();
    // Both limits are inclusive and apply to the trimmed text, so a title of spaces counts as
    // empty. The trimmed copies are only measured; submit() sends the strings it is given.
    return !title.isEmpty() && !body.isEmpty() && Graphemes::count(title) <= maxSummary
           && Graphemes::count(body) <= maxMessage;
}

FeedbackClient::FeedbackClient(QObject *parent)
    : QObject(parent)
{
}

FeedbackClient::~FeedbackClient()
{
    // Cancels the token that submit() hands to HttpClient::send.
    m_lifetime.cancel();
}

FeedbackClient &FeedbackClient::shared()
{
    static FeedbackClient *instance = new FeedbackClient; // lives for the process
    return *instance;
}

std::optional<QUrl> FeedbackClient::endpoint()
{
    const auto base = AppConfig::shared().value(AppConfig::ContactsApiBaseUrl);
    if (!base)
        return std::nullopt;
    // Plain concatenation: a base ending in "/" would give "//v1/feedback". StrictMode rejects a
    // malformed address instead of repairing it.
    const QUrl url(*base + QStringLiteral("/v1/feedback"), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<std::optional<FeedbackClient::SubmitError>> FeedbackClient::submit(FeedbackKind kind, QString title,
                                                                               QString message)
{
    const auto url = endpoint();
    if (!url)
        co_return SubmitError{SubmitError::Kind::notConfigured};
    if (!SignInAccess::shared())
        co_return SubmitError{SubmitError::Kind::notSignedIn};

    // The client can be destroyed while the coroutine is suspended, so the guard and the token are
    // copied out before the first await; no member is used after it.
    QPointer<FeedbackClient> self(this);
    const CancellationToken token = m_lifetime.token();
    try {
        co_await SignInAccess::shared()->refreshIfNeeded();
    } catch (...) {
        // A failed refresh still sends the stored token; the backend then answers outside 2xx.
    }
    if (!self)
        co_return SubmitError{SubmitError::Kind::notSignedIn};
    // Looked up again because the refresh suspended, and read afterwards so that a renewed token
    // is the one sent.
    SignInAccess *signIn = SignInAccess::shared();
    const auto accessToken = signIn ? signIn->readKeychainItem(QStringLiteral("access_token")) : std::nullopt;
    if (!accessToken)
        co_return SubmitError{SubmitError::Kind::notSignedIn};

    QJsonObject body{{QStringLiteral("kind"), FeedbackKinds::rawValue(kind)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("app_version"), AppVersion::current()},
                     {QStringLiteral("os_version"), SupportLinks::currentOSVersion()}};
    if (signIn) {
        const auto email = PerfTrace::measure("AuthService.currentEmail", 1, [signIn] { return signIn->emailCached(); });
        if (email && !email->isEmpty())
            body.insert(QStringLiteral("from_email"), *email);
    }

    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeout = std::chrono::seconds(60);
    request.setJsonBody(QJsonDocument(body));
    request.setHeader("Authorization", "Bearer " + accessToken->toUtf8());

    const HttpResponse response = co_await HttpClient::send(std::move(request), token);
    if (!response.headReceived()) {
        if (response.networkError != QNetworkReply::NoError || response.timedOut) {
            co_return SubmitError{SubmitError::Kind::transport, 0, {}, response.networkError, response.errorString};
        }
        // -1 cannot be mistaken for a real HTTP status.
        co_return SubmitError::http(-1, QStringLiteral("no response"));
    }
    if (response.isSuccess())
        co_return std::nullopt;
    const QString text = bodyText(response.body);
    qCWarning(lcFeedback, "feedback non-2xx %d: %s", response.status, qUtf8Printable(text));
    co_return SubmitError::http(response.status, text);
}

} // namespace quillstead
