#include "app/Chat/LinkExtraction.h"

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// A long assistant message of about 60 KB: prose with accents and an emoji, bare, www and markdown
// links every few paragraphs, and a mail address the detector must pass over.
const QString &longMessage()
{
    static const QString text = [] {
        QString out;
        for (int i = 0; out.size() < 60'000; ++i) {
            out += QStringLiteral("Here is what I found about the café opening — it looks promising \U0001F600. ");
            out += QStringLiteral("Write to ann@example.com with questions, (or see the notes). ");
            if (i % 4 == 0)
                out += QStringLiteral("Details: https://example.com/news/%1?ref=chat#top. ").arg(i);
            if (i % 6 == 0)
                out += QStringLiteral("[menu](https://example.com/menu/%1) and www.example.org/p/%1.\n\n").arg(i);
        }
        return out;
    }();
    return text;
}

void BM_LinkExtractionLongMessage(benchmark::State &state)
{
    const QString &text = longMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkExtraction::extract(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_LinkExtractionLongMessage)->Unit(benchmark::kMicrosecond);

// A message row asking again for the same body: one lookup.
void BM_LinkExtractionCachedLongMessage(benchmark::State &state)
{
    const QString &text = longMessage();
    LinkExtraction::urls(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkExtraction::urls(text));
}
BENCHMARK(BM_LinkExtractionCachedLongMessage)->Unit(benchmark::kMicrosecond);

} // namespace
