/*
 * Sends vault requests to the chat backend and turns the answers into lists of logins and audit
 * entries. Each public operation builds a path and, where needed, a JSON body, then goes through
 * request(), which sends it over route(), shows the answer to the policy observer and throws for a
 * status outside 200 to 299. list() and audit() pass the body on to sitesFrom() and auditFrom(),
 * which share readAnswer() for the outer checks. Failures of the shared backend layer are
 * translated into ClientError, whose kind selects the sentence for the user. The wording and
 * symbols of audit entries are chosen at the end, without any request.
 */
#include "core/Actions/Integrations/VaultClient.h"

#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead {

namespace {

using VaultKind = VaultClient::ClientError::Kind;
// Several shared failure kinds fold into fewer vault kinds: an invalid path and a missing
// configuration both become notConfigured and so give the user the same sentence.
constexpr FailureKindPair<VaultKind> kindPairs[] = {
    {FailureKind::http, VaultKind::badResponse},          {FailureKind::notConfigured, VaultKind::notConfigured},
    {FailureKind::invalidPath, VaultKind::notConfigured}, {FailureKind::notSignedIn, VaultKind::notSignedIn},
    {FailureKind::transport, VaultKind::network},
};

QByteArray describeVaultError(VaultKind kind, int status)
{
    // Indexed by the number of the kind, so the order must match the declaration of Kind. A kind
    // added there needs its name at the same position here, or the lookup reads the wrong name or
    // runs past the end.
    static const char *names[] = {"badResponse", "notConfigured", "notSignedIn", "network"};
    QByteArray text = QByteArray("VaultClient.") + names[static_cast<int>(kind)];
    // Only this kind carries a status in its text: "VaultClient.badResponse(503)", but plain
    // "VaultClient.network".
    if (kind == VaultKind::badResponse)
        text += "(" + QByteArray::number(status) + ")";
    return text;
}

} // namespace

// The description is made from the parameter because the base class is constructed before m_kind
// is set.
VaultClient::ClientError::ClientError(Kind kind, FailureKind family, int status,
                                      QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describeVaultError(kind, status), status, networkError)
    , m_kind(kind)
{
}

// The kind is translated for the user's text, while the original failure.kind is handed to the
// base class. An invalid path thus shows as notConfigured but keeps its own family.
VaultClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientError(clientKindOf(kindPairs, failure.kind, VaultKind::network), failure.kind, httpStatusOf(failure),
                  failure.networkError)
{
}

// An answer did arrive in this case, so the network error is NoError and the status tells what
// went wrong.
VaultClient::ClientError VaultClient::ClientError::badResponse(int status)
{
    return ClientError(Kind::badResponse, FailureKind::http, status, QNetworkReply::NoError);
}

std::optional<QString> VaultClient::ClientError::errorDescription() const
{
    // There is no default branch, so a compiler can warn when a new kind has no sentence. The
    // return after the switch serves only a value outside the enum.
    switch (m_kind) {
    case Kind::badResponse:
        // The status stays in what() and the client's log line.
        return FailureSentence::of(*this, QStringLiteral("the vault"));
    case Kind::notConfigured:
        return QStringLiteral("Ondi isn't deployed yet.");
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to Ondi first.");
    case Kind::network:
        return QStringLiteral("Network error. Try again.");
    }
    return std::nullopt;
}

VaultClient::VaultClient(std::optional<QString> baseURL)
    : m_baseURL(std::move(baseURL))
{
}

VaultClient &VaultClient::shared()
{
    return SharedInstance<VaultClient>::get();
}

BackendRoute VaultClient::route() const
{
    BackendRoute route;
    route.baseKey = AppConfig::ChatApiBaseUrl;
    route.baseURL = m_baseURL;
    route.token = BackendToken::storedIdentity; // after a refresh whose failure is ignored
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    // Ties each request to m_lifetime, a member of this client.
    route.cancellation = m_lifetime.token();
    // Has failures of the backend call raised as ClientError, the same type request() throws for a
    // bad status.
    route.raise = &raiseAs<ClientError>;
    return route;
}

// The parameters are taken by value because the coroutine still uses them after co_await, when a
// caller's temporaries may be gone.
QCoro::Task<QByteArray> VaultClient::request(QString path, QByteArray method, std::optional<QJsonObject> body,
                                             PolicyContext context)
{
    BackendRequest request{.method = method, .path = BackendPath(path)};
    if (body)
        request.jsonBody = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
    // Stays ahead of the status check: below the throw, the observer would miss refused answers
    // such as a 403.
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (response.status < 200 || response.status > 299) {
        qCCritical(Log::vaultClient, "VaultClient.request %s %s failed status=%d", method.constData(),
                   qUtf8Printable(path), response.status);
        throw ClientError::badResponse(response.status);
    }
    co_return response.body;
}

namespace {

struct SitesAnswer
{
    QList<VaultSite> sites;
};

struct AuditAnswer
{
    QList<VaultAuditEntry> entries;
};

// Either ISO 8601 form; none for any other text.
std::optional<QDateTime> timeOf(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return ChatDateCoding::date(QStringView(*text));
}

// The answer's array under `key` (required), each element read by `fill`; throws DecodingError.
template <typename Answer, typename Fill>
Answer readAnswer(const QByteArray &body, QStringView key, Fill fill)
{
    JsonTree tree;
    QString error;
    if (!tree.read(body, &error))
        throw DecodingError(DecodingError::Kind::InvalidJson, QString(), QStringLiteral("not JSON: %1").arg(error));
    if (!tree.root().isObject())
        throw DecodingError(DecodingError::Kind::TypeMismatch, QString(), QStringLiteral("not a JSON object"));
    const JsonReader in(tree.root(), DateForm::Iso8601);
    // Called for its exception, and the result is dropped. Without it a missing array could reach
    // the callers' value_or() and pass for an empty list.
    in.required<QJsonArray>(key); // present and an array, or the reason it is not
    Answer answer;
    fill(in, answer);
    return answer;
}

} // namespace

