#include "core/Services/Memory/MemoryValues.h"

#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/DateTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace quillstead {

namespace MemoryDigestPolicy {

const QString dismissedWeekKey = QStringLiteral("quillstead.memoryDigest.dismissedWeek");
const QString shownWeekKey = QStringLiteral("quillstead.memoryDigest.shownWeek");

} // namespace MemoryDigestPolicy
namespace LearnedMemoryCopy {

const QString deleteConfirmTitle = QStringLiteral("Delete this?");

} // namespace LearnedMemoryCopy

namespace {

[[noreturn]] void fail(DecodingError::Kind kind, const QString &path, const QString &what)
{
    throw DecodingError(kind, path, what);
}

QJsonObject rootOf(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        fail(DecodingError::Kind::InvalidJson, QString(), QStringLiteral("not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        fail(DecodingError::Kind::TypeMismatch, QString(), QStringLiteral("not a JSON object"));
    return document.object();
}

// A text that may be missing or null; another type fails.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(DecodingError::Kind::TypeMismatch, key, QStringLiteral("expected a string"));
    return value.toString();
}

QString requiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        fail(DecodingError::Kind::KeyNotFound, key, QStringLiteral("No value for key \"%1\"").arg(key));
    if (value.isNull())
        fail(DecodingError::Kind::ValueNotFound, key, QStringLiteral("null for key \"%1\"").arg(key));
    if (!value.isString())
        fail(DecodingError::Kind::TypeMismatch, key, QStringLiteral("expected a string"));
    return value.toString();
}

template <typename T, typename Read>
QList<T> strictList(const QJsonObject &object, const QString &key, Read read)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        fail(DecodingError::Kind::TypeMismatch, key, QStringLiteral("expected an array"));
    QList<T> list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            fail(DecodingError::Kind::TypeMismatch, key, QStringLiteral("expected an object"));
        list.append(read(element.toObject()));
    }
    return list;
}

// Empty when missing or malformed: a list that does not read whole is dropped.
template <typename T, typename Read>
QList<T> tolerantList(const QJsonObject &object, const QString &key, Read read)
{
    try {
        return strictList<T>(object, key, read);
    } catch (const DecodingError &) {
        return {};
    }
}

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return optionalText(object, key).value_or(fallback);
}

qint64 counter(const QJsonObject &object, const QString &key)
{
    const std::optional<qint64> value = wholeNumber(object.value(key));
    return value && *value >= 0 ? *value : 0;
}

GatherPerson personFrom(const QJsonObject &object)
{
    GatherPerson person;
    person.name = textOr(object, QStringLiteral("name"), QString());
    person.org = optionalText(object, QStringLiteral("org"));
    person.sideRaw = textOr(object, QStringLiteral("side"), QStringLiteral("personal"));
    return person;
}

GatherFact factFrom(const QJsonObject &object)
{
    GatherFact fact;
    fact.key = requiredText(object, QStringLiteral("key"));
    fact.groupRaw = textOr(object, QStringLiteral("group"), QStringLiteral("work"));
    fact.text = textOr(object, QStringLiteral("text"), QString());
    const QJsonValue confidence = object.value(u"confidence");
    if (confidence.isDouble())
        fact.confidence = confidence.toDouble();
    else if (!confidence.isUndefined() && !confidence.isNull())
        fail(DecodingError::Kind::TypeMismatch, QStringLiteral("confidence"), QStringLiteral("expected a number"));
    fact.source = textOr(object, QStringLiteral("source"), QString());
    fact.people = tolerantList<GatherPerson>(object, QStringLiteral("people"), &personFrom);
    fact.factId = optionalText(object, QStringLiteral("fact_id"));
    fact.stateRaw = textOr(object, QStringLiteral("state"), QStringLiteral("known"));
    return fact;
}

GatherSource sourceFrom(const QJsonObject &object)
{
    GatherSource source;
    source.source = textOr(object, QStringLiteral("source"), QString());
    source.label = textOr(object, QStringLiteral("label"), QString());
    source.statusRaw = textOr(object, QStringLiteral("status"), QStringLiteral("pending"));
    const QJsonValue counts = object.value(u"counts");
    if (counts.isObject()) {
        const QJsonObject map = counts.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const std::optional<qint64> count = wholeNumber(it.value());
            if (!count) {
                source.counts.clear();
                break;
            }
            source.counts.insert(it.key(), *count);
        }
    }
    return source;
}

