/*
 * Runs one chat turn and hands its reply to the caller as a queue of events. stream() returns
 * without waiting for the answer; a detached task finds the host and the access token, builds the
 * request, wakes the instance if its last known status calls for it, opens the connection with
 * retries and pushes each parsed event into a shared channel. A failure is stored in that channel
 * and thrown by next() once the queued events are drained. The caller's token and the loss of the
 * last stream copy both trigger the turn's one stop source.
 */
#include "core/Chat/Transport/ChatStreamingClient.h"

#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Transport/ChatSystemPrompts.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/Graphemes.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/BackendReachability.h"
#include "core/Services/Http/LoopbackAddress.h"
#include "core/Services/Http/RetryAfter.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "core/Services/Instance/InstanceWakePolicy.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Errors

namespace {
// Both tables are indexed by the number of the Kind and must follow the enum's order together:
// noAssistant is 2, which gives the third name and the family notConfigured.
constexpr const char *kindNames[] = {"badResponse", "notSignedIn", "noAssistant", "network", "notEventStream"};
constexpr FailureKind families[] = {FailureKind::http, FailureKind::notSignedIn, FailureKind::notConfigured,
                                    FailureKind::transport, FailureKind::decode};
} // namespace

ChatStreamingClient::StreamError::StreamError(Kind kind, int status, QNetworkReply::NetworkError code,
                                              const QString &message)
    : StreamError(kind, families[static_cast<int>(kind)], status, code, message)
{
}

// Takes the family separately for the one case the table cannot express: answerLost() keeps the
// kind network but files it under a family of its own, so a caller can tell a request that may
// have run from one that did not get through.
ChatStreamingClient::StreamError::StreamError(Kind kind, FailureKind family, int status,
                                              QNetworkReply::NetworkError code, const QString &message)
    : ClientFailure(family, describe("StreamError", kindNames[static_cast<int>(kind)], status, message), status, code)
    , m_kind(kind)
{
}

ChatStreamingClient::StreamError ChatStreamingClient::StreamError::badResponse(int status)
{
    return StreamError(Kind::badResponse, status);
}

ChatStreamingClient::StreamError ChatStreamingClient::StreamError::network(QNetworkReply::NetworkError code,
                                                                           const QString &message)
{
    return StreamError(Kind::network, 0, code, message);
}

ChatStreamingClient::StreamError ChatStreamingClient::StreamError::answerLost(QNetworkReply::NetworkError code,
                                                                              const QString &message)
{
    return StreamError(Kind::network, FailureKind::answerLost, 0, code, message);
}

ChatStreamingClient::StreamError ChatStreamingClient::StreamError::notEventStream(int status,
                                                                                  const QString &contentType)
{
    // The status is that of a success, such as 200, so the message has to carry what was wrong:
    // the content type, or a note that there was none.
    return StreamError(Kind::notEventStream, status, QNetworkReply::NoError,
                       contentType.isEmpty() ? QStringLiteral("no content type") : contentType);
}

// ------------------------------------------------------------------------------------------------
// The event stream: a queue filled by the turn's task and drained by the caller, both on one thread.

struct ChatStreamingClient::EventStream::Channel
{
    std::deque<Event> queue;
    // Set once and not taken back; from then on push() drops what it is given, while events
    // already queued can still be read.
    bool finished = false;
    // Empty after a normal end. It is kept after being thrown, so a further next() on a failed
    // stream throws it again.
    std::exception_ptr error;
    // There is one slot, so only one next() may be waiting at a time; a second would replace the
    // first, which would then not be woken.
    std::optional<Completion<bool>> waiter;

    void push(Event event)
    {
        if (finished)
            return;
        queue.push_back(std::move(event));
        wake();
    }
    void finish(std::exception_ptr failure = {})
    {
        // The first end wins: a later call can neither replace the stored error nor add one to a
        // normal end.
        if (finished)
            return;
        finished = true;
        error = std::move(failure);
        wake();
    }
    void wake()
    {
        if (waiter) {
            // Copied out and cleared before completing, because completing may resume the reader,
            // whose next() can store a new waiter straight away. Clearing afterwards would erase
            // that one and leave the reader waiting.
            const Completion<bool> w = *waiter;
            waiter.reset();
            w.complete(true);
        }
    }
};

