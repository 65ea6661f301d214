// The chat API's pull answers (sessions, message deltas) and the conversion of their records with
// and without the account key, and its routing answer. Seeds carry values sealed under `fuzzKey`.
//
// Properties: decoding fails only with a DecodingError; a record converts the same way every time;
// a session that converts without the key converts the same with it; and what converts, uploaded
// again, reads back as the same value on the fields an upload carries.
#include "tests/fuzz/FuzzInput.h"

#include "core/Chat/Model/LocalAttachmentID.h"
#include "core/Chat/Store/SyncWire.h"

#include <QJsonDocument>

using namespace quillstead;

namespace {

const QByteArray fuzzKey(32, 'k');

template <typename T>
std::optional<T> decodeBody(const QByteArray &body)
{
    try {
        return JsonDecoder::plain().decode<T>(body);
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

template <typename T>
bool sameConversion(const WireConversion<T> &a, const WireConversion<T> &b)
{
    return a.value() == b.value() && a.refusal() == b.refusal();
}

// The upload object read back as the server would return it.
template <typename Wire>
Wire readBack(QJsonObject body, const char *what)
{
    try {
        return JsonDecoder::plain().decodeValue<Wire>(body);
    } catch (const DecodingError &error) {
        fuzz::fail("an upload object does not read back",
                   QString::fromLatin1(what) + QStringLiteral(": ") + error.message() + QStringLiteral("\n")
                       + QString::fromUtf8(QJsonDocument(body).toJson()));
    }
}

void checkSession(const SessionWire &wire)
{
    const WireConversion<ChatSession> plain = SyncWire::toSession(wire, std::nullopt);
    const WireConversion<ChatSession> keyed = SyncWire::toSession(wire, fuzzKey);
    if (!sameConversion(plain, SyncWire::toSession(wire, std::nullopt))
        || !sameConversion(keyed, SyncWire::toSession(wire, fuzzKey)))
        fuzz::fail("a session converts differently twice", wire.id);
    if (plain && plain.value() != keyed.value())
        fuzz::fail("a session that needs no key converts differently with one", wire.id);
    for (const WireConversion<ChatSession> *converted : {&plain, &keyed}) {
        if (!*converted || converted->value()->title.isEmpty())
            continue; // an empty title is not uploaded as a usable one
        const ChatSession &session = *converted->value();
        const WireConversion<ChatSession> again
            = SyncWire::toSession(readBack<SessionWire>(SyncWire::sessionBody(session), "session"), std::nullopt);
        if (again.value() != session)
            fuzz::fail("an uploaded session reads back as another value",
                       QString::fromUtf8(QJsonDocument(SyncWire::sessionBody(session)).toJson()));
    }
}

void checkMessage(const MessageWire &wire)
{
    for (const std::optional<QByteArray> &key : {std::optional<QByteArray>(), std::optional<QByteArray>(fuzzKey)}) {
        const WireConversion<ChatMessage> converted = SyncWire::toMessage(wire, key);
        if (!sameConversion(converted, SyncWire::toMessage(wire, key)))
            fuzz::fail("a message converts differently twice", wire.id);
        if (!converted)
            continue;
        ChatMessage message = *converted.value();
        if (message.body.isEmpty() && !message.kind)
            continue; // nothing usable would be uploaded
        QJsonObject body = SyncWire::messageBody(message);
        body.insert(QStringLiteral("session_id"), message.sessionId);
        const WireConversion<ChatMessage> again
            = SyncWire::toMessage(readBack<MessageWire>(body, "message"), std::nullopt);
        // What an upload never carries.
        message.attachmentIds = LocalAttachmentID::serverVisible(message.attachmentIds);
        message.usedSkill.reset();
        message.source.reset();
        message.cronJobName.reset();
        if (again.value() != message)
            fuzz::fail("an uploaded message reads back as another value",
                       QString::fromUtf8(QJsonDocument(body).toJson()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    if (const auto sessions = decodeBody<SessionsResponse>(body)) {
        for (const SessionWire &wire : sessions->sessions)
            checkSession(wire);
        (void)SyncWire::sessions(sessions->sessions, fuzzKey);
    }
    if (const auto messages = decodeBody<MessagesResponse>(body)) {
        for (const MessageWire &wire : messages->messages)
            checkMessage(wire);
        (void)SyncWire::messages(messages->messages, std::nullopt);
    }
    try {
        (void)RouteProjectResult::read(body);
    } catch (const DecodingError &) {
    }
    return 0;
}
