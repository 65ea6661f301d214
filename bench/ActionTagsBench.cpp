// The streaming tag scan runs at every render of a streaming message: it is measured on a 20 KB body
// with a few open and closed tags against the floor of one global match of a generic tag pattern
// over the same body. The sanitizer and the application's interceptor are measured on a 200 KB reply
// with about 500 tags of every family against that floor over the reply; the interceptor with an
// in-memory chat and plugins that never suspend, and more than its ratio over the floor, timed in the
// same run, fails it.

#include "app/Actions/ActionInterceptor.h"
#include "bench/OverLimit.h"
#include "core/Actions/ActionTags/MessageSanitizer.h"
#include "core/Actions/ActionTags/StreamingTags.h"

#include "tests/support/FakeInterceptionChat.h"
#include "tests/support/ScriptedActionPlugin.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace quillstead;

namespace {

QString prose(QRandomGenerator &random, int length)
{
    const QString alphabet = QStringLiteral("abcdefghij klmnop\nqrstuvwxyz ,.");
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out += alphabet[int(random.bounded(alphabet.size()))];
    return out;
}

// About 20 KB: prose with two closed blocks and, at the end, a gmail opening still streaming.
const QString &streamingBody()
{
    static const QString body = [] {
        QRandomGenerator random(3);
        QString out = prose(random, 9000);
        out += QStringLiteral("<task><ask>Call Ann</ask></task>");
        out += prose(random, 9000);
        out += QStringLiteral("<attachment filename=\"a.txt\" mime=\"text/plain\">aGVsbG8=</attachment>");
        out += prose(random, 2000);
        out += QStringLiteral("\n<gmail><to>ann@example.com</to><body>Half a sen");
        return out;
    }();
    return body;
}

// About 200 KB with about 500 tags of every family.
const QString &largeReply()
{
    static const QString reply = [] {
        QRandomGenerator random(5);
        const QStringList tags = {
            QStringLiteral("<calendar><title>Sync</title><start>2025-03-04T10:00:00Z</start><end>2025-03-04T11:00:00Z</"
                           "end></calendar>"),
            QStringLiteral("<cron><name>n</name><schedule>0 8 * * 1-5</schedule><prompt>p</prompt></cron>"),
            QStringLiteral("<gmail><to>a@b.c</to><body>hi</body></gmail>"),
            QStringLiteral("<slack><to>U1</to><body>hi</body></slack>"),
            QStringLiteral("<drive><action>delete</action><file_id>f</file_id></drive>"),
            QStringLiteral("<delegation><channel>imessage</channel><to>Bo</to><body>yo</body></delegation>"),
            QStringLiteral("<task><ask>Call</ask></task>"),
            QStringLiteral("<used_skill name=\"brief\"/>"),
            QStringLiteral("<drive_file id=\"f\" name=\"n\"/>"),
            QStringLiteral("<remember><contact>Ann</contact><key>nickname</key><value>A</value></remember>"),
            QStringLiteral("<events_card range=\"today\"/>"),
        };
        QString out;
        for (int i = 0; i < 500; ++i) {
            out += prose(random, 330);
            out += tags[i % tags.size()];
        }
        return out;
    }();
    return reply;
}

qsizetype floorMatches(const QString &text)
{
    static const QRegularExpression generic(QStringLiteral(R"(<(\w+)\b[^>]*>[\s\S]*?</\1>)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    qsizetype count = 0;
    for (auto it = generic.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

void BM_StreamingScan(benchmark::State &state)
{
    const QString &body = streamingBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(StreamingTags::scan(body, MessageStatus::sending));
}
BENCHMARK(BM_StreamingScan);

void BM_StreamingFloor(benchmark::State &state)
{
    const QString &body = streamingBody();
    for (auto _ : state)
        benchmark::DoNotOptimize(floorMatches(body));
}
BENCHMARK(BM_StreamingFloor);

void BM_LargeReplyFinalize(benchmark::State &state)
{
    const QString &reply = largeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(MessageSanitizer::finalize(reply));
}
BENCHMARK(BM_LargeReplyFinalize);

// What the interceptor may take over the floor's time on the large reply, both the fastest of their
// runs in this one: the reply is read once, each block's effect applied, the
// text written once.
constexpr double interceptorFloorRatio = 0.75;

// Times `run` on the large reply against the floor, alternating, and fails over the ratio.
template <typename Run>
void againstFloor(benchmark::State &state, Run run)
{
    using Clock = std::chrono::steady_clock;
    const QString &reply = largeReply();
    Clock::duration fastest = Clock::duration::max();
    Clock::duration fastestFloor = Clock::duration::max();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        run(reply);
        fastest = std::min(fastest, Clock::now() - start);
        state.PauseTiming();
        const Clock::time_point floorStart = Clock::now();
        benchmark::DoNotOptimize(floorMatches(reply));
        fastestFloor = std::min(fastestFloor, Clock::now() - floorStart);
        state.ResumeTiming();
    }
    const double ratio = double(fastest.count()) / double(std::max<Clock::rep>(fastestFloor.count(), 1));
    state.counters["floor_ratio"] = ratio;
    bench::judgeLimit(state, ratio > interceptorFloorRatio,
                      "the reply took more than its ratio over the floor of the same reply");
}

void BM_LargeReplyInterceptor(benchmark::State &state)
{
    const ActionExecution remembered{true, QStringLiteral("_✓ Noted_"), {}};
    ActionInterceptor interceptor(
        test::scriptedPlugins({{QStringLiteral("remember"), remembered}}, std::make_shared<QList<test::PluginCall>>()));
    againstFloor(state, [&](const QString &reply) {
        test::FakeInterceptionChat chat;
        benchmark::DoNotOptimize(QCoro::waitFor(interceptor.interceptWith(reply, QStringLiteral("t1"), &chat, {}, {},
                                                                          ActionInterception::Phase::finishedReply)));
    });
}
BENCHMARK(BM_LargeReplyInterceptor);

void BM_LargeReplyFloor(benchmark::State &state)
{
    const QString &reply = largeReply();
    for (auto _ : state)
        benchmark::DoNotOptimize(floorMatches(reply));
}
BENCHMARK(BM_LargeReplyFloor);

} // namespace
