// Decoding the bodies of a large Messages database: 100,000 archived bodies of chat-sized texts.
// Floor: copy each blob and make a QString of its text span once (the least a decoder must do).
// The bare copy is reported beside it.
#include "core/Services/Coding/TypedstreamDecoder.h"

#include "tests/support/TypedstreamBlob.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <vector>

using namespace quillstead;

namespace {

// textStart and textLength count UTF-8 bytes within blob, not characters: café takes five.
struct Body
{
    QByteArray blob;
    qsizetype textStart = 0;
    qsizetype textLength = 0;
};

// Builds the list on the first call only. Each benchmark fetches it before its timed loop, so
// generation stays out of the measurement, and the texts depend on i alone, so every run gets the
// same ones.
const std::vector<Body> &bodies()
{
    static const std::vector<Body> out = [] {
        const QList<QByteArray> words
            = {"sure",    "see",  "you", "at", "the",  "caf\xc3\xa9", "tomorrow", "\xf0\x9f\x98\x80",
               "running", "late", "can", "we", "move", "it",          "to",       "six?"};
        std::vector<Body> list;
        list.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            QByteArray text;
            // 3 to 40 words; every 50th a long paragraph.
            const int count = i % 50 == 0 ? 120 : 3 + i * 7 % 38;
            // The step of 5 shares no factor with the 16 words, so 16 in a row are all different.
            // Text 1 has 3 + 7 % 38 = 10 words and starts with words 1, 6, 11 and 0.
            for (int w = 0; w < count; ++w)
                text += (w ? " " : "") + words[(i + w * 5) % words.size()];
            Body body{test::typedstreamBlob(text, i % 9 == 0 ? "NSMutableString" : "NSString"), 0, text.size()};
            // The position can be found only once the blob exists, hence the 0 above. The floor
            // benchmark needs it to reach the text without parsing.
            body.textStart = body.blob.indexOf(text);
            list.push_back(std::move(body));
        }
        return list;
    }();
    return out;
}

void BM_TypedstreamDecodeText(benchmark::State &state)
{
    const std::vector<Body> &all = bodies();
    for (auto _ : state) {
        for (const Body &body : all)
            benchmark::DoNotOptimize(TypedstreamDecoder::decodeText(body.blob));
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}
BENCHMARK(BM_TypedstreamDecodeText)->Unit(benchmark::kMillisecond);

void BM_TypedstreamFloorCopyAndConvert(benchmark::State &state)
{
    const std::vector<Body> &all = bodies();
    for (auto _ : state) {
        for (const Body &body : all) {
            // Built from pointer and size, the array copies the bytes; copying the QByteArray
            // itself would only share them and leave almost nothing to measure.
            QByteArray copy(body.blob.constData(), body.blob.size());
            benchmark::DoNotOptimize(QString::fromUtf8(copy.constData() + body.textStart, body.textLength));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}
BENCHMARK(BM_TypedstreamFloorCopyAndConvert)->Unit(benchmark::kMillisecond);

void BM_TypedstreamBareCopy(benchmark::State &state)
{
    const std::vector<Body> &all = bodies();
    for (auto _ : state) {
        for (const Body &body : all) {
            QByteArray copy(body.blob.constData(), body.blob.size());
            benchmark::DoNotOptimize(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}
BENCHMARK(BM_TypedstreamBareCopy)->Unit(benchmark::kMillisecond);

} // namespace
