/*
 * Creates the kinds of chat session, answers whether their notifications are muted, and maps
 * sessions to and from JSON. The factories all start from sessionNow, which sets id, title and
 * dates, and then add what sets their kind apart. Fields a factory or a stored object leaves out
 * stay nullopt, and the resolved accessors in the header supply defaults on reading.
 */
#include "core/Chat/Model/ChatSession.h"

#include "core/Services/Async/Clock.h"

#include <QUuid>

namespace quillstead {

// isAssistant() and isCatchup() recognise these sessions by id alone, so a changed text would no
// longer match sessions already stored.
const QString ChatSession::assistantId = QStringLiteral("assistant");
const QString ChatSession::catchupId = QStringLiteral("catchup-default");

QString newChatId()
{
    // QUuid gives lower-case hex digits. Ids are compared as case-sensitive strings, so the case
    // must stay uniform.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// ---------------------------------------------------------------------------------------------
// ChatSession

namespace {

ChatSession sessionNow(QString id, QString title)
{
    const QDateTime now = Clock::shared().now();
    ChatSession session;
    session.id = std::move(id);
    session.title = std::move(title);
    session.createdAt = now;
    session.updatedAt = now;
    return session;
}

} // namespace

// No channel is set, so resolvedChannel() gives assistant and isLegacy() is true for the result.
ChatSession ChatSession::newSession(const QString &title)
{
    return sessionNow(newChatId(), title);
}

// The channel is absent here too, but the fixed id keeps isLegacy() false.
ChatSession ChatSession::catchup()
{
    return sessionNow(catchupId, QStringLiteral("Catchup"));
}

ChatSession ChatSession::assistant()
{
    ChatSession session = sessionNow(assistantId, QStringLiteral("Ondi"));
    session.recipientName = QStringLiteral("Ondi");
    session.channel = ThreadChannel::assistant;
    session.pinned = true;
    session.status = ThreadStatus::active;
    return session;
}

ChatSession ChatSession::project(const QString &named)
{
    ChatSession session = sessionNow(newChatId(), named);
    session.channel = ThreadChannel::project;
    session.pinned = false;
    session.status = ThreadStatus::active;
    return session;
}

ChatSession ChatSession::delegation(const QString &recipient, const std::optional<QString> &handle,
                                    ThreadChannel channel, const std::optional<QString> &externalRef)
{
    ChatSession session = sessionNow(newChatId(), recipient);
    session.recipientName = recipient;
    session.recipientHandle = handle;
    session.channel = channel;
    session.externalThreadRef = externalRef;
    session.pinned = false;
    session.status = ThreadStatus::active;
    return session;
}

bool ChatSession::isNotificationsMuted() const
{
    // The end is exclusive: at the very moment stored, the session is no longer muted. A past date
    // may stay in the field without effect.
    return notificationMutedUntil && *notificationMutedUntil > Clock::shared().now();
}

bool ChatSession::isNotificationsMutedForever() const
{
    // The limit is 31,536,000 s * 1000 = 31,536,000,000 ms, or 365 days, which needs 64 bits. A
    // mute ending in 366 days (31,622,400,000 ms) counts as forever, one ending in exactly 365
    // days does not. As the distance is taken from now, it shrinks while the clock runs.
    return notificationMutedUntil
        && Clock::shared().now().msecsTo(*notificationMutedUntil) > mutedForeverAfterSeconds * 1000;
}

ChatSession ChatSession::decode(const JsonReader &in)
{
    ChatSession s;
    s.id = in.required<QString>(u"id");
    s.title = in.required<QString>(u"title");
    s.createdAt = in.required<QDateTime>(u"createdAt");
    s.updatedAt = in.required<QDateTime>(u"updatedAt");
    s.recipientName = in.optional<QString>(u"recipientName");
    s.recipientHandle = in.optional<QString>(u"recipientHandle");
    // Left absent when missing, because isLegacy() tests for exactly that.
    s.channel = in.optional<ThreadChannel>(u"channel");
    s.externalThreadRef = in.optional<QString>(u"externalThreadRef");
    s.pinned = in.optional<bool>(u"pinned");
    s.status = in.optional<ThreadStatus>(u"status");
    s.notificationMutedUntil = in.optional<QDateTime>(u"notificationMutedUntil");
    s.notificationSoundEnabled = in.optional<bool>(u"notificationSoundEnabled");
    return s;
}

void ChatSession::encode(JsonWriter &out) const
{
    out.put(u"id", id);
    out.put(u"title", title);
    out.put(u"createdAt", createdAt);
    out.put(u"updatedAt", updatedAt);
    out.putIfPresent(u"recipientName", recipientName);
    out.putIfPresent(u"recipientHandle", recipientHandle);
    out.putIfPresent(u"channel", channel);
    out.putIfPresent(u"externalThreadRef", externalThreadRef);
    out.putIfPresent(u"pinned", pinned);
    out.putIfPresent(u"status", status);
    out.putIfPresent(u"notificationMutedUntil", notificationMutedUntil);
    out.putIfPresent(u"notificationSoundEnabled", notificationSoundEnabled);
}

} // namespace quillstead
