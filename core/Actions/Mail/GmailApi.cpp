/*
 * Calls Gmail for three things: the user's signature, sending a finished message, and whether a
 * thread is in the mailbox. Each request goes through ProviderCall::send with the caller's token
 * and a cancellation token from m_lifetime. The two static parsers work on plain bytes and need no
 * network. Failures differ by call: the signature and thread lookups turn an unsuccessful response
 * into nullopt, while sendRaw throws when a successful one names no message.
 */
#include "core/Actions/Mail/GmailApi.h"

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/ProviderCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace quillstead {

namespace {

// A field that is present must have its type, as a strict decoder would have it.
template <typename Check>
bool optionalField(const QJsonObject &object, const char *key, Check isType)
{
    // An explicit null counts as absent, so only a value of another type fails.
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() || isType(value);
}

} // namespace

GmailApi::GmailApi(QString googleApis)
    : m_googleApis(std::move(googleApis))
{
    // The paths are appended directly to this base, so every trailing slash goes, not just one.
    while (m_googleApis.endsWith(u'/'))
        m_googleApis.chop(1);
}

std::optional<QString> GmailApi::signatureFromSendAs(const QByteArray &body)
{
    const std::optional<QJsonObject> answer = JsonObjectDecoding::object(body);
    if (!answer || !optionalField(*answer, "sendAs", std::mem_fn(&QJsonValue::isArray)))
        return std::nullopt;
    struct Entry
    {
        QString signature;
        bool isPrimary;
        bool isDefault;
    };
    QList<Entry> kept;
    for (const QJsonValue &value : answer->value(QLatin1String("sendAs")).toArray()) {
        // One malformed entry rejects the whole answer, even if a usable signature came before it.
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        const auto isString = std::mem_fn(&QJsonValue::isString);
        const auto isBool = std::mem_fn(&QJsonValue::isBool);
        if (!optionalField(entry, "sendAsEmail", isString) || !optionalField(entry, "signature", isString)
            || !optionalField(entry, "isDefault", isBool) || !optionalField(entry, "isPrimary", isBool))
            return std::nullopt;
        // Entries with a blank signature are dropped here, before the choice below, so a primary
        // address without one does not hide another's.
        const QString signature = entry.value(QLatin1String("signature")).toString().trimmed();
        if (!signature.isEmpty())
            kept.append({signature, entry.value(QLatin1String("isPrimary")).toBool(),
                         entry.value(QLatin1String("isDefault")).toBool()});
    }
    if (kept.isEmpty())
        return std::nullopt;
    // Primary goes before default, and default before list order: with a blank primary, a plain
    // "A" and a default "B", the result is "B".
    for (const Entry &entry : kept)
        if (entry.isPrimary)
            return entry.signature;
    for (const Entry &entry : kept)
        if (entry.isDefault)
            return entry.signature;
    return kept.first().signature;
}

std::optional<QString> GmailApi::sentMessageId(const QByteArray &body)
{
    const std::optional<QJsonObject> answer = JsonObjectDecoding::object(body);
    if (!answer)
        return std::nullopt;
    const QJsonValue id = answer->value(QLatin1String("id"));
    return id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
}

QCoro::Task<std::optional<QString>> GmailApi::fetchSignature(QString token)
{
    HttpRequest request;
    request.url = QUrl(m_googleApis + sendAsPath);
    const HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
    if (!response.isSuccess())
        co_return std::nullopt;
    co_return signatureFromSendAs(response.body);
}

QCoro::Task<std::optional<QString>> GmailApi::sendRaw(QByteArray raw, QString token, std::optional<QString> threadId)
{
    // Gmail expects base64url text in "raw", which is ASCII and so passes through Latin-1
    // unchanged. The caller must have encoded the message already.
    QJsonObject body{{QStringLiteral("raw"), QString::fromLatin1(raw)}};
    // An empty thread id is left out just like a missing one, not sent as a blank value.
    if (threadId && !threadId->isEmpty())
        body.insert(QStringLiteral("threadId"), *threadId);
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(m_googleApis + sendPath);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
    ProposalAppliers::requireSuccess(response);
    // Only the sent message itself says the mail went: anything else in its place is not Gmail's.
    const std::optional<QString> id = sentMessageId(response.body);
    // A successful status is not enough. After this check the returned optional always holds a
    // non-empty id.
    if (!id || id->isEmpty())
        throw ProviderCallError::foreign(response.status);
    co_return id;
}

QCoro::Task<std::optional<bool>> GmailApi::mailboxOwnsThread(QString threadId, QString token)
{
    const std::optional<QString> segment = BackendPath::encodeSegment(threadId);
    if (!segment)
        co_return std::nullopt;
    // StrictMode refuses a malformed address, where QUrl's default mode would try to repair it.
    const QUrl url(m_googleApis + threadsPath + *segment + QStringLiteral("?format=minimal"), QUrl::StrictMode);
    if (!url.isValid())
        co_return std::nullopt;
    HttpRequest request;
    request.url = url;
    const HttpResponse response = co_await ProviderCall::send(std::move(request), std::move(token), m_lifetime.token());
    if (response.isSuccess())
        co_return true;
    // Only a 404 counts as "not in this mailbox". Other failures, such as 401 or 500, leave the
    // question open, so callers must keep nullopt apart from false.
    if (response.status == 404)
        co_return false;
    co_return std::nullopt;
}

} // namespace quillstead
