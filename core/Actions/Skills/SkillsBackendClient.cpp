/*
 * Carries the skills calls to the chat backend and turns the answers into Skill values or errors.
 * A call builds its path and body and awaits send(), which passes them to BackendCall with the
 * settings of route() and lets checkOk judge the status before any decoding. Errors arise in three
 * places: raiseSkillsFailure for what the shared call reports, checkOk for the status, and
 * decodeAnswer for a body that does not read. The calls share a base URL that is fixed when the
 * client is made.
 */
#include "core/Actions/Skills/SkillsBackendClient.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/JsonObjectDecoding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <exception>
#include <utility>

namespace quillstead {

namespace {

using Error = SkillsClient::ClientError;

// Failures of the shared backend call: what the backend or the configuration refused becomes the
// client's error; a request that got no answer keeps the transport's own error.
[[noreturn]] void raiseSkillsFailure(const BackendFailure &failure)
{
    // There is no default label, so a kind that is not listed here also leaves the switch and
    // becomes a BackendError below.
    switch (failure.kind) {
    case FailureKind::notConfigured:
        throw Error::notConfigured();
    case FailureKind::notSignedIn:
        throw Error::notSignedIn();
    case FailureKind::decode:
    case FailureKind::foreignAnswer:
        throw Error::decoding(failure.message);
    case FailureKind::http:
        throw Error::badResponse(failure.status, QString::fromUtf8(failure.body));
    case FailureKind::invalidPath:
    case FailureKind::transport:
    case FailureKind::cancelled:
    case FailureKind::answerLost:
        break;
    }
    throw BackendError(failure);
}

// Appending the paths as components: a base ending in "/" gets no second one.
std::optional<QString> joinableBase(std::optional<QString> base)
{
    if (base) {
        *base = base->trimmed();
        // Trimming has to come first: in "base/api// " the trailing space would hide the slashes.
        // The loop then removes both and leaves "base/api". A base of nothing but slashes ends as
        // an empty string, which is still present, not absent.
        while (base->endsWith(QLatin1Char('/')))
            base->chop(1);
    }
    return base;
}

// The answer's root object, or decoding.
QJsonObject rootObject(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Error::decoding(QStringLiteral("The data isn't valid JSON: %1").arg(parseError.errorString()));
    // Valid JSON is not enough: a root of [] parses but is refused here, since the readers look up
    // keys.
    if (!document.isObject())
        throw Error::decoding(QStringLiteral("Expected to decode a dictionary but found another value."));
    return document.object();
}

// Runs `read` over the answer's object; a DecodingError becomes the client's decoding error.
template <typename T, typename Read>
T decodeAnswer(const QByteArray &body, Read read)
{
    // Outside the try because rootObject already throws the client's error. The handler below
    // translates just what `read` raises as a DecodingError.
    const QJsonObject object = rootObject(body);
    try {
        return read(JsonReader(object, DateForm::Iso8601));
    } catch (const DecodingError &failure) {
        throw Error::decoding(failure.message());
    }
}

const BackendPath skillsPath("/chat/skills");

// The id is added with segment() so that it stays one path component. Joined as raw text, an id
// containing "/" or "?" would change which resource is addressed.
BackendPath skillPath(const QString &id)
{
    return BackendPath("/chat/skills/").segment(id);
}

} // namespace

// The fallback depends on presence, not content: a base given as "" is kept and the configuration
// is not consulted.
SkillsBackendClient::SkillsBackendClient(std::optional<QString> baseURL)
    : m_baseURL(joinableBase(baseURL ? std::move(baseURL) : AppConfig::shared().raw(AppConfig::ChatApiBaseUrl)))
{
}

SkillsBackendClient &SkillsBackendClient::shared()
{
    return SharedInstance<SkillsBackendClient>::get();
}

bool SkillsBackendClient::isConfigured() const
{
    // The empty path asks whether an endpoint can be formed from the base alone; no request is
    // made.
    return m_baseURL && BackendCall::endpoint(*m_baseURL, QString()).has_value();
}

BackendRoute SkillsBackendClient::route() const
{
    BackendRoute route;
    // Fixed when the client is made: an absent base stays absent, never read again.
    route.baseURL = m_baseURL.value_or(QString());
    route.token = BackendToken::storedIdentity;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.timeout = std::chrono::seconds(60);
    // This token belongs to the client and goes with each of its calls. The token a caller passes
    // to send() travels separately, on the request.
    route.cancellation = m_lifetime.token();
    route.raise = &raiseSkillsFailure;
    return route;
}

void SkillsBackendClient::checkOk(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299)
        return;
    // Tested before the general case, which would otherwise report 409 as badResponse. The body of
    // a 409 is dropped.
    if (status == 409)
        throw Error::limitReached();
    // QString::fromUtf8 would quietly replace bad bytes, so a decoder that can report errors is
    // used. Stateless makes a character cut off at the end of the body count as an error instead
    // of being held for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result, and storing it in a QString is what runs the conversion.
    // hasError() has nothing to report before that, so `auto` here would break the check.
    QString text = utf8.decode(body);
    if (utf8.hasError())
        throw Error::badResponse(status, std::nullopt);
    throw Error::badResponse(status, std::move(text));
}