VaultAuditEntry VaultAuditEntry::make(QString site, QString action, QString source, QString outcome,
                                      std::optional<QDateTime> at, const QString &rawAt)
{
    // Built before the strings are moved into the entry, since a moved-from string no longer has a
    // dependable value. The raw time text is used, so an entry whose time does not parse still
    // carries it in its id. Two uses with the same time text, site and action share one id.
    const QString id = rawAt + QLatin1Char('#') + site + QLatin1Char('#') + action;
    return VaultAuditEntry{std::move(site),    std::move(action), std::move(source),
                           std::move(outcome), std::move(at),     id};
}

QList<VaultSite> VaultClient::sitesFrom(const QByteArray &body)
{
    return readAnswer<SitesAnswer>(
               body, u"sites",
               [](const JsonReader &in, SitesAnswer &a) {
                   a.sites
                       = JsonObjectDecoding::objects<VaultSite>(in, u"sites", [](const JsonReader &e, VaultSite &site) {
                             site.site = e.required<QString>(u"site");
                             site.username = e.required<QString>(u"username");
                             // A missing or unreadable time leaves updatedAt empty and does not
                             // fail the list, unlike a missing site or username.
                             site.updatedAt = timeOf(e.optional<QString>(u"updated_at"));
                         }).value_or(QList<VaultSite>());
               })
        .sites;
}

QList<VaultAuditEntry> VaultClient::auditFrom(const QByteArray &body)
{
    return readAnswer<AuditAnswer>(body, u"entries",
                                   [](const JsonReader &in, AuditAnswer &a) {
                                       a.entries
                                           = JsonObjectDecoding::objects<VaultAuditEntry>(
                                                 in, u"entries",
                                                 [](const JsonReader &e, VaultAuditEntry &entry) {
                                                     // The time must be present as text but need not
                                                     // parse: the entry then has no date, and the raw
                                                     // text still goes into its id.
                                                     const QString at = e.required<QString>(u"at");
                                                     entry = VaultAuditEntry::make(
                                                         e.required<QString>(u"site"), e.required<QString>(u"action"),
                                                         e.required<QString>(u"source"),
                                                         e.required<QString>(u"outcome"), timeOf(at), at);
                                                 })
                                                 .value_or(QList<VaultAuditEntry>());
                                   })
        .entries;
}

QCoro::Task<QList<VaultSite>> VaultClient::list()
{
    const QByteArray method("GET");
    const QByteArray body = co_await request(QStringLiteral("/chat/vault"), method, std::nullopt);
    co_return sitesFrom(body);
}

QCoro::Task<void> VaultClient::put(QString site, QString username, QString password, std::optional<QString> totpSecret,
                                   PolicyContext context)
{
    QJsonObject body{
        {QStringLiteral("site"), site}, {QStringLiteral("username"), username}, {QStringLiteral("password"), password}};
    // No secret and an empty secret are treated alike: the key is left out and not sent as "".
    if (totpSecret && !totpSecret->isEmpty())
        body.insert(QStringLiteral("totp_secret"), *totpSecret);
    const QByteArray method("POST");
    // The answer's body is ignored, so the status alone decides whether the login counts as saved.
    co_await request(QStringLiteral("/chat/vault"), method, body, std::move(context));
}

QCoro::Task<void> VaultClient::remove(QString site)
{
    // The site travels in the body and not in the path, so it needs no path encoding and does not
    // show up in the path that request() logs on failure.
    const QJsonObject body{{QStringLiteral("site"), site}};
    const QByteArray method("POST");
    co_await request(QStringLiteral("/chat/vault/delete"), method, body);
}

QCoro::Task<QList<VaultAuditEntry>> VaultClient::audit()
{
    const QByteArray method("GET");
    const QByteArray body = co_await request(QStringLiteral("/chat/vault/audit"), method, std::nullopt);
    co_return auditFrom(body);
}

QString VaultAuditCopy::line(const QString &action, const QString &source, const QString &site)
{
    const QString actor = source == QLatin1String("agent") ? QStringLiteral("Ondi") : QStringLiteral("You");
    if (action == QLatin1String("fill"))
        return actor + QStringLiteral(" signed in to ") + site;
    if (action == QLatin1String("save"))
        return actor + QStringLiteral(" updated the login for ") + site;
    if (action == QLatin1String("add"))
        return actor + QStringLiteral(" added ") + site;
    if (action == QLatin1String("delete"))
        return actor + QStringLiteral(" removed ") + site;
    return actor + QStringLiteral(" \u00b7 ") + action + QStringLiteral(" \u00b7 ") + site;
}

// Knows the same four words as line(). A new action needs a case in both, or it appears as the
// bare word with a plain circle.
QString VaultAuditCopy::symbol(const QString &action)
{
    if (action == QLatin1String("fill"))
        return QStringLiteral("rectangle.and.pencil.and.ellipsis");
    if (action == QLatin1String("save"))
        return QStringLiteral("arrow.triangle.2.circlepath");
    if (action == QLatin1String("add"))
        return QStringLiteral("plus.circle");
    if (action == QLatin1String("delete"))
        return QStringLiteral("trash");
    return QStringLiteral("circle");
}

} // namespace quillstead
