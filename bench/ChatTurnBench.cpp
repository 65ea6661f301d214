// One streamed turn through the chat view model's event handling, with the action interceptor the
// application hands it, against the same deltas through the run accumulator alone. Both report the
// time per delta ("per_delta").

#include "app/Actions/ActionInterceptor.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

constexpr int deltaCount = 10'000;
constexpr int loadedMessages = 2'000;
constexpr int loadedThreads = 10;

// 3 to 8 characters each, with a run boundary at one third and at two thirds; the last run answers
// after "<final>".
const QStringList &turnDeltas()
{
    static const QStringList deltas = [] {
        QRandomGenerator random(7);
        const QString alphabet = QStringLiteral("abcdefghij klmnop\nqrstuvwxyz ");
        QStringList out;
        for (int i = 0; i < deltaCount; ++i) {
            QString piece;
            const int length = 3 + int(random.bounded(6));
            for (int c = 0; c < length; ++c)
                piece.append(alphabet.at(int(random.bounded(alphabet.size()))));
            if (i == deltaCount / 3 || i == 2 * deltaCount / 3)
                piece = StreamRunAccumulator::runBoundary + piece;
            if (i == 2 * deltaCount / 3 + 1)
                piece = StreamRunAccumulator::finalMarker + piece;
            out.append(piece);
        }
        return out;
    }();
    return deltas;
}

QList<ChatMessage> loadedHistory()
{
    QList<ChatMessage> messages;
    for (int i = 0; i < loadedMessages; ++i) {
        const QString thread
            = i % loadedThreads == 0 ? ChatSession::assistantId : QStringLiteral("thread-%1").arg(i % loadedThreads);
        messages.append(ChatMessage(QStringLiteral("loaded-%1").arg(i), thread,
                                    i % 2 ? MessageRole::assistant : MessageRole::user,
                                    QStringLiteral("an earlier message ").repeated(4), MessageStatus::sent,
                                    QDateTime::fromMSecsSinceEpoch(1'760'000'000'000 + qint64(i) * 1000, Qt::UTC)));
    }
    return messages;
}

void BM_ChatTurnThroughTheViewModel(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    auto source = std::make_shared<test::ScriptedTurnSource>();
    ChatViewModel::Collaborators collaborators;
    collaborators.streaming = source;
    collaborators.interception = std::make_shared<ActionInterceptor>();
    ChatViewModel vm(collaborators);
    const QList<ChatMessage> history = loadedHistory();

    // One observer, as a thread view would be: it reads the reply's text and live status at every
    // notification of its thread, through the row it found once.
    QString placeholderId;
    qsizetype row = -1;
    qint64 observedCharacters = 0;
    const auto observe = [&] {
        if (placeholderId.isEmpty()) {
            const QList<ChatMessage> &messages = vm.messages();
            if (messages.isEmpty() || messages.last().role != MessageRole::assistant)
                return;
            placeholderId = messages.last().id;
            row = messages.size() - 1;
        }
        const QList<ChatMessage> &messages = vm.messages();
        if (row < 0 || row >= messages.size() || messages[row].id != placeholderId)
            return;
        observedCharacters += messages[row].body.size() + vm.liveStatus().value(placeholderId).size();
    };
    QObject::connect(&vm, &ChatViewModel::threadMessagesChanged, &vm, observe);
    QObject::connect(&vm, &ChatViewModel::liveStatusChanged, &vm, observe);

    std::vector<test::TurnStep> script;
    for (const QString &delta : turnDeltas())
        script.push_back(test::TurnStep::of(ChatStreamEvent::delta(delta)));
    script.push_back(test::TurnStep::of(ChatStreamEvent::done(QString(), 0, 0)));

    for (auto _ : state) {
        state.PauseTiming();
        // A list of its own with room to grow, as the view model's is between turns: the turn's
        // first append must not copy the whole list.
        QList<ChatMessage> loaded;
        loaded.reserve(history.size() + 16);
        loaded.append(history.cbegin(), history.cend());
        vm.setMessages(std::move(loaded));
        source->scripts = {script};
        placeholderId.clear();
        row = -1;
        vm.composer().setText(QStringLiteral("stream me a long answer"));
        state.ResumeTiming();

        vm.send(false);
        while (vm.inFlightTurnCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    benchmark::DoNotOptimize(observedCharacters);
    state.counters["per_delta"] = benchmark::Counter(double(deltaCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChatTurnThroughTheViewModel)->Unit(benchmark::kMillisecond);

void BM_ChatTurnThroughTheAccumulatorAlone(benchmark::State &state)
{
    qint64 characters = 0;
    for (auto _ : state) {
        StreamRunAccumulator runs;
        for (const QString &delta : turnDeltas()) {
            runs.appendDelta(delta);
            characters += runs.statusLine().value_or(QString()).size();
            characters += runs.finalBody().size();
        }
    }
    benchmark::DoNotOptimize(characters);
    state.counters["per_delta"] = benchmark::Counter(double(deltaCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChatTurnThroughTheAccumulatorAlone)->Unit(benchmark::kMillisecond);

} // namespace