// Only streams hold it (never the turn), so it dies with the last copy of the stream.
struct ChatStreamingClient::EventStream::Holder
{
    explicit Holder(CancellationSource source)
        : turn(std::move(source))
    {
    }
    // Copying is ruled out because each copy's destructor would cancel the turn, although streams
    // still in use depend on it.
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
    ~Holder() { turn.cancel(); }
    CancellationSource turn;
};

ChatStreamingClient::EventStream::EventStream(std::shared_ptr<Channel> channel, CancellationSource turn)
    : m_channel(std::move(channel))
    , m_holder(std::make_shared<Holder>(std::move(turn)))
{
}

QCoro::Task<std::optional<ChatStreamingClient::Event>> ChatStreamingClient::EventStream::next()
{
    // A local reference keeps the channel alive if the stream object is destroyed during the wait.
    const std::shared_ptr<Channel> channel = m_channel;
    // Checked again after each wake, since takeReady() may have taken the event in the meantime.
    // Queued events go out before the end or the error is looked at, so a reply that breaks off
    // still delivers all that arrived.
    while (channel->queue.empty() && !channel->finished) {
        const Completion<bool> arrived;
        channel->waiter = arrived;
        co_await arrived.wait();
    }
    if (!channel->queue.empty()) {
        std::optional<Event> event(std::move(channel->queue.front()));
        channel->queue.pop_front();
        co_return event;
    }
    if (channel->error)
        std::rethrow_exception(channel->error);
    co_return std::nullopt;
}

std::optional<ChatStreamingClient::Event> ChatStreamingClient::EventStream::takeReady()
{
    // An empty result means just that nothing is queued now: the turn may be running, ended or
    // failed. The stored error is not thrown here; only next() does that.
    if (m_channel->queue.empty())
        return std::nullopt;
    std::optional<Event> event(std::move(m_channel->queue.front()));
    m_channel->queue.pop_front();
    return event;
}

bool ChatStreamingClient::EventStream::isFinished() const
{
    // Also true after a failure, so a caller that drains with takeReady() still needs next() to
    // learn how the turn ended.
    return m_channel->finished && m_channel->queue.empty();
}

// ------------------------------------------------------------------------------------------------
// The turn

struct ChatStreamingClient::Turn
{
    InstanceClient instance;
    Options options;
    QString sessionId;
    QList<ChatMessage> history;
    QStringList extraSystemMessages;
    CancellationToken token; // of `stop`
    std::shared_ptr<EventStream::Channel> channel;
    // The host as it was when the turn began. Each attempt weighs it against the host stored by
    // then, which a wake probe may have changed.
    QString capturedHost;
    CancellationSource stop;               // by the caller's token or by dropping the stream
    CancellationRegistration callerCancel; // forwards the caller's cancellation to `stop`

    QUrl chatUrl(const QString &host) const
    {
        // Strict parsing makes a malformed host yield an invalid URL, which usableUrl() refuses,
        // instead of one that Qt has quietly corrected.
        return QUrl(options.gatewayScheme + QStringLiteral("://") + host + QStringLiteral("/v1/chat/completions"),
                    QUrl::StrictMode);
    }
};

