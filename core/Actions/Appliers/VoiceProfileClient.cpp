/*
 * Asks the backend to build voice profiles and to switch single overrides, and reads the answers
 * strictly. setOverride goes through postRawData, which sets up the route, sends the JSON and
 * throws CronJobsClientError on a status that is not a success. build hands VoiceBuildSummary's
 * decoder to the shared post template, so a malformed summary comes with a reason. A summary is
 * accepted whole or not at all.
 */
#include "core/Actions/Appliers/VoiceProfileClient.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendCall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <limits>

namespace quillstead {

namespace {

std::optional<VoiceBuildSummary::Bucket> readBucket(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue channel = object.value(QStringLiteral("channel"));
    const QJsonValue category = object.value(QStringLiteral("category"));
    const QJsonValue count = object.value(QStringLiteral("sampleCount"));
    // toObject() on a non-object gives an empty object, so the lookups above are harmless and all
    // the shape checks can sit in this one condition.
    if (!value.isObject() || !channel.isString() || !category.isString() || !count.isDouble())
        return std::nullopt;
    const std::optional<qint64> number = wholeNumber(count);
    // JSON numbers may exceed an int: 3000000000 is whole but above 2147483647, so the bucket is
    // refused instead of being narrowed to a wrong count. Zero and negative counts pass.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return VoiceBuildSummary::Bucket{channel.toString(), category.toString(), int(*number)};
}

QString firstCharacters(const QByteArray &body, qsizetype count)
{
    // Stateless makes a sequence cut off at the end of the body count as an error instead of being
    // held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so it must happen before hasError is
    // asked. The whole body is decoded before cutting, because a cut in the bytes could split a
    // character; count is in UTF-16 units.
    const QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text.left(count);
}

} // namespace

std::optional<VoiceBuildSummary> VoiceBuildSummary::decode(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue ok = document.object().value(QStringLiteral("ok"));
    const QJsonValue built = document.object().value(QStringLiteral("built"));
    // "ok" only has to be a boolean: false still gives a summary, with ok false. An empty "built"
    // is fine too and gives no buckets.
    if (!document.isObject() || !ok.isBool() || !built.isArray())
        return std::nullopt;
    VoiceBuildSummary summary;
    summary.ok = ok.toBool();
    for (const QJsonValue &value : built.toArray()) {
        std::optional<Bucket> bucket = readBucket(value);
        // One bad bucket rejects the whole summary, so a caller never sees a list with entries
        // silently dropped.
        if (!bucket)
            return std::nullopt;
        summary.built.append(std::move(*bucket));
    }
    return summary;
}

QCoro::Task<QByteArray> VoiceProfileClient::postRawData(QString path, QJsonObject body)
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = BackendToken::storedAccess;
    route.refresh = BackendRefresh::none;
    route.emptyTokenIsSignedOut = true;
    route.jsonContentTypeAlways = true;
    // The token comes from the client's own m_lifetime, which ties the request to this object.
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<CronJobsClientError>;
    BackendRequest request{.method = "POST",
                           .path = BackendPath(path).text(),
                           .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};
    const HttpResponse response = co_await BackendCall::send(std::move(route), std::move(request));
    // The error keeps at most 200 characters of the body, and none when the body is not valid
    // UTF-8.
    if (!response.isSuccess())
        throw CronJobsClientError::http(response.status, firstCharacters(response.body, 200));
    co_return response.body;
}

// Adds a reason to the plain decode. reason may be null, and it is left untouched on success.
std::optional<VoiceBuildSummary> VoiceBuildSummary::decode(const QByteArray &json, QString *reason)
{
    std::optional<VoiceBuildSummary> summary = decode(json);
    if (!summary && reason)
        *reason = QStringLiteral("the answer is not a build summary (ok, built[channel, category, sampleCount])");
    return summary;
}

QCoro::Task<VoiceBuildSummary> VoiceProfileClient::build()
{
    // decode is overloaded, so its bare name would be ambiguous as a template argument; the typed
    // pointer selects the version that takes a reason.
    std::optional<VoiceBuildSummary> (*decode)(const QByteArray &, QString *) = &VoiceBuildSummary::decode;
    return post<VoiceBuildSummary>(QStringLiteral("/v1/voice/build"), QJsonObject(), decode);
}

QCoro::Task<QJsonObject> VoiceProfileClient::setOverride(QString channel, QString category, QString nudge, bool on)
{
    // Each call carries exactly one override: nudge "shorter" with on true sends
    // "overrides":{"shorter":true}.
    QJsonObject body{{QStringLiteral("action"), QStringLiteral("set_overrides")},
                     {QStringLiteral("channel"), channel},
                     {QStringLiteral("category"), category},
                     {QStringLiteral("overrides"), QJsonObject{{nudge, on}}}};
    const QByteArray answer = co_await postRawData(QStringLiteral("/v1/voice/profile"), std::move(body));
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // A JSON array or unparsable text is refused here. An object is returned as received, and its
    // fields are left for the caller to judge.
    if (!document.isObject())
        throw CronJobsClientError::decode(QStringLiteral("the answer is not a JSON object"));
    co_return document.object();
}

} // namespace quillstead
