/*
 * Checks a feedback draft and posts it to the backend as a single JSON request. Failures reach the
 * caller by two routes: BackendCall gets a hook that raises its own failures as SubmitError, while
 * an unsuccessful answer comes back as a response and submit throws for it. Both end in the same
 * SubmitError constructor, which narrows the shared failure kind to the client's four and fills
 * only the fields that belong to the result.
 */
#include "app/Services/Diagnostics/FeedbackClient.h"

#include "app/Services/Diagnostics/PerfTrace.h"
#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

namespace quillstead {

namespace {
// Counted in bytes, not characters. It bounds the text carried in SubmitError::body as well as the
// log line.
constexpr qsizetype kLoggedBodyBytes = 512;

// Invalid UTF-8 (a character cut at the limit included) gives an empty text.
QString bodyText(const QByteArray &bytes)
{
    return decodeUtf8Strict(bytes.left(kLoggedBodyBytes)).value_or(QString());
}
} // namespace

bool FeedbackDraftRules::canSubmit(const QString &summary, const QString &message)
{
    const QString title = summary.trimmed();
    const QString body = message.trimmed();
    // Surrounding whitespace does not count: 200 letters with a trailing space pass, 201 letters
    // fail. submit does not run this check and sends its texts as given, so it belongs before that
    // call.
    return !title.isEmpty() && !body.isEmpty() && Graphemes::count(title) <= maxSummary
        && Graphemes::count(body) <= maxMessage;
}

namespace {

using SubmitKind = FeedbackClient::SubmitError::Kind;
// decode is paired with http because an answer did arrive. A kind without a pair here takes the
// fallback that submitKind passes.
constexpr FailureKindPair<SubmitKind> kindPairs[] = {
    {FailureKind::notConfigured, SubmitKind::notConfigured},
    {FailureKind::invalidPath, SubmitKind::notConfigured},
    {FailureKind::notSignedIn, SubmitKind::notSignedIn},
    {FailureKind::http, SubmitKind::http},
    {FailureKind::decode, SubmitKind::http},
};

SubmitKind submitKind(const BackendFailure &failure)
{
    // A request that ended without an answer and without a transport error has no more to say.
    const SubmitKind unanswered
        = failure.networkError == QNetworkReply::NoError ? SubmitKind::http : SubmitKind::transport;
    // For an unlisted kind, ConnectionRefusedError gives transport, while NoError gives http,
    // which the constructor then marks with status -1.
    return clientKindOf(kindPairs, failure.kind, unanswered);
}

BackendFailure httpFailure(int status, const QString &body)
{
    BackendFailure failure;
    failure.kind = FailureKind::http;
    failure.status = status;
    failure.message = body;
    return failure;
}

} // namespace

FeedbackClient::SubmitError::SubmitError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describe("FeedbackClient", failureKindName(failure.kind), failure.status, failure.message),
                    failure.status, failure.networkError)
    , kind(submitKind(failure))
{
    if (kind == Kind::transport) {
        networkError = failure.networkError;
        message = failure.message;
    } else if (kind == Kind::http) {
        // Kind::http also covers requests that got no answer, so the original failure kind decides
        // whether there is a status to show.
        const bool answered = failure.kind == FailureKind::http || failure.kind == FailureKind::decode;
        status = answered ? failure.status : -1;
        body = answered ? failure.message : QStringLiteral("no response");
    }
}

FeedbackClient::SubmitError FeedbackClient::SubmitError::http(int status, QString body)
{
    return SubmitError(httpFailure(status, body));
}

FeedbackClient::FeedbackClient(QObject *parent)
    : QObject(parent)
{
}

FeedbackClient::~FeedbackClient()
{
    m_lifetime.cancel();
}

FeedbackClient &FeedbackClient::shared()
{
    return SharedInstance<FeedbackClient>::get();
}

std::optional<QUrl> FeedbackClient::endpoint()
{
    const auto base = AppConfig::shared().raw(AppConfig::ContactsApiBaseUrl);
    // submit spells out the same path for its request; the two must change together.
    return base ? BackendCall::endpoint(*base, QStringLiteral("/v1/feedback")) : std::nullopt;
}

// The texts are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<void> FeedbackClient::submit(FeedbackKind kind, QString title, QString message)
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::ifNeeded;
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<SubmitError>;

    QJsonObject body{{QStringLiteral("kind"), rawValue(kind)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("app_version"), AppVersion::current()},
                     {QStringLiteral("os_version"), SupportLinks::currentOSVersion()}};
    // Without a provider, or with no or an empty address, the from_email key is left out and the
    // feedback is still sent.
    if (AuthTokenProviding *signIn = AuthTokenProviding::registered()) {
        const auto email
            = PerfTrace::measure("AuthService.currentEmail", 1, [signIn] { return signIn->emailCached(); });
        if (email && !email->isEmpty())
            body.insert(QStringLiteral("from_email"), *email);
    }

    BackendRequest request{.method = "POST",
                           .path = QStringLiteral("/v1/feedback"),
                           .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};
    // Nothing after this wait reads a member, so the rest does not depend on the client still
    // existing.
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    if (response.isSuccess())
        co_return;
    const QString text = bodyText(response.body);
    qCWarning(Log::feedback, "feedback non-2xx %d: %s", response.status, qUtf8Printable(text));
    throw SubmitError::http(response.status, text);
}

} // namespace quillstead
