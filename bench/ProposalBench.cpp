// Proposal cards on a chat with 10,000 loaded messages (50 threads of 200; the target thread holds
// 100 scheduled-job cards the supersede scan decodes). Each pair reports one card's cost beside its
// floor: inserting a scheduled-job card against appending the same message, and the apply routine's
// write-back of one card against one store save of that message.

#include "app/Chat/ChatInterceptionSide.h"
#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// Times the view model's proposal calls on a full chat and, beside them, the plain append or save
// underneath. loadedHistory() builds the messages once for each Chat, and ownCopy() gives the view
// model a list it can change. The insert pair loads such a list afresh in each iteration with the
// clock paused, while the write-back pair loads it once and keeps working on one inserted card.
// Threads, messages and target have to agree on the same thread ids, or the cards would not lie in
// the thread the new card goes to.
constexpr int threadCount = 50;
constexpr int perThread = 200;
// Has to equal the id that loadedHistory() and Chat form for t = 0; with another spelling the
// history would hold no cards.
const QString target = QStringLiteral("thread-0");

// Schedule, prompt and timezone are the same for both sides of a pair, so their encoded payloads
// stay comparable; only name and status are the caller's.
CronProposalPayload cron(const QString &name, ProposalStatus status)
{
    CronProposalPayload payload;
    payload.name = name;
    payload.schedule = QStringLiteral("0 8 * * 1-5");
    payload.prompt = QStringLiteral("Summarise my inbox and the calendar for today");
    payload.timezone = QStringLiteral("Europe/Berlin");
    payload.status = status;
    return payload;
}

QList<ChatMessage> loadedHistory()
{
    QList<ChatMessage> messages;
    for (int t = 0; t < threadCount; ++t) {
        const QString thread = QStringLiteral("thread-%1").arg(t);
        for (int i = 0; i < perThread; ++i) {
            // One second per message in list order: message 0 of thread 1 is number 200, so 200 s
            // after the first, and the last is 9,999 s after it.
            const QDateTime at
                = QDateTime::fromMSecsSinceEpoch(1'760'000'000'000 + qint64(t * perThread + i) * 1000, Qt::UTC);
            const QString id = QStringLiteral("loaded-%1-%2").arg(t).arg(i);
            // The even positions 0 to 198 give the 100 cards; what is left in this thread are the
            // odd ones, all from the assistant.
            if (thread == target && i % 2 == 0) {
                // Applied helpers: decoded by the scan, never superseded.
                ChatMessage card = ChatMessage::assistant(
                    thread, QStringLiteral("Scheduled helper"), MessageKind::cronProposal,
                    ProposalPayloadKinds::encode(cron(QStringLiteral("Helper %1").arg(i), ProposalStatus::applied)),
                    MessageStatus::pending, std::nullopt);
                card.id = id;
                card.createdAt = at;
                messages.append(card);
            } else {
                messages.append(ChatMessage(id, thread, i % 2 ? MessageRole::assistant : MessageRole::user,
                                            QStringLiteral("an earlier message ").repeated(4), MessageStatus::sent,
                                            at));
            }
        }
    }
    return messages;
}

// A list of its own with room to grow, as the view model's is between turns.
QList<ChatMessage> ownCopy(const QList<ChatMessage> &history)
{
    QList<ChatMessage> loaded;
    // A plain copy of history would share its buffer, and the first append under the clock would
    // then copy all 10,000 messages. The 16 spare places keep that append from growing the list as
    // well.
    loaded.reserve(history.size() + 16);
    loaded.append(history.cbegin(), history.cend());
    return loaded;
}

struct Chat
{
    Chat()
    {
        ChatFolderEnvironment::get();
        for (int t = 0; t < threadCount; ++t) {
            ChatSession thread;
            thread.id = QStringLiteral("thread-%1").arg(t);
            thread.title = thread.id;
            threads.append(thread);
        }
        // Added to the threads the view model already holds, not put in their place.
        vm.setThreads(vm.threads() + threads);
    }
    ChatViewModel vm;
    QList<ChatSession> threads;
    const QList<ChatMessage> history = loadedHistory();
};

