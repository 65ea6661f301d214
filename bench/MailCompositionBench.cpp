// An approved 2 MB mail on its way out: building the message (plain and HTML parts, style, footer)
// and its Base64url encoding, beside the floor of one Base64url encoding of the built message's
// bytes. Goal: at most 3x the floor. The long-line row is a body without line breaks, whose two
// parts both go quoted-printable.

#include "core/Actions/Mail/MailComposition.h"

#include <benchmark/benchmark.h>

using namespace quillstead;
using namespace quillstead::MailComposition;

namespace {

Draft draftOf(const QString &body)
{
    Draft draft;
    draft.to = QStringLiteral("marlo@example.com");
    draft.cc = {QStringLiteral("sam@example.com")};
    draft.subject = QStringLiteral("Quarterly notes \u2014 r\u00E9sum\u00E9");
    draft.body = body;
    draft.signatureHtml = QStringLiteral("<div><b>Sam Okafor</b><br>Quillstead</div>");
    draft.inReplyTo = QStringLiteral("CAB123@mail.example.com");
    draft.references = draft.inReplyTo;
    return draft;
}

// About 2 MB of letter text in lines of about 70 characters, a few with "&" and "<".
const QString &letterBody()
{
    static const QString body = [] {
        QString text;
        const QString line = QStringLiteral("Numbers for Q3 & Q4 are <below>, with notes from the team call. \u2713\n");
        while (text.size() < 2 * 1024 * 1024)
            text += line;
        return text;
    }();
    return body;
}

const QString &oneLineBody()
{
    static const QString body = QString(2 * 1024 * 1024, QLatin1Char('w'));
    return body;
}

const Options options{true, QStringLiteral("font-family:Georgia;font-size:14px"), QStringLiteral("=_Part_1_2")};

void buildAndEncode(benchmark::State &state, const QString &body)
{
    const Draft draft = draftOf(body);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray raw = base64Url(*buildRfc5322(draft, options));
        bytes = raw.size();
        benchmark::DoNotOptimize(raw.data());
    }
    state.counters["encodedBytes"] = double(bytes);
}

void encodeOnly(benchmark::State &state, const QString &body)
{
    const QByteArray message = *buildRfc5322(draftOf(body), options);
    for (auto _ : state)
        benchmark::DoNotOptimize(base64Url(message).data());
    state.counters["messageBytes"] = double(message.size());
}

void BM_Mail2MBBuildAndEncode(benchmark::State &state)
{
    buildAndEncode(state, letterBody());
}
BENCHMARK(BM_Mail2MBBuildAndEncode)->Unit(benchmark::kMillisecond);

void BM_Mail2MBEncodeOnlyFloor(benchmark::State &state)
{
    encodeOnly(state, letterBody());
}
BENCHMARK(BM_Mail2MBEncodeOnlyFloor)->Unit(benchmark::kMillisecond);

void BM_Mail2MBOneLineBuildAndEncode(benchmark::State &state)
{
    buildAndEncode(state, oneLineBody());
}
BENCHMARK(BM_Mail2MBOneLineBuildAndEncode)->Unit(benchmark::kMillisecond);

void BM_Mail2MBOneLineEncodeOnlyFloor(benchmark::State &state)
{
    encodeOnly(state, oneLineBody());
}
BENCHMARK(BM_Mail2MBOneLineEncodeOnlyFloor)->Unit(benchmark::kMillisecond);

} // namespace