namespace {

constexpr qsizetype loggedBodyChars = 500;

bool usableUrl(const QUrl &url)
{
    // isValid() alone is not enough: a relative URL, or one with no host, can also parse, yet it
    // names no peer to connect to.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

// Ends an open whose peer says nothing for too long: before the head, and between pieces of the
// body. It waits on the shared clock, so a test moves over a silence instead of sitting it out.
// Its token, not the turn's, goes to the open's stream: the turn's cancellation is passed on.
class SilenceWatch
{
public:
    SilenceWatch(const CancellationToken &turn, qint64 limitMs)
        : m_state(std::make_shared<State>())
    {
        // Must come before watch(), which starts running inside this constructor: with both times
        // still 0 the deadline would already lie in the past and the watch would fire at once.
        heard(limitMs);
        // Cancels the open without setting fired, which is how openAndRead() tells a cancelled
        // turn from a silent peer.
        m_forward = turn.onCancelled([state = m_state] { state->open.cancel(); });
        detach(watch(m_state), "ChatStreamingClient.silence");
    }
    // Ends only the sleeping wait, not the open. The state is shared, so the coroutine can still
    // read it while it winds down.
    ~SilenceWatch() { m_state->revoke.cancel(); }
    SilenceWatch(const SilenceWatch &) = delete;
    SilenceWatch &operator=(const SilenceWatch &) = delete;

    CancellationToken token() const { return m_state->open.token(); }
    // Something arrived: the silence counts from now, with this limit.
    void heard(qint64 limitMs)
    {
        m_state->heardMs = Clock::shared().monotonicMs();
        m_state->limitMs = limitMs;
    }
    bool fired() const { return m_state->fired; }
    qint64 limitMs() const { return m_state->limitMs; }

private:
    struct State
    {
        CancellationSource open;
        CancellationSource revoke;
        qint64 heardMs = 0;
        qint64 limitMs = 0;
        bool fired = false;
    };

    // One wait per limit, not per piece: a piece only moves the deadline, found when the wait ends.
    static QCoro::Task<void> watch(std::shared_ptr<State> state)
    {
        for (;;) {
            // With a limit of 30000 heard at 1000, the sleep ends at 31000; if a piece came at
            // 21000, left is 21000 + 30000 - 31000 = 20000 and it sleeps again. A new limit is
            // likewise read only when the sleep under way ends.
            const qint64 left = state->heardMs + state->limitMs - Clock::shared().monotonicMs();
            if (left <= 0) {
                // Set before the cancel, since cancelling may resume openAndRead(), which asks
                // fired() to decide between a timeout and a cancellation.
                state->fired = true;
                state->open.cancel();
                co_return;
            }
            const bool slept = co_await Clock::shared().sleep(std::chrono::milliseconds(left), state->revoke.token());
            if (!slept)
                co_return;
        }
    }

    std::shared_ptr<State> m_state;
    CancellationRegistration m_forward;
};

} // namespace

namespace {
// The stand-in backend serves the instance service and the gateway together on plain loopback HTTP;
// every other instance service hands out hosts reached over TLS.
ChatStreamingClient::Options optionsFor(const InstanceClient &instance)
{
    ChatStreamingClient::Options options;
    const QUrl service(instance.baseURL());
    // Both conditions are needed: a plain HTTP service on another host keeps the default scheme,
    // so the token is not sent in clear text over a network on its account.
    if (service.scheme() == QLatin1String("http") && isLoopbackAddress(service.host()))
        options.gatewayScheme = QStringLiteral("http");
    return options;
}
} // namespace

ChatStreamingClient::ChatStreamingClient()
    : ChatStreamingClient(InstanceClient())
{
}

ChatStreamingClient::ChatStreamingClient(InstanceClient instance)
    : m_instance(std::move(instance))
    , m_options(optionsFor(m_instance))
{
}

ChatStreamingClient::ChatStreamingClient(InstanceClient instance, Options options)
    : m_instance(std::move(instance))
    , m_options(std::move(options))
{
}

bool ChatStreamingClient::isConfigured() const
{
    // Looks only at the stored host. Being signed in is not checked, so a turn can still end with
    // notSignedIn.
    return ConnectionStore::shared().connectionHost().has_value();
}

ChatStreamingClient::EventStream ChatStreamingClient::stream(const QString &sessionId,
                                                             const QList<ChatMessage> &history,
                                                             const QStringList &attachmentIds,
                                                             const QStringList &extraSystemMessages,
                                                             CancellationToken token) const
{
    Q_UNUSED(attachmentIds); // the ids sent are those of the history's last user message
    auto turn = std::make_shared<Turn>(Turn{m_instance, m_options, sessionId, history, extraSystemMessages,
                                            CancellationToken(), std::make_shared<EventStream::Channel>(), QString()});
    // Taken afterwards because the stop source is itself a member of the turn and exists only once
    // the turn does.
    turn->token = turn->stop.token();
    // Captures the stop source and not the turn: the turn owns this registration, so holding the
    // turn in its callback would keep both alive in a circle.
    turn->callerCancel = token.onCancelled([stop = turn->stop]() mutable { stop.cancel(); });
    EventStream events(turn->channel, turn->stop);
    // The task runs up to its first wait inside this call. A missing host is therefore already in
    // the channel when the stream is returned, and shows up in next(), not as an exception from
    // stream().
    detach(runTurn(turn), "ChatStreamingClient.turn");
    return events;
}

QCoro::Task<void> ChatStreamingClient::runTurn(std::shared_ptr<Turn> turn)
{
    std::exception_ptr failure;
    try {
        const std::optional<QString> host = ConnectionStore::shared().connectionHost();
        if (!host) {
            qCCritical(Log::chat, "noAssistant — ConnectionStore.connectionHost is nil");
            throw StreamError(StreamError::Kind::noAssistant);
        }
        turn->capturedHost = *host;
        qCInfo(Log::chat, "stream: host=%s sessionId=%s", qUtf8Printable(*host), qUtf8Printable(turn->sessionId));

        // Fetched once per turn: a 401 on open is the open policy's, retried with this same token.
        BackendRoute route;
        route.token = BackendToken::access;
        const std::optional<QString> accessToken = co_await BackendCall::token(std::move(route));
        if (!accessToken) {
            qCCritical(Log::chat, "notSignedIn — validAccessToken returned nil");
            throw StreamError(StreamError::Kind::notSignedIn);
        }
        qCInfo(Log::chat, "stream: got token len=%lld", static_cast<qint64>(accessToken->size()));

        // Checked here so that a bad host fails before any polling or opening; openAndRead()
        // checks again at each attempt, as the host may change.
        const QUrl url = turn->chatUrl(*host);
        if (!usableUrl(url)) {
            qCCritical(Log::chat, "noAssistant — failed to build chat URL");
            throw StreamError(StreamError::Kind::noAssistant);
        }
        // Made once per turn, so each retry resends the same body with the same time.
        const QString currentTime
            = buildCurrentTimeSystemMessage(Clock::shared().now(), QTimeZone::systemTimeZone(), QLocale());
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        // Only a backstop: the open's silence watch, on the shared clock, ends a silent peer first.
        request.timeout
            = std::chrono::milliseconds(StreamOpenRetryPolicy::headLimitMs + StreamOpenRetryPolicy::bodySilenceLimitMs);
        request.body = QJsonDocument(requestBody(turn->history, turn->extraSystemMessages, currentTime))
                           .toJson(QJsonDocument::Compact);
        request.headers = {
            {"Content-Type", "application/json"},
            {"Accept", "text/event-stream"},
            {BackendProtocol::providerHeader, BackendProtocol::providerModel},
            {BackendProtocol::sessionHeader, turn->sessionId.toUtf8()},
        };
        BackendCall::authorise(request, *accessToken);
        qCInfo(Log::chat, "stream: POST %s", qUtf8Printable(url.toString()));
        co_await openAndRead(turn, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Each way out of the block above leads here, a cancellation included. Without this call a
    // waiting next() would not be woken.
    turn->channel->finish(failure);
}

// Polls the instance until the policy says to proceed or give up. It reports no failure: after a
// failed probe, a give-up or a cancellation it simply returns, and openAndRead() goes on to the
// open, where a cancelled turn is noticed.
QCoro::Task<void> ChatStreamingClient::awaitInstanceAwake(std::shared_ptr<Turn> turn)
{
    Clock &clock = Clock::shared();
    const qint64 start = clock.monotonicMs();
    bool announced = false;
    for (;;) {
        std::optional<InstanceClient::InstanceState> state;
        try {
            InstanceClient::InstanceState probed = co_await turn->instance.current(true, turn->token);
            state = std::move(probed);
        } catch (const std::exception &) {
            // handled below: a failed probe never stops the turn
        }
        if (!state) {
            qCWarning(Log::chat, "wake: probe failed — proceeding to open");
            co_return;
        }
        const qint64 elapsedMs = clock.monotonicMs() - start;
        switch (InstanceWakePolicy::decide(state->statusRaw, elapsedMs)) {
        case InstanceWakePolicy::PollDecision::proceed:
            if (announced)
                qCInfo(Log::chat, "wake: running after %lldms", elapsedMs);
            // Stored before returning so that the next pass of the open loop, which reads the
            // store again, can use the host the woken instance reported.
            if (state->connectionHost)
                ConnectionStore::shared().setConnectionHost(*state->connectionHost);
            co_return;
        case InstanceWakePolicy::PollDecision::giveUp:
            qCWarning(Log::chat, "wake: giving up (status=%s elapsed=%lldms) — opening anyway",
                      qUtf8Printable(state->statusRaw), elapsedMs);
            co_return;
        case InstanceWakePolicy::PollDecision::wait:
            break;
        }
        // The caller hears of the wait once per call, not at each poll, and not at all when the
        // first probe already lets the turn proceed.
        if (!announced) {
            announced = true;
            qCInfo(Log::chat, "wake: box %s — waking + polling", qUtf8Printable(state->statusRaw));
            turn->channel->push(Event::waking());
        }
        const bool slept
            = co_await clock.sleep(std::chrono::milliseconds(InstanceWakePolicy::pollIntervalMs), turn->token);
        if (!slept)
            co_return;
    }
}

QCoro::Task<void> ChatStreamingClient::openAndRead(std::shared_ptr<Turn> turn, HttpRequest request)
{
    ConnectionStore &store = ConnectionStore::shared();
    if (InstanceWakePolicy::needsProbeBeforeStream(store.lastKnownInstanceStatus()))
        co_await awaitInstanceAwake(turn);

    // Counts retries from 0 for the whole turn. A wake probe does not raise it; usedWakeProbe
    // records that one was spent.
    int attempt = 0;
    bool usedWakeProbe = false;
    bool used401Retry = false;
    std::optional<qint64> rateLimitPauseMs; // the pause a 429 set for the next attempt
    qint64 rateLimitWaitedMs = 0;
    int silentOpens = 0;
    for (;;) {
        // The host is chosen after the pause, so one stored meanwhile (a wake probe's) is used at once.
        const qint64 pauseMs = rateLimitPauseMs
            ? *std::exchange(rateLimitPauseMs, std::nullopt)
            : StreamOpenRetryPolicy::pauseBeforeAttemptMs(attempt, turn->options.jitter);
        if (pauseMs > 0) {
            qCInfo(Log::chat, "stream: retry attempt %d after %lldms", attempt, pauseMs);
            const bool slept = co_await Clock::shared().sleep(std::chrono::milliseconds(pauseMs), turn->token);
            if (!slept)
                throw OperationCancelled();
        }

        const std::optional<QString> host
            = StreamOpenRetryPolicy::hostForAttempt(turn->capturedHost, store.connectionHost());
        // No host at all becomes an empty one, which the usableUrl() check below turns into
        // noAssistant.
        const QUrl url = turn->chatUrl(host.value_or(QString()));
        if (url != request.url) {
            qCInfo(Log::chat, "stream: host changed mid-open → %s", qUtf8Printable(host.value_or(QString())));
            request.url = url;
        }
        if (!usableUrl(request.url)) {
            qCCritical(Log::chat, "noAssistant — failed to build chat URL");
            throw StreamError(StreamError::Kind::noAssistant);
        }

        // Declared first, so it outlives the stream it may stop.
        auto silence = std::make_unique<SilenceWatch>(turn->token, StreamOpenRetryPolicy::headLimitMs);
        auto stream = std::make_unique<HttpStream>(request, silence->token());
        const bool head = co_await stream->waitForHead();
        if (!head) {
            // A cancelled turn takes precedence, even if the watch has fired as well. A stream
            // cancelled by the watch alone is a silent peer and goes on to the retry rules.
            if (turn->token.isCancelled() || (stream->isCancelled() && !silence->fired()))
                throw OperationCancelled();
            BackendReachability &reachability = BackendReachability::shared();
            // Read before noteAnswered(false), or this failure could count as its own earlier
            // evidence.
            const bool knownUnreachable = reachability.state() == BackendReachability::State::unreachable;
            reachability.noteAnswered(false);
            const bool silent = silence->fired() || stream->error() == QNetworkReply::TimeoutError;
            // When the watch cancels the stream, its own error need not be a timeout, and a
            // cancellation is not retryable. Naming it TimeoutError makes both kinds of silence
            // follow the same rules.
            const QNetworkReply::NetworkError error = silent ? QNetworkReply::TimeoutError : stream->error();
            const QString why = silence->fired() ? QStringLiteral("no answer within %1 ms").arg(silence->limitMs())
                                                 : stream->errorString();
            // A request that left may be running the turn already: sent again, it would run twice.
            if (stream->requestSent()) {
                qCWarning(Log::chat,
                          "stream: the request went out and no answer came (error %d) — not sending it again",
                          static_cast<int>(error));
                throw StreamError::answerLost(error, why);
            }
            // Raised before it is compared: if two silent opens were allowed, the first would give
            // 1 < 2 and be retried, the second 2 < 2 and end the turn. The count is not reset by
            // other errors in between.
            silentOpens += silent ? 1 : 0;
            const bool retry = isRetryableNetworkError(error) && attempt <= StreamOpenRetryPolicy::lastAttempt - 1
                && silentOpens < StreamOpenRetryPolicy::silentOpensAllowed;
            if (retry && StreamOpenRetryPolicy::endsAtUnreachable(error, knownUnreachable)) {
                qCWarning(Log::chat, "stream: network error %d and nothing answered since the last — giving up",
                          static_cast<int>(error));
                throw StreamError::network(error, why);
            }
            if (retry) {
                qCWarning(Log::chat, "stream: network error %d, retrying", static_cast<int>(error));
                ++attempt;
                continue;
            }
            if (silent)
                qCWarning(Log::chat, "stream: %d opens without an answer — giving up", silentOpens);
            throw StreamError::network(error, why);
        }
        // The head is in, so from here the limit between body pieces applies.
        silence->heard(StreamOpenRetryPolicy::bodySilenceLimitMs);

        const int status = stream->status();
        qCInfo(Log::chat, "stream: HTTP %d attempt=%d", status, attempt);
        if (status >= 200 && status <= 299) {
            // A success counts as the backend's answer only once its body proves to be the chat's
            // stream: behind a captive portal every request is answered, by the portal.
            const QByteArray contentType = stream->header("Content-Type");
            if (StreamOpenRetryPolicy::isPageType(contentType)) {
                qCWarning(Log::chat, "stream: HTTP %d answered with %s, not an event stream", status,
                          contentType.left(64).constData());
                BackendReachability::shared().noteAnswered(false);
                throw StreamError::notEventStream(status, QString::fromLatin1(contentType.left(64)));
            }
            // Each event goes to the caller as soon as it is parsed, so a failure later on cannot
            // take back what was already delivered.
            EventStreamReader reader([channel = turn->channel](Event event) { channel->push(std::move(event)); });
            bool heardEvents = false;
            for (;;) {
                const std::optional<QByteArray> piece = co_await stream->read();
                // Reading stops at the end of the body or when feed() refuses more, even if the
                // peer keeps the connection open.
                if (!piece || !reader.feed(*piece))
                    break;
                silence->heard(StreamOpenRetryPolicy::bodySilenceLimitMs);
                // Noted at the first event rather than at the end, so a long reply counts as an
                // answer while it is still running.
                if (!heardEvents && reader.sawData()) {
                    heardEvents = true;
                    BackendReachability::shared().noteAnswered(true);
                }
            }
            // A reply that reached its end marker stands even if the turn was cancelled just
            // after. Silence is no cancellation either: it falls through, and the text so far is
            // kept.
            if (!reader.sawDone() && (turn->token.isCancelled() || (stream->isCancelled() && !silence->fired())))
                throw OperationCancelled();
            // A whole body, or one past the reader's limits, without a single event is another
            // service's answer; one that broke off before any is a reply cut off.
            const bool ended = reader.tooLong() || stream->finishedCleanly();
            if (!reader.sawData() && ended) {
                qCWarning(Log::chat, "stream: HTTP %d with %lld bytes of %s and no event — not an event stream", status,
                          reader.totalBytes(), contentType.isEmpty() ? "no type" : contentType.left(64).constData());
                BackendReachability::shared().noteAnswered(false);
                throw StreamError::notEventStream(status, QString::fromLatin1(contentType.left(64)));
            }
            // Reached with the flag still false when feed() ended the loop on the very piece that
            // brought the first event, as with a short reply in one piece, or when the body broke
            // off before any event.
            if (!heardEvents)
                BackendReachability::shared().noteAnswered(true);
            if (reader.tooLong()) {
                // Closed rather than read to its end: the transport would hold all it is sent.
                qCWarning(Log::chat, "stream: reply past %lld characters — closing it there",
                          static_cast<qint64>(EventStreamReader::replyTextLimit));
                reader.finish(true);
                co_return;
            }
            if (silence->fired())
                qCWarning(Log::chat, "stream: no byte for %lld ms — the reply stops here", silence->limitMs());
            // Qt cannot prove the end of a chunked body: without "[DONE]" such a reply counts as cut off.
            reader.finish(stream->endConfirmed());
            co_return;
        }
        // An error status is still an answer, so the backend counts as reachable whatever is
        // decided next.
        BackendReachability::shared().noteAnswered(true);

        // Were lastAttempt 3, attempts 0, 1 and 2 could be followed by another and attempt 3 would
        // be the last, four opens in all.
        const bool attemptsLeft = attempt <= StreamOpenRetryPolicy::lastAttempt - 1;
        StreamOpenRetryPolicy::Decision decision
            = StreamOpenRetryPolicy::decide(status, attemptsLeft, used401Retry, usedWakeProbe);
        if (status == 429 && decision == StreamOpenRetryPolicy::Decision::retry) {
            const QByteArray asked = stream->header("Retry-After");
            // The ordinary pause is asked for attempt + 1 because attempt is raised only in the
            // switch below. The time already waited goes in too, so the decision covers the whole
            // turn; no value back means giving up.
            rateLimitPauseMs = StreamOpenRetryPolicy::pauseAfterRateLimitMs(
                RetryAfter::delay(asked, Clock::shared().now()),
                StreamOpenRetryPolicy::pauseBeforeAttemptMs(attempt + 1, turn->options.jitter), rateLimitWaitedMs);
            if (rateLimitPauseMs) {
                rateLimitWaitedMs += *rateLimitPauseMs;
            } else {
                qCWarning(Log::chat, "stream: 429 with Retry-After=%s — more than a turn waits, giving up",
                          asked.left(64).constData());
                decision = StreamOpenRetryPolicy::Decision::fail;
            }
        }
        switch (decision) {
        case StreamOpenRetryPolicy::Decision::retryAfterWakeProbe:
            qCWarning(Log::chat, "stream: %d on open — probing wake before retrying", status);
            // Closes the failed answer before polling, which can take a while. The stream goes
            // first because it holds the token of the watch.
            stream.reset();
            silence.reset();
            co_await awaitInstanceAwake(turn);
            usedWakeProbe = true;
            continue;
        case StreamOpenRetryPolicy::Decision::retry:
            qCWarning(Log::chat, "stream: retryable %d, will retry", status);
            ++attempt;
            continue;
        case StreamOpenRetryPolicy::Decision::retryConsuming401Budget:
            qCWarning(Log::chat, "stream: 401 on open — possible cold JWKS on box, retrying once");
            ++attempt;
            used401Retry = true;
            continue;
        case StreamOpenRetryPolicy::Decision::fail:
            break;
        }

        // Give up: log the head of the failing body.
        QString bodyText;
        // Pieces of 400 characters would stop this at 800, past the limit, and the log line then
        // cuts the text to 500. A piece that is not UTF-8 by itself is left out, and the silence
        // watch still bounds the reading.
        while (bodyText.size() <= loggedBodyChars) {
            const std::optional<QByteArray> piece = co_await stream->read();
            if (!piece)
                break;
            if (const std::optional<QString> text = decodeUtf8Strict(*piece))
                bodyText += *text;
        }
        qCCritical(Log::chat, "stream: badResponse %d body=%s", status,
                   qUtf8Printable(Graphemes::left(bodyText, loggedBodyChars)));
        throw StreamError::badResponse(status);
    }
}

// ------------------------------------------------------------------------------------------------
// The request

QJsonObject ChatStreamingClient::requestBody(const QList<ChatMessage> &history, const QStringList &extraSystemMessages,
                                             const QString &currentTimeMessage)
{
    auto message = [](const QString &role, const QString &content) {
        return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
    };
    const QString system = QStringLiteral("system");
    // The order is fixed: action prompt, current time, the extra system messages, then the history
    // from oldest to newest as given.
    QJsonArray messages{message(system, ChatSystemPrompts::actionTagPrompt()), message(system, currentTimeMessage)};
    for (const QString &extra : extraSystemMessages)
        messages.append(message(system, extra));

    // Stays -1 when the history has no user message; then no index matches and attachment_ids is
    // left out. An external message does not count, though it is sent under the user role.
    qsizetype lastUser = -1;
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].role == MessageRole::user) {
            lastUser = i;
            break;
        }
    }
    QStringList sentAttachmentIds;
    for (qsizetype i = 0; i < history.size(); ++i) {
        const ChatMessage &m = history[i];
        if (m.role == MessageRole::assistant) {
            messages.append(message(QStringLiteral("assistant"), m.body));
            continue;
        }
        // The prefix is what sets an external reply apart, as everything not from the assistant is
        // sent as user.
        const QString text = m.role == MessageRole::external ? QStringLiteral("[external reply] ") + m.body : m.body;
        QString content = text;
        if (!m.attachmentIds.isEmpty()) {
            // Only the last user message sends its ids as real attachments; elsewhere they become
            // text. An earlier "Look" with ids a and b ends in "[attachment context: a, b]", and
            // an empty one becomes "[user shared attachment(s): a, b]". An external message has
            // its prefix and so is not empty here.
            if (i == lastUser) {
                sentAttachmentIds = m.attachmentIds;
            } else {
                const QString joined = m.attachmentIds.join(QStringLiteral(", "));
                content = text.isEmpty() ? QStringLiteral("[user shared attachment(s): ") + joined + u']'
                                         : text + QStringLiteral("\n\n[attachment context: ") + joined + u']';
            }
        }
        messages.append(message(QStringLiteral("user"), content));
    }

