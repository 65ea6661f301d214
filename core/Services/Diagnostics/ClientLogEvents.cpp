/*
 * Keeps the client log's records in memory, converts them and their queue to and from JSON, and
 * decides what to send and when. New events are cut to the caps on creation and appended to a
 * bounded queue; a sender takes a batch, and afterwards removes what was sent by value or by
 * count. Taking a batch does not change the queue, so an event stays until it is removed or pushed
 * out by newer ones. Backoff and session marker are separate small states, and the current time is
 * passed in by the caller, not read here.
 */
#include "core/Services/Diagnostics/ClientLogEvents.h"

#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/JsonObjectDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead {

namespace {

} // namespace

// Applies no caps: make() cuts its texts before calling this, while fromJson() passes stored texts
// through unchanged.
ClientLogEvent::ClientLogEvent(QString ts, QString area, QString event, std::optional<ClientLogContext> context)
    : context(std::move(context))
    , m_ts(std::move(ts))
    , m_area(std::move(area))
    , m_event(std::move(event))
{
}

QString ClientLogEvent::isoTimestamp(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

ClientLogEvent ClientLogEvent::make(const QString &area, const QString &event,
                                    const std::optional<ClientLogContext> &context, const QDateTime &now)
{
    std::optional<ClientLogContext> capped;
    // An empty context is stored as none, so the JSON has no "context" key for it.
    if (context && !context->isEmpty()) {
        capped.emplace();
        // QMap iterates in ascending key order; a later key that cuts to an earlier one wins.
        int kept = 0;
        // The count covers entries visited, not entries stored: if two of the first eight keys cut
        // to the same text, seven remain and a ninth is not taken in.
        for (auto it = context->cbegin(); it != context->cend() && kept < ClientLogCaps::maxContextKeys; ++it, ++kept) {
            capped->insert(Graphemes::left(it.key(), ClientLogCaps::maxContextKey),
                           Graphemes::left(it.value(), ClientLogCaps::maxContextValue));
        }
    }
    return ClientLogEvent(isoTimestamp(now), Graphemes::left(area, ClientLogCaps::maxArea),
                          Graphemes::left(event, ClientLogCaps::maxEvent), std::move(capped));
}

QJsonObject ClientLogEvent::toJson() const
{
    QJsonObject object{
        {QStringLiteral("ts"), m_ts}, {QStringLiteral("area"), m_area}, {QStringLiteral("event"), m_event}};
    if (context) {
        QJsonObject pairs;
        for (auto it = context->cbegin(); it != context->cend(); ++it)
            pairs.insert(it.key(), it.value());
        object.insert(QStringLiteral("context"), pairs);
    }
    return object;
}

std::optional<ClientLogEvent> ClientLogEvent::fromJson(const QJsonObject &object)
{
    const QJsonValue ts = object.value(QStringLiteral("ts"));
    const QJsonValue area = object.value(QStringLiteral("area"));
    const QJsonValue event = object.value(QStringLiteral("event"));
    if (!ts.isString() || !area.isString() || !event.isString())
        return std::nullopt;
    std::optional<ClientLogContext> context;
    const QJsonValue pairs = object.value(QStringLiteral("context"));
    // An empty object gives an empty context, which compares unequal to none. A missing or null
    // member gives none, and any other type rejects the event.
    if (pairs.isObject()) {
        context.emplace();
        const QJsonObject map = pairs.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // A single value that is not text rejects the whole event, not just that pair.
            if (!it.value().isString())
                return std::nullopt;
            context->insert(it.key(), it.value().toString());
        }
    } else if (!pairs.isUndefined() && !pairs.isNull()) {
        return std::nullopt;
    }
    return ClientLogEvent(ts.toString(), area.toString(), event.toString(), std::move(context));
}

void ClientLogQueue::append(const ClientLogEvent &event)
{
    events.append(event);
    // The surplus is taken from the front, where the oldest events are: 501 queued events lose
    // one.
    if (events.size() > ClientLogCaps::maxQueued)
        events.remove(0, events.size() - ClientLogCaps::maxQueued);
}

QList<ClientLogEvent> ClientLogQueue::nextBatch() const
{
    return events.mid(0, ClientLogCaps::maxBatch);
}

void ClientLogQueue::removeFirst(qsizetype count)
{
    // The count is clamped to the queue's size, so a negative one removes nothing and one that is
    // too large empties the queue.
    events.remove(0, qBound<qsizetype>(0, count, events.size()));
}

void ClientLogQueue::remove(const QList<ClientLogEvent> &sent)
{
    for (const ClientLogEvent &event : sent) {
        // Matching by value works even if the queue dropped old events since the batch was taken;
        // a sent event that is no longer queued is skipped. Of two equal queued events, one sent
        // copy removes one.
        if (const qsizetype at = events.indexOf(event); at >= 0)
            events.removeAt(at);
    }
}

QByteArray ClientLogQueue::toJson() const
{
    QJsonArray array;
    for (const ClientLogEvent &event : events)
        array.append(event.toJson());
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), array}}).toJson(QJsonDocument::Compact);
}

