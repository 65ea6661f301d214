#include "core/Services/Diagnostics/ClientLogEvents.h"
#include "core/Services/Diagnostics/LogStore.h"
#include "core/Services/Diagnostics/Logger.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quillstead;

Q_LOGGING_CATEGORY(lcBench, "com.quillstead.bench")

// Every message that is not debug passes through the store's handler on the logging thread.
void BM_LogStoreHandlerMessage(benchmark::State &state)
{
    // Chained to a silent handler: the store is measured, not the terminal.
    const QtMessageHandler original
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    LogStore::installMessageHandler();
    for (auto _ : state)
        qCWarning(lcBench, "upload failed with status %d after %d ms", 503, 1200);
    LogStore::removeMessageHandler();
    qInstallMessageHandler(original);
    LogStore::shared().clear();
}
BENCHMARK(BM_LogStoreHandlerMessage);

// The client log's minute harvest scans a full store while loggers wait on its lock.
void BM_LogStoreHarvestQuery(benchmark::State &state)
{
    LogStore store;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < LogStore::defaultCapacity; ++i) {
        store.append({start.addMSecs(i), i % 10 == 0 ? LogLevel::Error : LogLevel::Notice,
                      QString::fromLatin1(i % 3 ? LogNames::subsystem : "qt.network"), QStringLiteral("chat"),
                      QStringLiteral("message %1").arg(i)});
    }
    const QDateTime since = start.addMSecs(LogStore::defaultCapacity - 60'000 / 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.entries(since, QString::fromLatin1(LogNames::subsystem)));
}
BENCHMARK(BM_LogStoreHarvestQuery);

void BM_ClientLogEventMake(benchmark::State &state)
{
    const QString text(800, QLatin1Char('x'));
    const ClientLogContext context{{QStringLiteral("cause"), QStringLiteral("no_buffers")},
                                   {QStringLiteral("step"), text}};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClientLogEvent::make(QStringLiteral("hud"), text, context, now));
}
BENCHMARK(BM_ClientLogEventMake);

} // namespace
