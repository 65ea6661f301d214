// A Drive save of 25 MiB: the proposal (cleaning, strict decoding and the size check of the Base64
// text) plus the upload's multipart body, against its floor, one QByteArray::fromBase64 of the text.

#include "app/Actions/DrivePlugin.h"

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <random>

using namespace quillstead;

namespace {

QByteArray contentText()
{
    QByteArray bytes(DrivePlugin::maxBytes, Qt::Uninitialized);
    std::mt19937 random(7);
    for (char &byte : bytes)
        byte = char(random());
    return bytes.toBase64();
}

const QByteArray &text()
{
    static const QByteArray encoded = contentText();
    return encoded;
}

void BM_DriveSave_ProposeAndMultipartBody(benchmark::State &state)
{
    ProposalAppliers appliers{QString(), QString()};
    DrivePlugin plugin(appliers, [](std::optional<QString>) -> QCoro::Task<QString> { co_return QString(); });
    const TagFields fields{{QStringLiteral("action"), QStringLiteral("save")},
                           {QStringLiteral("name"), QStringLiteral("export.bin")},
                           {QStringLiteral("mime"), QStringLiteral("application/octet-stream")},
                           {QStringLiteral("content_base64"), QString::fromLatin1(text())}};
    for (auto _ : state) {
        // A save never suspends: it makes no Drive call while proposing.
        const PlanParseResult<DriveProposalPayload> proposed = QCoro::waitFor(plugin.propose(fields));
        const ProposalAppliers::DriveUpload upload = ProposalAppliers::driveUpload(*proposed.payload());
        benchmark::DoNotOptimize(upload.body.constData());
    }
    state.SetBytesProcessed(state.iterations() * DrivePlugin::maxBytes);
}
BENCHMARK(BM_DriveSave_ProposeAndMultipartBody)->Unit(benchmark::kMillisecond);

void BM_DriveSave_Floor_FromBase64(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray decoded = QByteArray::fromBase64(text());
        benchmark::DoNotOptimize(decoded.constData());
    }
    state.SetBytesProcessed(state.iterations() * DrivePlugin::maxBytes);
}
BENCHMARK(BM_DriveSave_Floor_FromBase64)->Unit(benchmark::kMillisecond);

} // namespace
