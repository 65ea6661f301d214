// Payload documents read by kind: the task list and the catch-up list decode every message's
// payload of a thread, and each card decodes its own when shown. The floors are Qt's own JSON
// document parsing the same bytes and writing the same objects, with no field read or written.

#include "core/Chat/Payloads/ProposalPayloadKinds.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Both the length of the sample and the multiplier for the item counts.
constexpr int payloadCount = 10'000;

QList<std::pair<MessageKind, QByteArray>> samplePayloads()
{
    // The line breaks inside these raw strings fall between JSON tokens, where they are plain
    // whitespace. One inside a quoted value would make the document invalid, so keep that in mind
    // when wrapping a sample.
    const QList<std::pair<MessageKind, QByteArray>> kinds = {
        {MessageKind::emailProposal,
         R"({"to":{"address":"ana@example.com","displayName":"Ana"},"cc":[{"address":"bo@example.com",
             "displayName":"Bo"}],"subject":"Quarterly plan","body":"Could you review the plan before Friday?",
             "threadId":"t-1","status":"pending","taskMeta":{"ask":"review the plan","dueAt":789123456.5},
             "fromAccountEmail":"me@example.com"})"},
        {MessageKind::slackProposal,
         R"({"target":"#ops","displayName":"ops","body":"Deploy is done","threadTs":"1712345678.0001",
             "status":"applied"})"},
        {MessageKind::calendarProposal,
         R"({"title":"Sync","startIso":"2026-05-20T14:00:00-07:00","endIso":"2026-05-20T14:30:00-07:00",
             "attendees":[{"email":"a@example.com","displayName":"A"},{"email":"b@example.com","displayName":"B"}],
             "status":"pending","account":"google"})"},
        {MessageKind::catchupDraft,
         R"({"channel":"imessage","sender":"Mo","handle":"+15550100","inbound":"Dinner tonight?","draft":"Yes!",
             "summary":"Mo asks about **dinner**","reply_target":{"sendable":true,"imessage_handle":"+15550100"},
             "context":{"v":1,"messages":[{"sender":"Mo","from_me":false,"text":"Hey"},
             {"sender":"","from_me":true,"text":"Hi"}],"count":2},"draft_options":["Yes!","Can't tonight"]})"},
    };
    QList<std::pair<MessageKind, QByteArray>> out;
    out.reserve(payloadCount);
    // Takes the four kinds in turn, 2,500 of each, so neighbouring entries differ in kind: entry 5
    // is 5 % 4 = 1, the Slack proposal. The copies share the byte arrays of the four originals, so
    // the list holds no 10,000 separate buffers.
    for (int i = 0; i < payloadCount; ++i)
        out.append(kinds.at(i % kinds.size()));
    return out;
}

void BM_DecodePayloadsByKind(benchmark::State &state)
{
    const auto payloads = samplePayloads();
    for (auto _ : state) {
        for (const auto &[kind, bytes] : payloads) {
            // The kind has to travel with the bytes, because it is what tells decode which payload
            // to read. The result is optional and is not checked here; the encoding benchmarks
            // below do rely on it having a value.
            std::optional<ChatPayload> payload = ProposalPayloadKinds::decode(kind, bytes);
            benchmark::DoNotOptimize(payload);
        }
    }
    state.SetItemsProcessed(state.iterations() * payloadCount);
}
BENCHMARK(BM_DecodePayloadsByKind)->Unit(benchmark::kMillisecond);

void BM_DecodePayloadsFloor(benchmark::State &state)
{
    const auto payloads = samplePayloads();
    for (auto _ : state) {
        for (const auto &[kind, bytes] : payloads) {
            // The kind plays no part here: the bytes become a generic object whatever they
            // describe.
            const QJsonObject object = QJsonDocument::fromJson(bytes).object();
            benchmark::DoNotOptimize(object);
        }
    }
    state.SetItemsProcessed(state.iterations() * payloadCount);
}
BENCHMARK(BM_DecodePayloadsFloor)->Unit(benchmark::kMillisecond);

void BM_EncodePayloads(benchmark::State &state)
{
    // Decoding is done before the loop, so only encoding is timed.
    QList<ChatPayload> decoded;
    // The result is dereferenced unchecked, so each sample must be one that decode accepts. A new
    // sample has to meet this as well.
    for (const auto &[kind, bytes] : samplePayloads())
        decoded.append(*ProposalPayloadKinds::decode(kind, bytes));
    for (auto _ : state) {
        for (const ChatPayload &payload : decoded) {
            // The kind is not passed in; encode gets only the payload. The bytes are freed within
            // the loop, as they are in the floor.
            std::optional<QByteArray> bytes = ProposalPayloadKinds::encode(payload);
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.SetItemsProcessed(state.iterations() * payloadCount);
}
BENCHMARK(BM_EncodePayloads)->Unit(benchmark::kMillisecond);

void BM_EncodePayloadsFloor(benchmark::State &state)
{
    QList<QJsonObject> objects;
    for (const auto &[kind, bytes] : samplePayloads()) {
        // Goes through decode and encode before parsing, so the objects hold the fields that
        // encode writes and not those of the handwritten samples, which may differ. Both results
        // are dereferenced unchecked.
        const ChatPayload payload = *ProposalPayloadKinds::decode(kind, bytes);
        objects.append(QJsonDocument::fromJson(*ProposalPayloadKinds::encode(payload)).object());
    }
    for (auto _ : state) {
        for (const QJsonObject &object : objects) {
            // Compact output adds no indentation or line breaks, which would be extra bytes to
            // write.
            const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
            benchmark::DoNotOptimize(bytes.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * payloadCount);
}
BENCHMARK(BM_EncodePayloadsFloor)->Unit(benchmark::kMillisecond);

} // namespace