std::optional<ClientLogQueue> ClientLogQueue::fromJson(const QByteArray &json)
{
    const auto object = JsonObjectDecoding::object(json);
    if (!object)
        return std::nullopt;
    const QJsonValue list = object->value(QStringLiteral("events"));
    if (!list.isArray())
        return std::nullopt;
    ClientLogQueue queue;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        // One unreadable event rejects the whole queue, so the caller never gets a partial list.
        auto event = ClientLogEvent::fromJson(item.toObject());
        if (!event)
            return std::nullopt;
        // Appended to the list directly, without the cap; the next append() trims any surplus.
        queue.events.append(std::move(*event));
    }
    return queue;
}

QList<ClientLogEvent> ClientLogAnon::eligible(const QList<ClientLogEvent> &events)
{
    QList<ClientLogEvent> batch;
    for (const ClientLogEvent &event : events) {
        // Counts accepted events, so events from other areas do not use up the batch.
        if (batch.size() >= maxBatch)
            break;
        if (allowedAreas.contains(event.area()))
            batch.append(event);
    }
    return batch;
}

QStringList ClientLogReport::chunks(const QString &name, const QString &content, int maxEvent, int maxChunks)
{
    const QString full = name + QStringLiteral(": ") + content;
    const Graphemes fullText(full);
    // A text that fits is returned whole and without a number.
    if (fullText.count() <= maxEvent)
        return {full};

    // " [" + i + "/" + n + "]: " around the two numbers, each as wide as maxChunks at most.
    const qsizetype overhead = Graphemes::count(name) + 6 + 2 * QString::number(maxChunks).size();
    // With the name "crash", 500 characters per event and 10 chunks, the overhead is 5 + 6 + 2 * 2
    // = 15, which leaves 485 per piece. A content of 1000 characters then gives pieces of 485, 485
    // and 30.
    const qsizetype room = maxEvent - overhead;
    // A name that leaves no space for content gives one unnumbered event, cut to the limit.
    if (room <= 0)
        return {fullText.left(maxEvent)};

    const Graphemes text(content);
    QStringList pieces;
    qsizetype at = 0;
    while (pieces.size() < maxChunks && at < text.count()) {
        QString piece = text.mid(at, room);
        at += room;
        // If the last permitted piece still leaves text over, its final character gives way to an
        // ellipsis, so the piece keeps within the room.
        if (pieces.size() == maxChunks - 1 && at < text.count())
            piece = Graphemes::left(piece, room - 1) + QChar(0x2026);
        pieces.append(piece);
    }
    // Numbering needs a second pass because the total is known only after splitting.
    QStringList numbered;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        numbered.append(name + QStringLiteral(" [") + QString::number(i + 1) + QLatin1Char('/')
                        + QString::number(pieces.size()) + QStringLiteral("]: ") + pieces[i]);
    return numbered;
}

bool ClientLogBackoff::canAttempt(const QDateTime &now) const
{
    return !nextAttemptAt || now >= *nextAttemptAt;
}

void ClientLogBackoff::noteFailure(const QDateTime &now)
{
    ++consecutiveFailures;
    // 30 * 2^5 already passes the cap: stop doubling there so large counts cannot overflow.
    const qint64 doublings = qMin<qint64>(consecutiveFailures - 1, 5);
    const double delay = qMin(maxDelay, baseDelay * double(qint64(1) << doublings));
    nextAttemptAt = now.addMSecs(qint64(delay * 1000));
}

void ClientLogBackoff::noteSuccess()
{
    // Both fields are cleared together: the next attempt is allowed at once, and a later failure
    // starts again at 30 s.
    consecutiveFailures = 0;
    nextAttemptAt.reset();
}

QByteArray ClientLogSessionMarker::toJson() const
{
    const QJsonObject object{{QStringLiteral("sessionId"), sessionId},
                             {QStringLiteral("launchedAt"), launchedAt},
                             {QStringLiteral("cleanExit"), cleanExit}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ClientLogSessionMarker> ClientLogSessionMarker::fromJson(const QByteArray &json)
{
    const auto object = JsonObjectDecoding::object(json);
    if (!object)
        return std::nullopt;
    const QJsonValue id = object->value(QStringLiteral("sessionId"));
    const QJsonValue launched = object->value(QStringLiteral("launchedAt"));
    const QJsonValue clean = object->value(QStringLiteral("cleanExit"));
    // All three members are required with their exact types; no default is assumed for a missing
    // "cleanExit".
    if (!id.isString() || !launched.isString() || !clean.isBool())
        return std::nullopt;
    return ClientLogSessionMarker{id.toString(), launched.toString(), clean.toBool()};
}

std::optional<ClientLogEvent> ClientLogSessionMarker::abnormalExitEvent(
    const std::optional<ClientLogSessionMarker> &previous, const QDateTime &now)
{
    // With no earlier marker there is nothing to report, so a first launch is not taken for an
    // abnormal exit.
    if (!previous || previous->cleanExit)
        return std::nullopt;
    return ClientLogEvent::make(QStringLiteral("lifecycle"), QStringLiteral("previous_session_abnormal_exit"),
                                ClientLogContext{{QStringLiteral("prev_session_id"), previous->sessionId},
                                                 {QStringLiteral("prev_launched_at"), previous->launchedAt}},
                                now);
}

} // namespace quillstead
