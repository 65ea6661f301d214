// Stored messages coded both ways against their floor: Qt's own JSON document writing the same
// objects (encoding) and parsing the same bytes (decoding), with no field read or written.

#include "core/Chat/Model/ChatModels.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Also the multiplier for the item counts below, so it must stay equal to the number of messages
// the sample loop appends.
constexpr int messageCount = 10'000;

// A realistic mix: text turns, proposals with a payload document, a reply with a work summary.
QList<ChatMessage> sampleMessages()
{
    // A fixed start keeps the dates the same from run to run; only the ids from newChatId()
    // differ.
    const QDateTime base(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    // Encoded once, ahead of the loop, so the proposals all carry the same bytes.
    const QByteArray payload = JsonEncoder::plain().encode(QJsonObject{
        {"to", QJsonArray{"bea@example.com", "cal@example.com"}},
        {"subject", "Quarterly plan"},
        {"body", QString(600, QLatin1Char('x'))},
        {"status", "pending"},
        {"createdAt", 789'123'456.789},
    });
    WorkSummary summary;
    summary.steps = {{"Read mail", WorkStepState::done}, {"Search Drive", WorkStepState::done}};
    summary.totalSteps = 2;
    summary.sources = {"Gmail", "Drive"};
    summary.durationMs = 4200;

    QList<ChatMessage> messages;
    messages.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i) {
        // The last offset is 9,999 * 1234 = 12,338,766 ms, a little under three and a half hours,
        // so the product fits in an int.
        ChatMessage m(newChatId(), QStringLiteral("SESSION"), i % 2 ? MessageRole::assistant : MessageRole::user,
                      QStringLiteral("Message body number %1 with some words in it").arg(i), MessageStatus::sent,
                      base.addMSecs(i * 1234));
        // Remainders 0 and 2 stay plain text, which makes 5,000 plain turns, 2,500 proposals and
        // 2,500 replies with a summary. The role goes by odd and even, so both special shapes fall
        // to the assistant: i = 5 gives 5 % 4 = 1, an assistant's proposal.
        switch (i % 4) {
        case 1:
            m.kind = MessageKind::emailProposal;
            m.payload = payload;
            break;
        case 3:
            m.kind = MessageKind::text;
            m.workSummary = summary;
            m.attachmentIds = {QStringLiteral("F1")};
            break;
        default:
            break;
        }
        messages.append(std::move(m));
    }
    return messages;
}

// The sample as the store keeps it.
QList<QByteArray> storedMessages()
{
    // Uses the same encoder as the encoding benchmark, so the decoding pair reads the very form
    // that one writes.
    QList<QByteArray> stored;
    for (const ChatMessage &m : sampleMessages())
        stored.append(JsonEncoder::chatPersistence().encode(m));
    return stored;
}

void BM_EncodeMessages(benchmark::State &state)
{
    const QList<ChatMessage> messages = sampleMessages();
    // Summed over all iterations, so it goes to SetBytesProcessed as it is, while the item count
    // has to be multiplied by the iterations.
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const ChatMessage &m : messages) {
            const QByteArray json = JsonEncoder::chatPersistence().encode(m);
            bytes += json.size();
            benchmark::DoNotOptimize(json.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EncodeMessages)->Unit(benchmark::kMillisecond);

void BM_EncodeMessagesFloor(benchmark::State &state)
{
    // The value trees are built off the clock, which leaves only the writing of JSON text in the
    // timed loop.
    QList<QJsonObject> objects;
    for (const ChatMessage &m : sampleMessages())
        objects.append(JsonEncoder::chatPersistence().encodeValue(m).toObject());
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const QJsonObject &object : objects) {
            const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
            bytes += json.size();
            benchmark::DoNotOptimize(json.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_EncodeMessagesFloor)->Unit(benchmark::kMillisecond);

void BM_DecodeMessages(benchmark::State &state)
{
    const QList<QByteArray> stored = storedMessages();
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const QByteArray &json : stored) {
            // The message is built and destroyed inside the loop, so its destruction is timed too,
            // as is that of the floor's object.
            ChatMessage m = JsonDecoder::chatPersistence().decode<ChatMessage>(json);
            bytes += json.size();
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeMessages)->Unit(benchmark::kMillisecond);

void BM_DecodeMessagesFloor(benchmark::State &state)
{
    const QList<QByteArray> stored = storedMessages();
    qint64 bytes = 0;
    for (auto _ : state) {
        for (const QByteArray &json : stored) {
            // A document that does not parse gives an empty object here, not an error.
            const QJsonObject object = QJsonDocument::fromJson(json).object();
            bytes += json.size();
            benchmark::DoNotOptimize(object);
        }
    }
    state.SetItemsProcessed(state.iterations() * messageCount);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeMessagesFloor)->Unit(benchmark::kMillisecond);

} // namespace
