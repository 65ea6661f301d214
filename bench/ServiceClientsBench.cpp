// The hand-off card's two hot paths. (1) The input coalescer fed 10,000 typed characters one by one
// with their flushes, 10,000 drag moves and 10,000 wheel steps, against its floor: segmenting the
// same text into characters and appending as many ready-made events to a vector (at most 2x).
// (2) frame() of a 300 KB JPEG from the stand-in against its floor, a bare HttpClient GET of the same
// bytes with the same header (at most 1.2x).
#include "core/Actions/BrowserHandoff/BrowserHandoffClient.h"
#include "core/Actions/BrowserHandoff/HandoffInputCoalescer.h"
#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Http/HttpClient.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/HandoffRoutes.h"

#include <QCoro/QCoroTask>
#include <QTextBoundaryFinder>
#include <benchmark/benchmark.h>

#include <vector>

using namespace quillstead;

namespace {

// Times two paths of the hand-off code, each beside a loop that does the least work for the same
// data. For input, typedText() is cut into keystrokes() once, and a coalescer new to each
// iteration turns the typing, a drag and the wheel steps into one event list. For frames,
// measureFrames() starts a local backend and runs either clientFrame() or bareGet() to its end in
// each iteration, so both meet the same server setup and frame size.
constexpr int typedCharacters = 10'000;
constexpr int pointerSteps = 10'000;
constexpr int frameBytes = 300 * 1024;
// Both fetches ask for this id, so they request the same frame.
const QString handoffId = QStringLiteral("bench_handoff_0123456789");

const QString &typedText()
{
    static const QString text = [] {
        const QString sentence = QStringLiteral("Sign in as sam@quillstead.test, then caf\u00e9 \U0001F600 ok. ");
        QString out;
        while (out.size() < typedCharacters)
            out += sentence;
        // Counts UTF-16 units, not characters: the sentence has 49 units but 48 characters, as the
        // emoji takes two. 204 whole sentences make 9,996 units and the cut adds "Sign", so the
        // text has 9,796 characters.
        return out.left(typedCharacters);
    }();
    return text;
}

// The characters of the text, each as the key event delivers it.
const QStringList &keystrokes()
{
    static const QStringList strokes = [] {
        QStringList out;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, typedText());
        qsizetype start = 0;
        // toNextBoundary() gives -1 past the end of the text. start trails one boundary behind, so
        // each piece is one whole character and the emoji's two units stay together.
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            out.append(typedText().mid(start, end - start));
            start = end;
        }
        return out;
    }();
    return strokes;
}

void BM_HandoffCoalescer_TypingMovesAndWheel(benchmark::State &state)
{
    const QStringList &strokes = keystrokes();
    qsizetype events = 0;
    for (auto _ : state) {
        // New in each iteration, so no pending text or pointer state carries over from the one
        // before.
        HandoffInputCoalescer coalescer;
        // As the card does: every call appends its events to the list that is sent.
        QList<HandoffInputEvent> out;
        for (const QString &stroke : strokes) {
            coalescer.typeChars(stroke, out);
            coalescer.flushText(out);
        }
        // Time is passed in by hand, so what the coalescer sees does not depend on the machine's
        // speed: from 1 to about 3,001 after the moves and about 4,101 after the wheel steps.
        double at = 1;
        coalescer.pointerDown(10, 10, QStringLiteral("left"), at, out);
        for (int i = 0; i < pointerSteps; ++i) {
            at += 0.3;
            // The remainders keep the points within 1366 by 768 and make each differ from the
            // last: step 1,366 wraps x to 0 while y is 598.
            coalescer.pointerMove(i % 1366, i % 768, at, out);
        }
        coalescer.pointerUp(10, 10, QStringLiteral("left"), at, out);
        for (int i = 0; i < pointerSteps; ++i) {
            at += 0.11;
            coalescer.wheel(0, HandoffInputCoalescer::webWheelDelta(1, false), 5, 5, at, out);
        }
        events = qsizetype(out.size());
        benchmark::DoNotOptimize(out);
    }
    state.counters["events"] = double(events);
    // Rate and invert together give seconds per keystroke. The time is that of the whole
    // iteration, moves and wheel steps included, so 9.796 ms an iteration would read as 1
    // microsecond.
    state.counters["per keystroke"] = benchmark::Counter(double(strokes.size()) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandoffCoalescer_TypingMovesAndWheel)->Unit(benchmark::kMillisecond);

void BM_HandoffCoalescer_Floor_SegmentAndAppend(benchmark::State &state)
{
    // The three events are made before the loop, so the timed part only copies them: 9,796 typed,
    // 10,000 moved and 10,000 wheeled.
    const HandoffInputEvent typed = *HandoffInputEvent::text(QStringLiteral("a"));
    const HandoffInputEvent moved = HandoffInputEvent::move(1, 2);
    const HandoffInputEvent wheeled = *HandoffInputEvent::wheel(0, -16, 5, 5);
    qsizetype characters = 0;
    for (auto _ : state) {
        std::vector<HandoffInputEvent> out;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, typedText());
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            out.push_back(typed);
            ++characters;
        }
        for (int i = 0; i < pointerSteps; ++i)
            out.push_back(moved);
        for (int i = 0; i < pointerSteps; ++i)
            out.push_back(wheeled);
        benchmark::DoNotOptimize(out);
    }
    // Divided by the same keystroke count as the coalescer's figure, so the two can be compared
    // directly.
    state.counters["per keystroke"] = benchmark::Counter(double(keystrokes().size()) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandoffCoalescer_Floor_SegmentAndAppend)->Unit(benchmark::kMillisecond);