QCoro::Task<QByteArray> SkillsBackendClient::send(BackendPath path, QByteArray method, std::optional<QJsonObject> body,
                                                  CancellationToken cancellation)
{
    BackendRequest request{.method = method, .path = std::move(path)};
    request.cancellation = std::move(cancellation);
    // An absent body and an empty object differ: std::nullopt leaves jsonBody unset, while
    // QJsonObject() is sent as "{}", as touch() does.
    if (body)
        request.jsonBody = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
    // Throws for anything outside 2xx, so the decoders that callers run next see the bodies of
    // successful answers only.
    checkOk(response.status, response.body);
    co_return response.body;
}

QCoro::Task<QByteArray> SkillsBackendClient::get(BackendPath path)
{
    QByteArray body = co_await send(std::move(path), QByteArrayLiteral("GET"), std::nullopt);
    co_return body;
}

QJsonObject SkillsBackendClient::wirePayload(const Skill &skill, bool includeId, bool includeTimestamps)
{
    QJsonObject payload{
        {QStringLiteral("name"), skill.name},
        {QStringLiteral("description"), skill.description},
        {QStringLiteral("instructions"), skill.instructions},
        {QStringLiteral("triggers"), QJsonArray::fromStringList(skill.triggers)},
    };
    if (includeId)
        payload.insert(QStringLiteral("id"), skill.id);
    if (includeTimestamps) {
        // The same formatter that decodeList parses with. A form without a fraction would make
        // decodeList skip the skill when it came back in a list.
        payload.insert(QStringLiteral("created_at"), ChatDateCoding::withFractional().string(skill.createdAt));
        payload.insert(QStringLiteral("updated_at"), ChatDateCoding::withFractional().string(skill.updatedAt));
    }
    if (skill.createdFromSessionId)
        payload.insert(QStringLiteral("created_from_session_id"), *skill.createdFromSessionId);
    return payload;
}