std::optional<GatherRun> runOf(const QJsonObject &object)
{
    const QJsonValue run = object.value(u"run");
    if (run.isUndefined() || run.isNull())
        return std::nullopt;
    if (!run.isObject())
        fail(DecodingError::Kind::TypeMismatch, QStringLiteral("run"), QStringLiteral("expected an object"));
    return GatherRun::fromJson(run.toObject());
}

} // namespace

LearnedFact LearnedFact::fromJson(const QJsonObject &object)
{
    LearnedFact fact;
    fact.id = requiredText(object, QStringLiteral("id"));
    fact.cat = textOr(object, QStringLiteral("cat"), QStringLiteral("other"));
    fact.text = textOr(object, QStringLiteral("text"), QString());
    fact.src = optionalText(object, QStringLiteral("src"));
    fact.at = textOr(object, QStringLiteral("at"), QString());
    fact.upd = optionalText(object, QStringLiteral("upd"));
    const QJsonValue isNew = object.value(u"is_new");
    if (isNew.isBool())
        fact.isNew = isNew.toBool();
    else if (!isNew.isUndefined() && !isNew.isNull())
        fail(DecodingError::Kind::TypeMismatch, QStringLiteral("is_new"), QStringLiteral("expected a boolean"));
    return fact;
}

LearnedFact learnedFactFromEnvelope(const QByteArray &body)
{
    const QJsonValue fact = rootOf(body).value(u"fact");
    if (!fact.isObject())
        fail(DecodingError::Kind::KeyNotFound, QStringLiteral("fact"), QStringLiteral("No fact object"));
    return LearnedFact::fromJson(fact.toObject());
}

LearnedMemoryResponse LearnedMemoryResponse::decode(const QByteArray &body)
{
    const QJsonObject root = rootOf(body);
    LearnedMemoryResponse response;
    response.facts = strictList<LearnedFact>(root, QStringLiteral("facts"), &LearnedFact::fromJson);
    response.categories = strictList<MemoryCategoryInfo>(root, QStringLiteral("categories"), [](const QJsonObject &o) {
        return MemoryCategoryInfo{requiredText(o, QStringLiteral("cat")), requiredText(o, QStringLiteral("title"))};
    });
    response.learnedTerms = strictList<LearnedTerm>(root, QStringLiteral("learned_terms"), [](const QJsonObject &o) {
        return LearnedTerm{requiredText(o, QStringLiteral("term")),
                           textOr(o, QStringLiteral("kind"), QStringLiteral("term")),
                           optionalText(o, QStringLiteral("at"))};
    });
    response.seenAt = optionalText(root, QStringLiteral("seen_at"));
    return response;
}

qint64 LearnedMemoryResponse::newCount() const
{
    return std::count_if(facts.begin(), facts.end(), [](const LearnedFact &fact) { return fact.isNew; });
}

qint64 LearnedMemoryResponse::namesSpelled() const
{
    return std::count_if(learnedTerms.begin(), learnedTerms.end(),
                         [](const LearnedTerm &term) { return term.isName(); });
}

LearnedMemorySummary LearnedMemorySummary::decode(const QByteArray &body)
{
    const QJsonObject root = rootOf(body);
    LearnedMemorySummary summary;
    summary.peopleKnown = counter(root, QStringLiteral("people_known"));
    summary.routines = counter(root, QStringLiteral("routines"));
    summary.skills = counter(root, QStringLiteral("skills"));
    summary.learnedFacts = counter(root, QStringLiteral("learned_facts"));
    summary.learnedThisWeek = counter(root, QStringLiteral("learned_this_week"));
    summary.newSinceSeen = counter(root, QStringLiteral("new_since_seen"));
    summary.namesSpelled = counter(root, QStringLiteral("names_spelled"));
    summary.termsLearned = counter(root, QStringLiteral("terms_learned"));
    const QJsonValue style = root.value(u"knows_writing_style");
    summary.knowsWritingStyle = style.isBool() && style.toBool();
    return summary;
}

bool MemoryDigestPolicy::shouldFetch(const std::optional<QDateTime> &lastFetchAt, const QDateTime &now, bool force)
{
    if (force || !lastFetchAt)
        return true;
    if (now < *lastFetchAt)
        return true;
    return lastFetchAt->secsTo(now) >= 21600;
}

QString MemoryDigestPolicy::scopedKey(const QString &key, const std::optional<QString> &accountId)
{
    if (!accountId || accountId->isEmpty())
        return key;
    return key + u'.' + *accountId;
}

