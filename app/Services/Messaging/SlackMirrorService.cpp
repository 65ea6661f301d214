/*
 * Polls Slack for what was written in registered conversations and copies it into the chat threads
 * they belong to. A detached loop calls pollOnce, which groups eligible threads by team; pollGroup
 * takes one token per group and, for each thread, runs a one-time backfill, then lists the
 * channel, then the replies under the sent message. Listings pass through ingest and mirror into
 * the chat, and storeMark records how far reading got. These steps share m_state, which may change
 * while a coroutine waits, so entries are looked up again afterwards. A chat must be attached
 * first; without one a pass does nothing.
 */
#include "app/Services/Messaging/SlackMirrorService.h"

#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Messaging/NotificationService.h"
#include "core/Actions/Appliers/ProviderHosts.h"
#include "core/Chat/Payloads/ExternalReplyPayload.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QUrlQuery>

#include <utility>

namespace quillstead {

// The reading marks and the thread-to-team map are separate entries in the defaults. Renaming a
// key makes loadState find nothing under it and clear the matching map in memory.
const QString SlackMirrorService::defaultsKey = QStringLiteral("quillstead.slack_mirror.state.v2");
const QString SlackMirrorService::teamsDefaultsKey = QStringLiteral("quillstead.slack_mirror.thread_teams.v1");

namespace {

// Holds a raw service pointer, so the token is checked after each wait before the service is used
// again; the destructor cancels that token.
QCoro::Task<void> pollLoop(SlackMirrorService *service, CancellationToken polling)
{
    while (!polling.isCancelled()) {
        co_await service->pollOnce(polling);
        if (polling.isCancelled())
            co_return;
        // The interval counts from the end of a pass, so passes never overlap here: one that takes
        // 4 s puts the next start 19 s after its own. An interrupted sleep ends the loop.
        const bool slept = co_await Clock::shared().sleep(SlackMirrorService::pollInterval, polling);
        if (!slept)
            co_return;
    }
}

} // namespace

// m_defaults stays null, which makes defaults() resolve the shared instance at each use. The
// upload is detached, so flushUpload neither waits for it nor learns its result.
SlackMirrorService::SlackMirrorService()
    : m_upload([](const QString &state) {
        detach(UserSettingsStore::shared().setSlackMirrorState(state), "SlackMirrorService.upload");
    })
{
}

// The defaults are held by pointer and must outlive the service.
SlackMirrorService::SlackMirrorService(Defaults &defaults, SettingsUpload upload, std::optional<QString> slackHost)
    : m_defaults(&defaults)
    , m_upload(std::move(upload))
    , m_host(std::move(slackHost))
{
}

// Suspended coroutines keep their own copies of these tokens. Cancelling both sources lets them
// see, when they resume, that the service is gone, and return without touching a member.
SlackMirrorService::~SlackMirrorService()
{
    m_lifetime.cancel();
    if (m_polling)
        m_polling->cancel();
}

Defaults &SlackMirrorService::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

SlackMirrorChat *SlackMirrorService::chat() const
{
    // A null m_chatObject alone is ambiguous: the chat may never have been a QObject, or it may
    // have been destroyed. The flag tells the two apart, so a destroyed chat is reported as none.
    // A chat that is not a QObject gives no such signal and must outlive its use here.
    if (m_chatIsObject && !m_chatObject)
        return nullptr;
    return m_chat;
}

void SlackMirrorService::attach(SlackMirrorChat &chat)
{
    m_chat = &chat;
    QObject *object = dynamic_cast<QObject *>(&chat);
    m_chatObject = object;
    m_chatIsObject = object != nullptr;
    QObject::disconnect(&m_watch, nullptr, nullptr, nullptr);
    if (object)
        QObject::connect(object, &QObject::destroyed, &m_watch, [this] { stopPolling(); });
    // A successful reload saves the state again and so marks an upload as pending. Flushing here
    // sends it at once rather than at the end of the first pass.
    loadState();
    flushUpload();
}

void SlackMirrorService::start(SlackMirrorChat &chat)
{
    // Attaching comes before the polling check, so a call during polling still swaps in the given
    // chat and reloads the state, while the running loop carries on.
    attach(chat);
    if (isPolling())
        return;
    qCInfo(Log::app, "SlackMirrorService.start: polling every %llds, threads=%lld",
           static_cast<long long>(pollInterval.count()), static_cast<long long>(m_state.size()));
    m_polling = std::make_unique<CancellationSource>();
    detach(pollLoop(this, m_polling->token()), "SlackMirrorService.poll");
}

void SlackMirrorService::stopPolling()
{
    // The detached loop holds a token of this source, so cancelling is what ends it and its
    // requests. isPolling() turns false at once, even if a pass is still unwinding.
    if (m_polling)
        m_polling->cancel();
    m_polling.reset();
}

bool SlackMirrorService::isPolling() const
{
    return m_polling && !m_polling->isCancelled();
}

void SlackMirrorService::setSeenTs(const QString &threadId, const QString &channelId, const QString &ts,
                                   const std::optional<QString> &teamId)
{
    // pollOnce builds its key from this map, so the team has to be remembered here or the entry
    // inserted below would not be found. This happens even when the conversation is already
    // registered.
    if (teamId && !teamId->isEmpty()) {
        m_threadTeams.insert(threadId, *teamId);
        persistTeams();
    }
    const QString key = SlackMirrorKeys::key(threadId, channelId, teamId);
    // Inserting again would replace the entry and with it the marks and the backfilled flag, so
    // messages already mirrored could be read a second time.
    if (m_state.contains(key))
        return;
    m_state.insert(key, SlackMirrorThreadState::startingAt(ts));
    persistState();
    flushUpload();
}

void SlackMirrorService::evict(const QString &threadId)
{
    // The separator belongs to the prefix: evicting thread "t1" removes keys such as "t1|..." but
    // leaves those of "t12|..." alone.
    const QString prefix = threadId + u'|';
    m_threadTeams.remove(threadId);
    persistTeams();
    bool removed = false;
    for (auto it = m_state.begin(); it != m_state.end();) {
        if (it.key().startsWith(prefix)) {
            it = m_state.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        persistState();
        flushUpload();
    }
}

void SlackMirrorService::loadState()
{
    // Teams are loaded before the state because qualifyAll below looks up each thread's team in
    // m_threadTeams. An absent entry clears the map; one that does not decode leaves the map in
    // memory as it is.
    const std::optional<QByteArray> storedTeams = defaults().data(teamsDefaultsKey);
    if (!storedTeams) {
        m_threadTeams.clear();
    } else if (std::optional<QMap<QString, QString>> teams = SlackMirrorCoding::decodeTeams(*storedTeams)) {
        m_threadTeams = std::move(*teams);
        persistTeams();
    }
    const std::optional<QByteArray> storedState = defaults().data(defaultsKey);
    if (!storedState)
        m_state.clear();
    if (const std::optional<QByteArray> stored = storedState) {
        if (const std::optional<SlackMirrorStateMap> decoded = SlackMirrorCoding::decodeState(*stored)) {
            m_state = SlackMirrorKeys::qualifyAll(*decoded, [this](const QString &threadId) {
                const auto found = m_threadTeams.constFind(threadId);
                return found == m_threadTeams.cend() ? std::nullopt : std::optional<QString>(*found);
            });
            // Writes the keys back in their qualified form and marks the state for upload, which
            // attach() then sends.
            persistState();
        } else {
            qCWarning(Log::app,
                      "SlackMirrorService.loadState: the stored state does not decode, kept the one in memory");
        }
    }
}

void SlackMirrorService::persistState()
{
    // Saves locally on every change but only flags the synced copy. A pass that moves the marks of
    // three threads writes the defaults several times and uploads once, in flushUpload.
    defaults().setData(defaultsKey, m_encoder.encode(m_state));
    m_uploadPending = true;
}

void SlackMirrorService::persistTeams()
{
    // Sets no upload flag: the team map stays in the local defaults and is not part of the
    // uploaded JSON.
    defaults().setData(teamsDefaultsKey, SlackMirrorCoding::encodeTeams(m_threadTeams));
}

void SlackMirrorService::flushUpload()
{
    // Reads and clears the flag in one step, so a call with nothing changed since the last upload
    // sends nothing.
    if (!std::exchange(m_uploadPending, false))
        return;
    ++m_uploads;
    if (m_upload)
        m_upload(QString::fromUtf8(m_encoder.encode(m_state)));
}

QCoro::Task<void> SlackMirrorService::pollOnce(CancellationToken stop)
{
    SlackMirrorChat *current = chat();
    // The pass suspends at its requests, so a second call can arrive before the first is done. Two
    // passes reading from the same marks would mirror the same messages twice.
    if (!current || m_passRunning)
        co_return;
    QMap<QString, QList<PollEntry>> groups; // by team; "" is the group without one
    for (const ChatSession &thread : current->threads()) {
        if (thread.isAssistant() || thread.channel != ThreadChannel::slack || !thread.externalThreadRef
            || thread.status == ThreadStatus::closed)
            continue;
        // A thread without a remembered team yields an empty string, which becomes nullopt in the
        // key and selects the group without a team.
        const QString team = m_threadTeams.value(thread.id);
        const QString key = SlackMirrorKeys::key(thread.id, *thread.externalThreadRef,
                                                 team.isEmpty() ? std::nullopt : std::optional<QString>(team));
        // Only registered conversations are polled; a Slack thread with no entry has no mark to
        // read from.
        if (!m_state.contains(key))
            continue;
        groups[team].append({thread.id, *thread.externalThreadRef, key});
    }
    const CancellationToken alive = m_lifetime.token();
    // The default argument is a token that can't be cancelled. Using the lifetime token instead
    // lets the service's destruction end the requests of such a pass too.
    if (!stop.canBeCancelled())
        stop = alive;
    m_passRunning = true;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const std::optional<QString> team = group.key().isEmpty() ? std::nullopt : std::optional<QString>(group.key());
        co_await pollGroup(team, group.value(), stop);
        // Checked first and left without resetting m_passRunning, because the members no longer
        // exist. A mere stop breaks out instead, so the flag is reset and marks already moved are
        // still uploaded.
        if (alive.isCancelled())
            co_return;
        if (stop.isCancelled())
            break;
    }
    m_passRunning = false;
    flushUpload();
}

// Takes its arguments by value so that the coroutine frame owns them across its waits. Threads are
// handled one after another, and a cancelled token ends the whole group.
QCoro::Task<void> SlackMirrorService::pollGroup(std::optional<QString> team, QList<PollEntry> entries,
                                                CancellationToken stop)
{
    const CancellationToken alive = m_lifetime.token();
    std::optional<SlackToken> token;
    try {
        // A failed fetch leaves the token empty. The group is then skipped with its marks unmoved,
        // and the next pass tries again.
        SlackToken fetched = co_await m_tokens.fetchToken(team);
        token = std::move(fetched);
    } catch (...) {
    }
    if (alive.isCancelled() || stop.isCancelled() || !token)
        co_return;

    for (const PollEntry &entry : entries) {
        const auto found = m_state.constFind(entry.stateKey);
        if (found == m_state.cend())
            continue;
        // Copied because the iterator may not survive the wait in backfill, during which an
        // eviction can erase the entry.
        const SlackMirrorThreadState start = *found;

        if (!start.backfilled) {
            const bool done = co_await backfill(entry, start.ourSendTs, *token, stop);
            if (alive.isCancelled() || stop.isCancelled())
                co_return;
            // Written only while the entry still stands: an eviction meanwhile is final.
            const auto now = m_state.find(entry.stateKey);
            if (done && now != m_state.end() && !now->backfilled) {
                now->backfilled = true;
                persistState();
            }
        }

        const auto afterBackfill = m_state.constFind(entry.stateKey);
        if (afterBackfill == m_state.cend())
            continue;
        QUrlQuery history;
        history.addQueryItem(QStringLiteral("channel"), entry.channelId);
        history.addQueryItem(QStringLiteral("limit"), QStringLiteral("20"));
        history.addQueryItem(QStringLiteral("oldest"), afterBackfill->lastHistoryTs);
        // The mark is copied before the request so that ingest filters by the same value the
        // request was made with, whatever happens to the map meanwhile. The reply mark below is
        // handled the same way.
        const QString historyMark = afterBackfill->lastHistoryTs;
        const SlackWebApi::Listing historyListing
            = co_await fetch(QStringLiteral("conversations.history"), history, token->accessToken,
                             QStringLiteral("history"), entry.channelId, stop);
        if (alive.isCancelled() || stop.isCancelled())
            co_return;
        const std::optional<QString> newestHistory
            = ingest(historyListing.messages, entry.threadId, historyMark, std::nullopt, token->userId);
        // Stored after ingest has put the messages into the chat, so an interruption between the
        // two repeats messages rather than losing them.
        storeMark(entry.stateKey, &SlackMirrorThreadState::lastHistoryTs, newestHistory);

        const auto beforeReplies = m_state.constFind(entry.stateKey);
        if (beforeReplies == m_state.cend())
            continue;
        QUrlQuery replies;
        replies.addQueryItem(QStringLiteral("channel"), entry.channelId);
        replies.addQueryItem(QStringLiteral("ts"), beforeReplies->ourSendTs);
        replies.addQueryItem(QStringLiteral("oldest"), beforeReplies->lastReplyTs);
        replies.addQueryItem(QStringLiteral("inclusive"), QStringLiteral("false"));
        replies.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
        const QString replyMark = beforeReplies->lastReplyTs;
        // conversations.replies also returns the parent message, so its timestamp is handed to
        // ingest to be skipped.
        const QString parentTs = beforeReplies->ourSendTs;
        const SlackWebApi::Listing replyListing
            = co_await fetch(QStringLiteral("conversations.replies"), replies, token->accessToken,
                             QStringLiteral("replies"), entry.channelId, stop);
        if (alive.isCancelled() || stop.isCancelled())
            co_return;
        const std::optional<QString> newestReply
            = ingest(replyListing.messages, entry.threadId, replyMark, parentTs, token->userId);
        storeMark(entry.stateKey, &SlackMirrorThreadState::lastReplyTs, newestReply);
    }
}

// The member pointer picks which mark to move, lastHistoryTs or lastReplyTs. Without a timestamp,
// as after an empty or failed listing, nothing is written.
void SlackMirrorService::storeMark(const QString &key, QString SlackMirrorThreadState::*mark,
                                   const std::optional<QString> &ts)
{
    // Written only while the entry still stands: an eviction meanwhile is final.
    const auto entry = m_state.find(key);
    if (!ts || entry == m_state.end())
        return;
    (*entry).*mark = *ts;
    persistState();
}

// Mirrors what was written in the channel in the week before our message. It returns true only
// after a readable listing has been gone through; on false the backfilled flag stays unset and the
// next pass asks again.
QCoro::Task<bool> SlackMirrorService::backfill(PollEntry entry, QString ourSendTs, SlackToken token,
                                               CancellationToken stop)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channel"), entry.channelId);
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
    // Slack timestamps are seconds with a fraction, hence the division. With now at 1700000000 the
    // window of 604800 s starts at 1699395200.
    const double now = double(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
    query.addQueryItem(QStringLiteral("oldest"), SlackTimestamps::plainDecimal(now - backfillWindowSeconds));
    query.addQueryItem(QStringLiteral("latest"), ourSendTs);
    query.addQueryItem(QStringLiteral("inclusive"), QStringLiteral("false"));
    const CancellationToken alive = m_lifetime.token();
    const SlackWebApi::Listing listing
        = co_await fetch(QStringLiteral("conversations.history"), query, token.accessToken, QStringLiteral("backfill"),
                         entry.channelId, stop);
    // All reasons to give up are checked before the first message is mirrored. Nothing below
    // waits, so a backfill is never left half done by a stop.
    if (alive.isCancelled() || stop.isCancelled() || listing.outcome != SlackWebApi::Listing::Outcome::ok || !chat())
        co_return false;
    // conversations.history lists the newest message first; walking backwards appends them to the
    // thread in the order they were written.
    for (auto message = listing.messages.crbegin(); message != listing.messages.crend(); ++message) {
        if (!message->ts || *message->ts == ourSendTs || !message->text || message->text->isEmpty())
            continue;
        if (message->user && *message->user == token.userId)
            continue;
        mirror(entry.threadId, *message->text, *message->ts, QStringLiteral("Slack"));
    }
    if (!listing.messages.isEmpty())
        qCInfo(Log::app, "SlackMirrorService.backfill: %lld messages listed for channel=%s",
               static_cast<long long>(listing.messages.size()), qUtf8Printable(entry.channelId));
    co_return true;
}

QCoro::Task<SlackWebApi::Listing> SlackMirrorService::fetch(QString method, QUrlQuery query, QString token,
                                                            QString label, QString channelId, CancellationToken stop)
{
    const HttpResponse response
        = co_await SlackWebApi::list(m_host.value_or(ProviderHosts::configured().slack), std::move(token),
                                     std::move(method), std::move(query), std::move(stop));
    SlackWebApi::Listing listing;
    if (!response.headReceived()) {
        // A request that got no answer is tried again next pass, silently.
        listing.outcome = SlackWebApi::Listing::Outcome::unreadable;
        co_return listing;
    }
    // An HTTP or Slack error is logged and returned in the outcome rather than thrown. backfill
    // checks that outcome, while the two polling requests pass on just the messages.
    listing = SlackWebApi::readListing(response);
    if (listing.outcome == SlackWebApi::Listing::Outcome::http)
        qCWarning(Log::app, "SlackMirrorService.fetch: %s HTTP %d channel=%s", qUtf8Printable(label), listing.status,
                  qUtf8Printable(channelId));
    else if (listing.outcome == SlackWebApi::Listing::Outcome::slackError)
        qCWarning(Log::app, "SlackMirrorService.fetch: %s err=%s channel=%s", qUtf8Printable(label),
                  qUtf8Printable(listing.error), qUtf8Printable(channelId));
    co_return listing;
}

std::optional<QString> SlackMirrorService::ingest(const QList<SlackWebApi::ListedMessage> &messages,
                                                  const QString &threadId, const QString &oldest,
                                                  const std::optional<QString> &skipParentTs, const QString &selfUserId)
{
    // Without the chat nothing reaches the thread, so the marks stay where they are.
    if (!chat())
        return std::nullopt;
    std::optional<QString> newest;
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (!message->ts || (skipParentTs && *message->ts == *skipParentTs))
            continue;
        const QString &ts = *message->ts;
        // Drops what was already read, including a message exactly at the mark.
        if (!SlackTimestamps::isNewer(ts, oldest))
            continue;
        // A message without text does not move the mark by itself; a newer one with text carries
        // the mark past it.
        if (!message->text || message->text->isEmpty())
            continue;
        // With an empty user id nothing counts as the user's own, so such messages would be
        // mirrored as replies.
        const bool own = !selfUserId.isEmpty() && message->user && *message->user == selfUserId;
        if (!own)
            mirror(threadId, *message->text, ts, QStringLiteral("Reply"));
        // Compares rather than taking the last one visited, so the result does not depend on list
        // order. From mark 100, another person's message at 103 and the user's own at 105 give one
        // mirrored reply and a new mark of 105.
        if (!newest || SlackTimestamps::isNewer(ts, *newest))
            newest = ts;
    }
    return newest;
}

