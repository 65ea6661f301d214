// The catch-up screen reads the draft list on every redraw, so on an unchanged session it must cost
// about one fingerprint pass over the session's messages; and skipping one draft on a long screen
// must move one card, not rebuild every card.

#include "app/Chat/ChatViewModel.h"
#include "app/Main/Catchup/CatchupReplyCard.h"
#include "app/Main/Catchup/CatchupView.h"
#include "core/Chat/Presentation/PayloadFingerprint.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QApplication>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

CatchupDraftPayload sampleDraft(int i)
{
    CatchupDraftPayload p;
    p.channel
        = i % 3 == 0 ? QStringLiteral("email") : (i % 3 == 1 ? QStringLiteral("slack") : QStringLiteral("imessage"));
    p.sender = QStringLiteral("Sender %1").arg(i);
    p.inbound = QStringLiteral("Could you look at the plan before Friday? ").repeated(3);
    p.setDraft(QStringLiteral("Sure — I'll have it to you Thursday."));
    p.summary = QStringLiteral("Wants the **plan** by **Friday**");
    p.group = i % 4 == 0 ? QStringLiteral("flagged") : QStringLiteral("quick");
    CatchupReplyTarget target;
    target.sendable = true;
    target.emailTo = QStringLiteral("someone@example.com");
    p.replyTarget = target;
    return p;
}

QList<ChatMessage> sampleSession(int count)
{
    QList<ChatMessage> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const CatchupDraftPayload p = sampleDraft(i);
        messages.append(ChatMessage(
            QStringLiteral("draft-%1").arg(i), ChatSession::catchupId, MessageRole::assistant, p.draft(),
            MessageStatus::sent, QDateTime::fromMSecsSinceEpoch(1'760'000'000'000 + qint64(i) * 1000, Qt::UTC), {},
            std::nullopt, std::nullopt, MessageKind::catchupDraft, JsonEncoder::plain().encode(p)));
    }
    return messages;
}

void BM_CatchupDraftsOnAnUnchangedSession(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    ChatViewModel vm;
    vm.setMessages(sampleSession(2000));
    benchmark::DoNotOptimize(vm.catchupDrafts().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.catchupDrafts().size());
}
BENCHMARK(BM_CatchupDraftsOnAnUnchangedSession)->Unit(benchmark::kMicrosecond);

// The floor: the fingerprint of the same messages.
void BM_PayloadFingerprintOfTheSameDrafts(benchmark::State &state)
{
    const QList<ChatMessage> messages = sampleSession(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(payloadFingerprint(messages));
}
BENCHMARK(BM_PayloadFingerprintOfTheSameDrafts)->Unit(benchmark::kMicrosecond);

// A pass of layout can post the next one (a widget laid out asks its parent again): a screen has
// settled when a round of events posts nothing new.
void settle()
{
    for (int round = 0; round < 8; ++round)
        QApplication::processEvents();
}

// Skip one of 300 pending drafts and let the layout settle; then bring it back, off the clock.
// Each skip starts from a settled screen, so no earlier change's layout is counted.
void BM_SkipOneDraftOfThreeHundred(benchmark::State &state)
{
    ChatFolderEnvironment::get();
    ChatViewModel vm;
    vm.setMessages(sampleSession(300));
    CatchupView view(vm);
    view.resize(900, 800);
    view.show();
    settle();
    const QString id = QStringLiteral("draft-150");
    for (auto _ : state) {
        vm.updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("skipped"); });
        settle();
        state.PauseTiming();
        vm.updateCatchupDraft(id, [](CatchupDraftPayload &p) { p.userState = QStringLiteral("pending"); });
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SkipOneDraftOfThreeHundred)->Unit(benchmark::kMicrosecond);

// The floor: building one reply card from the same fixture and laying it out.
void BM_BuildOneReplyCard(benchmark::State &state)
{
    const CatchupDraftPayload p = sampleDraft(150);
    for (auto _ : state) {
        CatchupReplyCard card(QStringLiteral("draft-150"), p, p.isSendable(), {}, std::nullopt);
        card.resize(860, 300);
        card.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BuildOneReplyCard)->Unit(benchmark::kMicrosecond);

} // namespace