QList<Skill> SkillsBackendClient::decodeList(const QByteArray &body)
{
    // Holds the times as text next to the half-filled skill. Parsing them after the JSON has been
    // read lets one bad time drop one record, whereas a throw inside the reader would fail the
    // whole list.
    struct Record
    {
        Skill skill;
        QString createdAt;
        QString updatedAt;
        std::optional<QString> lastUsedAt;
    };
    const QList<Record> records = decodeAnswer<QList<Record>>(body, [](const JsonReader &in) {
        // Called for its throw alone; the result is unused. Without it, a missing "skills" could
        // pass through the value_or below as an empty list.
        in.required<QJsonArray>(u"skills"); // present and an array, or why not
        return JsonObjectDecoding::objects<Record>(
                   in, u"skills",
                   [](const JsonReader &e, Record &r) {
                       r.skill.id = e.required<QString>(u"id");
                       r.skill.name = e.required<QString>(u"name");
                       r.skill.description = e.required<QString>(u"description");
                       r.skill.instructions = e.required<QString>(u"instructions");
                       // Triggers and use count may be missing without failing the record; they
                       // become an empty list and 0.
                       r.skill.triggers = e.optional<QStringList>(u"triggers").value_or(QStringList());
                       r.skill.useCount = e.optional<qint64>(u"use_count").value_or(0);
                       r.lastUsedAt = e.optional<QString>(u"last_used_at");
                       r.createdAt = e.required<QString>(u"created_at");
                       r.updatedAt = e.required<QString>(u"updated_at");
                       r.skill.createdFromSessionId = e.optional<QString>(u"created_from_session_id");
                   })
            .value_or(QList<Record>());
    });
    const Iso8601Formatter &timestamps = ChatDateCoding::withFractional();
    QList<Skill> skills;
    skills.reserve(records.size());
    for (const Record &record : records) {
        const std::optional<QDateTime> created = timestamps.date(QStringView(record.createdAt));
        const std::optional<QDateTime> updated = timestamps.date(QStringView(record.updatedAt));
        // Both times must parse. Of three records with a bad time in the second, the first and
        // third are returned in that order.
        if (!created || !updated) {
            qCInfo(Log::skillsClient, "skipping skill id=%s: bad timestamps", qUtf8Printable(record.skill.id));
            continue;
        }
        Skill skill = record.skill;
        skill.createdAt = *created;
        skill.updatedAt = *updated;
        // An unreadable last use is milder than a bad created or updated time: the skill stays and
        // just has no last use.
        if (record.lastUsedAt)
            skill.lastUsedAt = timestamps.date(QStringView(*record.lastUsedAt));
        skills.append(std::move(skill));
    }
    return skills;
}

SkillsClient::DistillSuggestion SkillsBackendClient::decodeDistill(const QByteArray &body)
{
    return decodeAnswer<DistillSuggestion>(body, [](const JsonReader &in) {
        // Filled by position from four required keys. The first three are all QString, so a
        // swapped pair would compile and mix up the suggestion.
        return DistillSuggestion{
            in.required<QString>(u"suggested_name"), in.required<QString>(u"suggested_description"),
            in.required<QString>(u"suggested_instructions"), in.required<QStringList>(u"suggested_triggers")};
    });
}

QCoro::Task<QList<Skill>> SkillsBackendClient::list()
{
    const QByteArray body = co_await get(skillsPath);
    co_return decodeList(body);
}

QCoro::Task<void> SkillsBackendClient::create(Skill skill)
{
    co_await send(skillsPath, QByteArrayLiteral("POST"), wirePayload(skill, true, true));
}

QCoro::Task<void> SkillsBackendClient::update(QString id, QJsonObject fields)
{
    co_await send(skillPath(id), QByteArrayLiteral("PATCH"), std::move(fields));
}

QCoro::Task<void> SkillsBackendClient::remove(QString id)
{
    co_await send(skillPath(id), QByteArrayLiteral("DELETE"), std::nullopt);
}

QCoro::Task<void> SkillsBackendClient::touch(QString id)
{
    // Declared outside the try so that both handlers can fill it for the single log line after
    // them. The id is not moved into the request because that line needs it too.
    QString failure;
    try {
        co_await send(skillPath(id).literal(QStringLiteral("/touch")), QByteArrayLiteral("POST"), QJsonObject());
        co_return;
    } catch (const Error &error) {
        // A ClientError is logged by its case text; other standard exceptions fall to the next
        // handler and are logged by what().
        failure = error.caseText();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    qCInfo(Log::skillsClient, "touch failed id=%s err=%s", qUtf8Printable(id), qUtf8Printable(failure));
}

QCoro::Task<SkillsClient::DistillSuggestion> SkillsBackendClient::distill(QString sessionId,
                                                                          std::optional<QString> anchorMessageId)
{
    QJsonObject body{{QStringLiteral("session_id"), sessionId}};
    // Depends on presence only: an anchor of "" is still sent, unlike the optional texts of the
    // catch-up bodies.
    if (anchorMessageId)
        body.insert(QStringLiteral("anchor_message_id"), *anchorMessageId);
    const QByteArray answer = co_await send(BackendPath("/chat/skills/distill"), QByteArrayLiteral("POST"), body);
    co_return decodeDistill(answer);
}

} // namespace quillstead
