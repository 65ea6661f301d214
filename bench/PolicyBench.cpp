// Every backend answer passes the policy observer before its client reads it. An ordinary 2xx
// answer of 2 MB through observe() beside one JSON parse of the same body: the observer reads the
// status first, so the 2xx costs no parse. The 403 row shows the parse a refusal does pay.

#include "core/Actions/Policy/PolicyScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// About 2 MB: a list of mail messages as a provider would return them.
const QByteArray &largeAnswer()
{
    static const QByteArray body = [] {
        QJsonArray messages;
        for (int i = 0; messages.size() < 9'000; ++i) {
            messages.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("msg-%1").arg(i)},
                                        {QStringLiteral("subject"), QStringLiteral("Quarterly numbers %1").arg(i)},
                                        {QStringLiteral("snippet"), QString(160, QLatin1Char('x'))}});
        }
        return QJsonDocument(QJsonObject{{QStringLiteral("messages"), messages}}).toJson(QJsonDocument::Compact);
    }();
    return body;
}

void BM_ObserveLarge2xx(benchmark::State &state)
{
    const QByteArray &body = largeAnswer();
    const PolicyContext context = PolicyContext::fresh();
    for (auto _ : state)
        benchmark::DoNotOptimize(PolicyResponseObserver::observe(200, body, context));
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(BM_ObserveLarge2xx);

void BM_ParseLargeAnswerOnce(benchmark::State &state)
{
    const QByteArray &body = largeAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
}
BENCHMARK(BM_ParseLargeAnswerOnce)->Unit(benchmark::kMillisecond);

void BM_ClassifyLarge403(benchmark::State &state)
{
    const QByteArray &body = largeAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(PolicyHTTPOutcome::classify(403, body));
}
BENCHMARK(BM_ClassifyLarge403)->Unit(benchmark::kMillisecond);

} // namespace
