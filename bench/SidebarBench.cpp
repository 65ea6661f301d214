// The sidebar over a busy account: 2,000 messages in the assistant thread, 200 project threads and
// 500 catch-up drafts. A streamed turn of 500 deltas through the chat view model, with the thread
// pane showing it, costs per delta little more with the sidebar on screen than without it (the
// floor), since a delta recounts and rebuilds nothing. Also: the full redraw after a thread list
// change.

#include "app/Chat/ChatViewModel.h"
#include "app/Chat/ComposerState.h"
#include "app/Main/Sidebar/NavCounts.h"
#include "app/Main/Sidebar/SidebarView.h"
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Thread/ThreadPaneBinder.h"
#include "bench/BenchShell.h"
#include "core/Chat/Model/ChatSession.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

using namespace quillstead;

namespace {

// The index picks the state: every third draft is sent and the others are pending. For the 500
// drafts of an Account that is 167 sent (0, 3, … 498) and 333 pending, so whatever tells the two
// apart meets both.
CatchupDraftPayload draft(int i)
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("email");
    p.sender = QStringLiteral("Sender %1").arg(i);
    p.inbound = QStringLiteral("Could you look at the plan before Friday?");
    p.setDraft(QStringLiteral("Sure — I'll have it to you Thursday."));
    p.userState = i % 3 == 0 ? QStringLiteral("sent") : QStringLiteral("pending");
    return p;
}

// Times count up from a fixed instant, one second per index, so each run gets the same data.
// Messages, projects and drafts share the scale: message 5, project 5 and draft 5 all carry at(5).
QDateTime at(int i)
{
    return QDateTime::fromMSecsSinceEpoch(1'760'000'000'000 + qint64(i) * 1000, Qt::UTC);
}