QString MemoryDigestPolicy::isoWeekKey(const QDateTime &instant, const QTimeZone &zone)
{
    const QDate date = instant.toTimeZone(zone).date();
    int year = 0;
    const int week = date.isValid() ? date.weekNumber(&year) : 0;
    return QStringLiteral("%1-W%2").arg(year, 4, 10, QLatin1Char('0')).arg(week, 2, 10, QLatin1Char('0'));
}

QString LearnedMemoryCopy::digest(qint64 newCount, qint64 namesSpelled)
{
    const QLocale locale;
    QString line = QStringLiteral("Ondi learned %1 %2 about how you work this week")
                       .arg(DateTexts::count(newCount, locale))
                       .arg(newCount == 1 ? QStringLiteral("new thing") : QStringLiteral("new things"));
    if (namesSpelled >= 1)
        line += QStringLiteral(" · knows how to spell %1 %2")
                    .arg(DateTexts::count(namesSpelled, locale))
                    .arg(namesSpelled == 1 ? QStringLiteral("name") : QStringLiteral("names"));
    return line;
}

std::optional<QString> LearnedMemoryCopy::newThisWeek(qint64 count)
{
    if (count < 1)
        return std::nullopt;
    return QStringLiteral("%1 new this week").arg(DateTexts::count(count, QLocale()));
}

std::optional<QString> LearnedMemoryCopy::namesSpelled(qint64 count)
{
    if (count < 1)
        return std::nullopt;
    return QStringLiteral("Ondi knows how to spell %1 %2")
        .arg(DateTexts::count(count, QLocale()))
        .arg(count == 1 ? QStringLiteral("name") : QStringLiteral("names"));
}

QString gatherTriggerText(GatherTrigger trigger)
{
    switch (trigger) {
    case GatherTrigger::signup:
        return QStringLiteral("signup");
    case GatherTrigger::integration_connect:
        return QStringLiteral("integration_connect");
    case GatherTrigger::manual:
        return QStringLiteral("manual");
    }
    return QStringLiteral("manual");
}

GatherRun GatherRun::fromJson(const QJsonObject &object)
{
    GatherRun run;
    run.runId = requiredText(object, QStringLiteral("run_id"));
    run.triggerRaw = textOr(object, QStringLiteral("trigger"), QStringLiteral("manual"));
    run.statusRaw = textOr(object, QStringLiteral("status"), QStringLiteral("failed"));
    run.phase = textOr(object, QStringLiteral("phase"), QStringLiteral("done"));
    run.skipReason = optionalText(object, QStringLiteral("skip_reason"));
    run.provider = optionalText(object, QStringLiteral("provider"));
    const QJsonValue duration = object.value(u"duration_s");
    if (!duration.isUndefined() && !duration.isNull()) {
        run.durationS = wholeNumber(duration);
        if (!run.durationS)
            fail(DecodingError::Kind::TypeMismatch, QStringLiteral("duration_s"),
                 QStringLiteral("expected a whole number"));
    }
    run.sources = tolerantList<GatherSource>(object, QStringLiteral("sources"), &sourceFrom);
    run.discovered = tolerantList<GatherFact>(object, QStringLiteral("discovered"), &factFrom);
    run.facts = tolerantList<GatherFact>(object, QStringLiteral("facts"), &factFrom);
    run.people = tolerantList<GatherPerson>(object, QStringLiteral("people"), &personFrom);
    run.portrait = optionalText(object, QStringLiteral("portrait"));
    run.suggestedTask = optionalText(object, QStringLiteral("suggested_task"));
    run.voiceSample = optionalText(object, QStringLiteral("voice_sample"));
    return run;
}

GatherEnvelope GatherEnvelope::decode(const QByteArray &body)
{
    const QJsonObject root = rootOf(body);
    const QJsonValue enabled = root.value(u"enabled");
    if (!enabled.isBool())
        fail(DecodingError::Kind::KeyNotFound, QStringLiteral("enabled"), QStringLiteral("No flag \"enabled\""));
    return GatherEnvelope{enabled.toBool(), runOf(root)};
}

GatherStartEnvelope GatherStartEnvelope::decode(const QByteArray &body)
{
    const QJsonObject root = rootOf(body);
    return GatherStartEnvelope{requiredText(root, QStringLiteral("outcome")), runOf(root)};
}

} // namespace quillstead