void BM_InsertCronProposal(benchmark::State &state)
{
    Chat chat;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without a fresh list the cards of earlier iterations would pile up in the target thread,
        // and the cost would depend on the iteration count.
        chat.vm.setMessages(ownCopy(chat.history));
        // Counting up gives a name that neither the history nor an earlier iteration has used.
        const CronProposalPayload payload = cron(QStringLiteral("New helper %1").arg(++n), ProposalStatus::pending);
        state.ResumeTiming();
        benchmark::DoNotOptimize(chat.vm.proposals().insertCard(target, payload));
    }
}
BENCHMARK(BM_InsertCronProposal)->Unit(benchmark::kMicrosecond);

void BM_AppendAndPersistFloor(benchmark::State &state)
{
    Chat chat;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chat.vm.setMessages(ownCopy(chat.history));
        // Built and encoded while the clock stands, so the floor holds the append and the save
        // alone.
        const ChatMessage message = ChatMessage::assistant(
            target, QStringLiteral("Scheduled helper: New helper"), MessageKind::cronProposal,
            ProposalPayloadKinds::encode(cron(QStringLiteral("New helper %1").arg(++n), ProposalStatus::pending)),
            MessageStatus::pending, std::nullopt);
        state.ResumeTiming();
        chat.vm.interceptionSide().appendAndPersist(message);
    }
}
BENCHMARK(BM_AppendAndPersistFloor)->Unit(benchmark::kMicrosecond);

// The payload is a by-value parameter, so the coroutine owns its copy and can change it before
// handing it back.
QCoro::Task<CronProposalPayload> appliedAtOnce(CronProposalPayload payload, PolicyContext)
{
    payload.status = ProposalStatus::applied;
    payload.jobId = QStringLiteral("job-1");
    co_return payload;
}

void BM_ApplyWriteBack(benchmark::State &state)
{
    Chat chat;
    chat.vm.setMessages(ownCopy(chat.history));
    const QString id
        = chat.vm.proposals().insertCard(target, cron(QStringLiteral("Card"), ProposalStatus::pending)).second;
    for (auto _ : state) {
        state.PauseTiming();
        // The timed apply leaves the card applied; it goes back to pending off the clock, so each
        // iteration starts from the same state.
        chat.vm.proposals().persistPayload(id, cron(QStringLiteral("Card"), ProposalStatus::pending));
        state.ResumeTiming();
        // The step never suspends, so the routine has finished when the call returns.
        auto task = chat.vm.proposals().applyProposal<CronProposalPayload>(
            id, ProposalApproval::user, ChatProposals::decodeProposal<CronProposalPayload>, appliedAtOnce);
        benchmark::DoNotOptimize(task);
    }
}
BENCHMARK(BM_ApplyWriteBack)->Unit(benchmark::kMicrosecond);

void BM_SaveMessageFloor(benchmark::State &state)
{
    Chat chat;
    chat.vm.setMessages(ownCopy(chat.history));
    const QString id
        = chat.vm.proposals().insertCard(target, cron(QStringLiteral("Card"), ProposalStatus::pending)).second;
    ChatMessage message;
    // The card is copied out by its id, so the new payload below does not touch the view model's
    // list.
    for (const ChatMessage &m : chat.vm.messages()) {
        if (m.id == id)
            message = m;
    }
    // Encoded once before the loop, which leaves only the save under the clock.
    message.payload = ProposalPayloadKinds::encode(cron(QStringLiteral("Card"), ProposalStatus::applied));
    for (auto _ : state)
        ChatFolderEnvironment::get().store.saveMessageUnmeasured(message);
}
BENCHMARK(BM_SaveMessageFloor)->Unit(benchmark::kMicrosecond);

} // namespace