// The order of the fields matters. They are destroyed from last to first, so the sidebar goes
// before the counts it was given a pointer to, and both views and the counts go before the shell,
// which holds the chat.
struct Account
{
    Account()
    {
        ChatViewModel &chat = shell.coordinator->chat();
        // Starts from the threads the chat already has and appends to them, since setThreads is
        // handed a whole list, not an addition.
        QList<ChatSession> threads = chat.threads();
        QList<ChatMessage> messages;
        for (int i = 0; i < 2000; ++i) {
            // Even indexes are the user's and odd ones the assistant's, so the thread alternates,
            // 1,000 messages each, and ends with an answer (a-1999).
            messages.append(ChatMessage(QStringLiteral("a-%1").arg(i), ChatSession::assistantId,
                                        i % 2 ? MessageRole::assistant : MessageRole::user,
                                        QStringLiteral("Message %1 about the plan").arg(i), MessageStatus::sent,
                                        at(i)));
        }
        for (int i = 0; i < 200; ++i) {
            ChatSession project = ChatSession::project(QStringLiteral("Project %1").arg(i));
            // The project's time equals that of its single message: project 7 and message p-7 both
            // have at(7).
            project.updatedAt = at(i);
            threads.append(project);
            messages.append(ChatMessage(QStringLiteral("p-%1").arg(i), project.id, MessageRole::assistant,
                                        QStringLiteral("Latest on project %1").arg(i), MessageStatus::sent, at(i)));
        }
        for (int i = 0; i < 500; ++i) {
            // The draft itself travels as encoded JSON in the last argument; the text is only a
            // placeholder word.
            messages.append(ChatMessage(QStringLiteral("d-%1").arg(i), ChatSession::catchupId, MessageRole::assistant,
                                        QStringLiteral("draft"), MessageStatus::sent, at(i), {}, std::nullopt,
                                        std::nullopt, MessageKind::catchupDraft,
                                        JsonEncoder::plain().encode(draft(i))));
        }
        // The chat is filled before any view exists: 2,000 + 200 + 500 = 2,700 messages. The pane
        // is thus built once over the full account.
        chat.setThreads(threads);
        chat.setMessages(messages);
        pane.reset(ThreadPaneBinder::createPane(chat, nullptr));
        pane->resize(900, 800);
        pane->show();
        // Runs the events that show() left pending, so they don't fall into the first timed pass.
        QApplication::processEvents();
    }
    void showSidebar()
    {
        // The counts come first because the sidebar receives their raw pointer; this struct keeps
        // ownership of both.
        counts = std::make_unique<ChatNavCounts>(shell.coordinator->chat(), nullptr);
        sidebar = std::make_unique<SidebarView>(*shell.coordinator, SidebarView::Dependencies{counts.get()});
        sidebar->resize(SidebarView::columnWidth, 800);
        sidebar->show();
        QApplication::processEvents();
    }
    // One streamed turn of `deltaCount` deltas into the assistant thread, to its end.
    void streamTurn()
    {
        ChatViewModel &chat = shell.coordinator->chat();
        // The script has 501 steps, the 500 deltas and the closing done. It is built within the
        // timed turn, at the same cost with or without the sidebar.
        std::vector<test::TurnStep> script;
        for (int i = 0; i < deltaCount; ++i)
            script.push_back(test::TurnStep::of(ChatStreamEvent::delta(QStringLiteral("word%1 ").arg(i))));
        script.push_back(test::TurnStep::of(ChatStreamEvent::done(QString(), 0, 0)));
        // Replaces what earlier turns left, so each send finds exactly one script.
        shell.turns->scripts = {script};
        chat.selectThread(ChatSession::assistantId);
        chat.composer().setText(QStringLiteral("stream me a long answer"));
        chat.send(false);
        // Spins without sleeping until the turn is over, so no idle waiting enters the figure.
        // There is no time limit: a script without its final done step could keep this loop
        // running.
        while (chat.inFlightTurnCount() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    static constexpr int deltaCount = 500;
    Shell shell;
    std::unique_ptr<QWidget> pane;
    std::unique_ptr<ChatNavCounts> counts;
    std::unique_ptr<SidebarView> sidebar;
};

// The account is built once and reused by all passes. The signals are connected only after the
// setup, so the two change counters hold what the turns caused, summed over all passes and not per
// turn.
void deltas(benchmark::State &state, bool withSidebar)
{
    ChatFolderEnvironment::get();
    Account account;
    if (withSidebar)
        account.showSidebar();
    int threadChanges = 0, messageChanges = 0;
    QObject::connect(&account.shell.coordinator->chat(), &ChatViewModel::threadsChanged, [&] { ++threadChanges; });
    QObject::connect(&account.shell.coordinator->chat(), &ChatViewModel::messagesChanged, [&] { ++messageChanges; });
    for (auto _ : state)
        account.streamTurn();
    state.counters["threads_changed"] = threadChanges;
    state.counters["messages_changed"] = messageChanges;
    // A rate divides the count by the measured time, and the inversion turns that into seconds per
    // delta. Five passes make 500 × 5 = 2,500 deltas; if they took 0.25 s, the counter shows
    // 0.0001 s.
    state.counters["per_delta"] = benchmark::Counter(double(Account::deltaCount) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StreamedDeltaWithSidebar(benchmark::State &state)
{
    deltas(state, true);
}
BENCHMARK(BM_StreamedDeltaWithSidebar)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same deltas with only the thread pane on screen.
void BM_StreamedDeltaWithoutSidebar(benchmark::State &state)
{
    deltas(state, false);
}
BENCHMARK(BM_StreamedDeltaWithoutSidebar)->Unit(benchmark::kMillisecond)->Iterations(5);

// The thread list changes (a project renamed): every project row is rebuilt.
void BM_SidebarRedrawAfterAThreadChange(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    Account account;
    account.showSidebar();
    ChatViewModel &chat = account.shell.coordinator->chat();
    int round = 0;
    for (auto _ : state) {
        QList<ChatSession> threads = chat.threads();
        // The list is a copy, so the chat sees nothing until setThreads. The growing number gives
        // a new title each pass; a repeated one would leave nothing changed.
        threads.last().title = QStringLiteral("Renamed %1").arg(++round);
        chat.setThreads(threads);
        QApplication::processEvents();
        // Qt holds back deferred deletions when processEvents is called outside a running event
        // loop, so they are sent here by hand, for all objects. Otherwise widgets released with
        // deleteLater could pile up over the 30 passes and their cost would be missed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SidebarRedrawAfterAThreadChange)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
