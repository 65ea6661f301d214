// One streamed turn through the chat view model's event handling, with the action interceptor the
// application hands it, against the same deltas through the run accumulator alone. Both report the
// time per delta ("per_delta"); a third runs them in pairs and fails over the limit of their ratio.

#include "app/Actions/ActionInterceptor.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "bench/OverLimit.h"
#include "core/Chat/Transport/StreamRunAccumulator.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// A view model with the loaded history, one observer as a thread view would be, and the scripted
// turn; run() streams it once.
class ViewModelTurn
{
public:
    ViewModelTurn()
        : m_history(loadedHistory())
    {
        ChatFolderEnvironment::get();
        ChatViewModel::Collaborators collaborators;
        collaborators.streaming = m_source;
        collaborators.interception = std::make_shared<ActionInterceptor>();
        m_vm = std::make_unique<ChatViewModel>(collaborators);
        // The observer reads the reply's text and live status at every notification of its thread,
        // through the row it found once.
        const auto observe = [this] {
            const QList<ChatMessage> &messages = m_vm->messages();
            if (m_placeholderId.isEmpty()) {
                if (messages.isEmpty() || messages.last().role != MessageRole::assistant)
                    return;
                m_placeholderId = messages.last().id;
                m_row = messages.size() - 1;
            }
            if (m_row < 0 || m_row >= messages.size() || messages[m_row].id != m_placeholderId)
                return;
            observedCharacters += messages[m_row].body.size() + m_vm->liveStatus().value(m_placeholderId).size();
        };
        QObject::connect(m_vm.get(), &ChatViewModel::threadMessagesChanged, m_vm.get(), observe);
        QObject::connect(m_vm.get(), &ChatViewModel::liveStatusChanged, m_vm.get(), observe);
        for (const QString &delta : turnDeltas())
            m_script.push_back(test::TurnStep::of(ChatStreamEvent::delta(delta)));
        m_script.push_back(test::TurnStep::of(ChatStreamEvent::done(QString(), 0, 0)));
    }

    // Untimed: a list of its own with room to grow, as the view model's is between turns (the turn's
    // first append must not copy the whole list).
    void prepare()
    {
        QList<ChatMessage> loaded;
        loaded.reserve(m_history.size() + 16);
        loaded.append(m_history.cbegin(), m_history.cend());
        m_vm->setMessages(std::move(loaded));
        m_source->scripts = {m_script};
        m_placeholderId.clear();
        m_row = -1;
        m_vm->composer().setText(QStringLiteral("stream me a long answer"));
    }

    void run()
    {
        m_vm->send(false);
        while (m_vm->inFlightTurnCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    qint64 observedCharacters = 0;

private:
    std::shared_ptr<test::ScriptedTurnSource> m_source = std::make_shared<test::ScriptedTurnSource>();
    std::unique_ptr<ChatViewModel> m_vm;
    const QList<ChatMessage> m_history;
    std::vector<test::TurnStep> m_script;
    QString m_placeholderId;
    qsizetype m_row = -1;
};

qint64 accumulateAlone()
{
    qint64 characters = 0;
    StreamRunAccumulator runs;
    for (const QString &delta : turnDeltas()) {
        runs.appendDelta(delta);
        characters += runs.statusLine().value_or(QString()).size();
        characters += runs.finalBody().size();
    }
    return characters;
}

void countPerDelta(benchmark::State &state)
{
    state.counters["per_delta"] = benchmark::Counter(double(deltaCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ChatTurnThroughTheViewModel(benchmark::State &state)
{
    ViewModelTurn turn;
    for (auto _ : state) {
        state.PauseTiming();
        turn.prepare();
        state.ResumeTiming();
        turn.run();
    }
    benchmark::DoNotOptimize(turn.observedCharacters);
    countPerDelta(state);
}
BENCHMARK(BM_ChatTurnThroughTheViewModel)->Unit(benchmark::kMillisecond);

void BM_ChatTurnThroughTheAccumulatorAlone(benchmark::State &state)
{
    qint64 characters = 0;
    for (auto _ : state)
        characters += accumulateAlone();
    benchmark::DoNotOptimize(characters);
    countPerDelta(state);
}
BENCHMARK(BM_ChatTurnThroughTheAccumulatorAlone)->Unit(benchmark::kMillisecond);

// What a streamed delta may cost through the view model, its thread's observer included, over the
// accumulator alone; more fails the run.
constexpr double turnOverAccumulatorLimit = 2.5;

// The two in alternating rounds, so a busy machine weighs on both alike; the ratio is of the medians.
void BM_ChatTurnAgainstTheAccumulator(benchmark::State &state)
{
    ViewModelTurn turn;
    std::vector<double> throughTheViewModel, alone;
    qint64 characters = 0;
    for (auto _ : state) {
        turn.prepare();
        QElapsedTimer clock;
        clock.start();
        turn.run();
        throughTheViewModel.push_back(double(clock.nsecsElapsed()));
        clock.restart();
        characters += accumulateAlone();
        alone.push_back(double(clock.nsecsElapsed()));
    }
    benchmark::DoNotOptimize(characters + turn.observedCharacters);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double ratio = median(throughTheViewModel) / median(alone);
    state.counters["view_model_ns_per_delta"] = median(throughTheViewModel) / deltaCount;
    state.counters["accumulator_ns_per_delta"] = median(alone) / deltaCount;
    state.counters["ratio"] = ratio;
    bench::judgeLimit(state, ratio > turnOverAccumulatorLimit,
                      "a streamed delta through the view model costs more than its limit over the accumulator");
}
BENCHMARK(BM_ChatTurnAgainstTheAccumulator)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace
