// One pass of the Slack reply mirror over 200 delegated threads, each with one new reply from the
// recipient, into the application's chat (the view model through its mirror access), against its
// floor: the same 400 listing requests made bare with HttpClient, plus 200 appendAndPersist of a
// ready reply on the same chat. Goal: at most 1.5x. "uploads" is the synced copies sent per pass.
//
// Everything lives in the benchmark function and goes in reverse order of making: the chat outlives
// the mirror that points at it, the stand-in outlives every request, and each pass is awaited whole.

#include "app/Chat/ChatViewModel.h"
#include "app/Coordinator/ChatMirrorAccess.h"
#include "app/Services/Messaging/SlackMirrorService.h"
#include "core/Actions/Appliers/SlackWebApi.h"
#include "core/Chat/Payloads/ExternalReplyPayload.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/HttpClient.h"
#include "tests/support/RecordingMessaging.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SlackRoutes.h"
#include "tools/gallery/fixtures/ChatFolderEnvironment.h"

#include <QCoro/QCoroTask>
#include <QUrlQuery>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace quillstead;

namespace {

constexpr int threadCount = 200;
const QString recipient = QStringLiteral("U0MARLO001");

// One delegated Slack thread and what the floor needs to ask what the mirror asks.
struct MirroredThread
{
    QString threadId;
    QString channel;
    QString sentTs;      // the user's draft: where the thread's conversation starts
    QString historyMark; // the newest message read so far
};

ChatSession slackThread(const MirroredThread &mirrored)
{
    ChatSession thread
        = ChatSession::delegation(QStringLiteral("Marlo"), std::nullopt, ThreadChannel::slack, mirrored.channel);
    thread.id = mirrored.threadId;
    thread.recipientName = QStringLiteral("Marlo");
    thread.externalThreadRef = mirrored.channel;
    return thread;
}

// The stand-in, signed in, with 200 conversations that each start with the user's draft, and a chat
// holding their threads.
struct MirrorStandIn
{
    devbackend::DevBackend backend;
    std::optional<test::ScopedAppConfig> config;
    test::ScopedTokenProvider signIn;
    test::RecordingNotificationService notifications;
    std::unique_ptr<ChatViewModel> chat;
    std::vector<MirroredThread> threads;
    QString host;

    MirrorStandIn()
    {
        ChatFolderEnvironment::get();
        backend.start();
        host = backend.baseUrl();
        config.emplace(
            QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, host}, {AppConfig::SlackApiBaseUrl, host}});
        chat = std::make_unique<ChatViewModel>(ChatViewModel::Collaborators());
        QList<ChatSession> sessions;
        for (int i = 0; i < threadCount; ++i) {
            MirroredThread thread{QStringLiteral("bench-slack-%1").arg(i),
                                  QStringLiteral("D0BENCH%1").arg(i, 4, 10, QChar(u'0')), QString(), QString()};
            thread.sentTs = devbackend::addSlackMessage(backend, thread.channel, devbackend::slackDevSelf,
                                                        QStringLiteral("Could you send the deck?"));
            thread.historyMark = thread.sentTs;
            sessions.append(slackThread(thread));
            threads.push_back(thread);
        }
        chat->setThreads(sessions);
    }

    // A new reply from the recipient in every conversation; their timestamps, thread by thread.
    std::vector<QString> replyEverywhere(int round)
    {
        std::vector<QString> added;
        for (const MirroredThread &thread : threads)
            added.push_back(devbackend::addSlackMessage(backend, thread.channel, recipient,
                                                        QStringLiteral("Here it is, round %1.").arg(round)));
        return added;
    }

    // The threads' messages go between passes, so every pass finds the chat as the first did.
    void emptyChat() { chat->setMessages({}); }
};

QCoro::Task<qsizetype> bareListing(QString host, QString method, QUrlQuery query)
{
    HttpRequest request;
    request.method = "GET";
    request.url = SlackWebApi::methodUrl(host, method, query);
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Authorization", "Bearer xoxp-dev-1");
    const HttpResponse response = co_await HttpClient::send(std::move(request));
    co_return response.body.size();
}

// The floor's pass: the same two listings per thread, then the reply appended to the chat.
QCoro::Task<qsizetype> barePass(MirrorStandIn *standIn, SlackMirrorChat *chat, std::vector<QString> newTs)
{
    qsizetype bytes = 0;
    for (std::size_t i = 0; i < standIn->threads.size(); ++i) {
        MirroredThread &thread = standIn->threads[i];
        QUrlQuery history;
        history.addQueryItem(QStringLiteral("channel"), thread.channel);
        history.addQueryItem(QStringLiteral("limit"), QStringLiteral("20"));
        history.addQueryItem(QStringLiteral("oldest"), thread.historyMark);
        bytes += co_await bareListing(standIn->host, QStringLiteral("conversations.history"), history);
        QUrlQuery replies;
        replies.addQueryItem(QStringLiteral("channel"), thread.channel);
        replies.addQueryItem(QStringLiteral("ts"), thread.sentTs);
        replies.addQueryItem(QStringLiteral("oldest"), thread.sentTs);
        replies.addQueryItem(QStringLiteral("inclusive"), QStringLiteral("false"));
        replies.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
        bytes += co_await bareListing(standIn->host, QStringLiteral("conversations.replies"), replies);
        chat->appendAndPersist(ChatMessage::external(thread.threadId, QStringLiteral("Here it is."),
                                                     QByteArrayLiteral(R"({"channel":"slack"})"), std::nullopt));
        thread.historyMark = newTs[i];
    }
    co_return bytes;
}

void BM_SlackMirrorPass(benchmark::State &state)
{
    MirrorStandIn standIn;
    int uploads = 0;
    SlackMirrorService mirror(
        ChatFolderEnvironment::get().defaults, [&uploads](const QString &) { ++uploads; }, standIn.host);
    for (const MirroredThread &thread : standIn.threads)
        mirror.setSeenTs(thread.threadId, thread.channel, thread.sentTs, std::nullopt);
    mirror.attach(ChatMirrorAccess::of(*standIn.chat));
    // The first pass backfills (nothing before the drafts) and mints the token: not measured.
    QCoro::waitFor(mirror.pollOnce());

    int round = 0;
    int passUploads = 0;
    qsizetype mirrored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        standIn.emptyChat();
        standIn.notifications.notices.clear();
        standIn.replyEverywhere(++round);
        const int before = uploads;
        state.ResumeTiming();

        QCoro::waitFor(mirror.pollOnce());

        state.PauseTiming();
        passUploads = uploads - before;
        mirrored = standIn.notifications.notices.size();
        state.ResumeTiming();
    }
    if (mirrored != threadCount)
        state.SkipWithError("a pass did not mirror one reply per thread");
    mirror.stopPolling();
    state.counters["uploads"] = double(passUploads);
    state.counters["mirrored"] = double(mirrored);
}
BENCHMARK(BM_SlackMirrorPass)->Unit(benchmark::kMillisecond);

void BM_SlackMirrorPass_Floor_BareRequestsAndAppends(benchmark::State &state)
{
    MirrorStandIn standIn;
    SlackMirrorChat &chat = ChatMirrorAccess::of(*standIn.chat);
    int round = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        standIn.emptyChat();
        std::vector<QString> newest = standIn.replyEverywhere(++round);
        state.ResumeTiming();

        bytes = QCoro::waitFor(barePass(&standIn, &chat, std::move(newest)));
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_SlackMirrorPass_Floor_BareRequestsAndAppends)->Unit(benchmark::kMillisecond);

} // namespace