void SlackMirrorService::mirror(const QString &threadId, const QString &text, const QString &ts,
                                const QString &fallbackSender)
{
    SlackMirrorChat *current = chat();
    if (!current)
        return;
    const ChatSession *thread = nullptr;
    for (const ChatSession &candidate : current->threads())
        if (candidate.id == threadId)
            thread = &candidate;
    ExternalReplyPayload payload;
    payload.channel = ThreadChannel::slack;
    // The thread's recipient name wins over the fallback, which is used when the thread is not
    // found or has no name.
    payload.senderName = thread && thread->recipientName ? *thread->recipientName : fallbackSender;
    payload.senderHandle = thread ? thread->recipientHandle : std::nullopt;
    payload.externalTs = ts;
    std::optional<QByteArray> encoded;
    try {
        encoded = JsonEncoder::plain().encode(payload);
    } catch (const std::exception &) {
        qCWarning(Log::app, "SlackMirrorService.mirror: the reply's payload does not encode, stored without it");
    }
    const QString senderName = payload.senderName;
    // Read from the messages before the new one is appended, so the reply is linked to the
    // delegation that the thread already holds.
    const std::optional<QString> delegation = ClosureEdge::originatingDelegationId(current->messages(threadId));
    current->appendAndPersist(ChatMessage::external(threadId, text, encoded, delegation));
    current->markThreadStatus(threadId, ThreadStatus::newReply);
    qCDebug(Log::app, "SlackMirrorService.mirror: a reply of %lld characters in thread %s", qlonglong(text.size()),
            qUtf8Printable(threadId));
    // Looked up afresh because appending and marking may have changed the list, which could leave
    // the earlier pointer dangling. The notification gets the session as it stands after the
    // status change, and none is sent if the thread is gone.
    for (const ChatSession &now : current->threads()) {
        if (now.id == threadId) {
            NotificationService::shared().notifyExternalReply(now, senderName, text,
                                                              current->currentThreadId() == threadId);
            break;
        }
    }
}

} // namespace quillstead