    QJsonObject body{
        {QStringLiteral("model"), BackendProtocol::modelName},
        {QStringLiteral("messages"), messages},
        {QStringLiteral("stream"), true},
        {QStringLiteral("stream_options"), QJsonObject{{QStringLiteral("include_usage"), true}}},
        {QStringLiteral("max_completion_tokens"), BackendProtocol::maxCompletionTokens},
    };
    if (!sentAttachmentIds.isEmpty())
        body.insert(QStringLiteral("attachment_ids"), QJsonArray::fromStringList(sentAttachmentIds));
    return body;
}

QString ChatStreamingClient::buildCurrentTimeSystemMessage(const QDateTime &now, const QTimeZone &zone,
                                                           const QLocale &locale)
{
    // The date is taken after conversion to the zone: at 23:30 UTC, two hours ahead, it already
    // names the next day, while the UTC time beside it shows the old one. Day and month names
    // follow the locale.
    const QString localDate = locale.toString(now.toTimeZone(zone).date(), QStringLiteral("dddd, MMMM d, yyyy"));
    const QString utc = now.toUTC().toString(Qt::ISODate);
    return QStringLiteral("Current wall clock: ") + localDate + QStringLiteral(" (") + utc
        + QStringLiteral(", timezone ") + QString::fromUtf8(zone.id())
        + QStringLiteral(").\nUse this — not your training cutoff — for any date math, calendar lookups, cron "
                         "schedules, or reminder timing. When the user says \"today\", \"tomorrow\", \"this week\", "
                         "\"next Friday\", etc., interpret those relative to the date above in their local timezone.");
}

// Asked only for requests that did not leave, since openAndRead() has thrown answerLost for the
// others by then. Errors not listed, such as a cancelled operation, end the turn at once.
bool ChatStreamingClient::isRetryableNetworkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

} // namespace quillstead
