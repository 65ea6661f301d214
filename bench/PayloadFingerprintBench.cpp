// List views key their caches on the payload fingerprint of a thread's messages at every change, so
// it must cost about one hashing pass over the bytes it reads.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Presentation/PayloadFingerprint.h"

#include <QUuid>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

constexpr int messageCount = 10'000;

QList<ChatMessage> sampleMessages()
{
    const QList<QByteArray> payloads = {
        R"({"to":{"address":"ana@example.com","displayName":"Ana"},"subject":"Quarterly plan",
            "body":"Could you review the plan before Friday?","threadId":"t-1","status":"pending"})",
        R"({"target":"#ops","displayName":"ops","body":"Deploy is done","threadTs":"1712345678.0001",
            "status":"applied"})",
        R"({"title":"Sync","startIso":"2026-05-20T14:00:00-07:00","endIso":"2026-05-20T14:30:00-07:00",
            "attendees":[{"email":"a@example.com","displayName":"A"}],"status":"pending","account":"google"})",
    };
    QList<ChatMessage> messages;
    messages.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        message.payload = payloads.at(i % payloads.size());
        messages.append(message);
    }
    return messages;
}

void BM_PayloadFingerprint(benchmark::State &state)
{
    const QList<ChatMessage> messages = sampleMessages();
    for (auto _ : state)
        benchmark::DoNotOptimize(payloadFingerprint(messages));
    state.SetItemsProcessed(state.iterations() * messageCount);
}
BENCHMARK(BM_PayloadFingerprint)->Unit(benchmark::kMicrosecond);

// The floor: the same bytes (ids as UTF-16, then payloads) hashed in one pass.
void BM_OneHashPassOverTheSameBytes(benchmark::State &state)
{
    QByteArray bytes;
    for (const ChatMessage &message : sampleMessages()) {
        bytes.append(reinterpret_cast<const char *>(message.id.constData()), message.id.size() * 2);
        bytes.append(*message.payload);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(qHashBits(bytes.constData(), size_t(bytes.size()), qGlobalQHashSeed()));
    state.SetItemsProcessed(state.iterations() * messageCount);
}
BENCHMARK(BM_OneHashPassOverTheSameBytes)->Unit(benchmark::kMicrosecond);

} // namespace