// Answers every token request at once without suspending, so no sign-in or refresh adds to the
// frame's time.
class BenchTokens final : public AuthTokenProviding
{
public:
    QCoro::Task<std::optional<QString>> validIdToken() override { co_return QStringLiteral("id-1"); }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return QStringLiteral("access-1"); }
    QCoro::Task<bool> forceRefresh() override { co_return false; }
    void markSessionExpired() override { }
    QCoro::Task<void> refreshIfNeeded() override { co_return; }
    std::optional<QString> readKeychainItem(const QString &) override { return QStringLiteral("access-1"); }
    std::optional<QString> emailCached() override { return std::nullopt; }
};

struct FrameStandIn
{
    devbackend::DevBackend backend;
    BenchTokens tokens;
    // Holds a pointer to tokens, so it has to stay declared after it: members are destroyed in
    // reverse order, and the override then goes first.
    SharedInstance<AuthTokenProviding>::ScopedOverride registered{&tokens};
    QString host;

    FrameStandIn()
    {
        // The port is read only after the start, when the backend is listening.
        backend.start();
        devbackend::setHandoffFrameBytes(backend, frameBytes);
        host = QStringLiteral("127.0.0.1:%1").arg(backend.port());
    }
};

QCoro::Task<qsizetype> clientFrame(QString host)
{
    // The client is made anew for each frame, so its construction counts too. It lives in the
    // coroutine's own frame and so lasts across the wait below.
    BrowserHandoffClient client([host] { return std::optional<QString>(host); });
    const BrowserHandoffFrame frame = co_await client.frame(handoffId, 0, 0);
    // A reply without a picture counts as 0 bytes, which measureFrames() reports as an error.
    co_return frame.jpegData ? frame.jpegData->size() : 0;
}

QCoro::Task<qsizetype> bareGet(QString host)
{
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://%1/v1/browser-handoff/%2/frame?since=0&wait=0").arg(host, handoffId));
    // The same token that BenchTokens hands out, so both requests carry equal credentials.
    request.setHeader("Authorization", "Bearer access-1");
    const HttpResponse response = co_await HttpClient::send(request);
    co_return response.body.size();
}

// One frame request per iteration through `fetch`; the stand-in always has a newer frame.
void measureFrames(benchmark::State &state, QCoro::Task<qsizetype> (*fetch)(QString))
{
    FrameStandIn standIn;
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = QCoro::waitFor(fetch(standIn.host));
    // Guards against timing a short error answer as if it were a frame: with 307,200 bytes asked
    // for, fewer than 307,184 in the last reply marks the run as failed.
    if (bytes < frameBytes - 16)
        state.SkipWithError("no frame came back");
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_HandoffFrame_Client(benchmark::State &state)
{
    measureFrames(state, &clientFrame);
}
BENCHMARK(BM_HandoffFrame_Client)->Unit(benchmark::kMicrosecond);

void BM_HandoffFrame_Floor_BareGet(benchmark::State &state)
{
    measureFrames(state, &bareGet);
}
BENCHMARK(BM_HandoffFrame_Floor_BareGet)->Unit(benchmark::kMicrosecond);

} // namespace
