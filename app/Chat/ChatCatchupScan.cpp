// The local Messages scan: its schedule, its checks and status, the two passes of draft requests,
// and the transient drafts it places and clears. It reads the database and asks for drafts; it
// never sends a reply and never uploads a draft.

#include "app/Chat/ChatCatchup.h"

#include "app/Chat/ChatCatchupRegistrations.h"
#include "app/Chat/ChatStore.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "core/Actions/Skills/CatchupSkillsCalls.h"
#include "core/Chat/Catchup/CatchupRunStatus.h"
#include "core/Chat/Catchup/ChatDBReader.h"
#include "core/Chat/Catchup/IMessageCatchup.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/OffThread.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Messages/MessagesDatabase.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <functional>

namespace quillstead {

namespace {

constexpr auto scanInterval = std::chrono::seconds(900);
// Least time in seconds between the starts of two automatic scans; a forced scan neither checks it
// nor restarts it.
constexpr qint64 throttleSeconds = 900;
// Seven days. Past this age even a partly sent draft is cleared.
constexpr qint64 transientLifetimeSeconds = 604800;
// scan() also uses this to work out which context line was the oldest in the first request, and
// its test for fewer than 5 lines is this limit plus one, so they change together.
constexpr int firstContextLimit = 4;
constexpr int secondContextLimit = 12;
const QString attachmentPlaceholder = QStringLiteral("[sent an attachment]");

struct LocalDraft
{
    QString id;
    QDateTime createdAt;
    CatchupDraftPayload payload;
};

// The filter shared by clearing and by the pending lookup: a message outside the catch-up session,
// of another kind or channel, not local, or with a payload that doesn't decode gives nothing, and
// so is neither cleared nor counted there.
std::optional<LocalDraft> localIMessageDraft(const ChatMessage &message)
{
    if (message.sessionId != ChatSession::catchupId || message.kind != MessageKind::catchupDraft || !message.payload)
        return std::nullopt;
    std::optional<CatchupDraftPayload> payload = ProposalPayloadKinds::decodeAs<CatchupDraftPayload>(*message.payload);
    if (!payload || !payload->local || payload->channel != QLatin1String("imessage"))
        return std::nullopt;
    return LocalDraft{message.id, message.createdAt, std::move(*payload)};
}

QString blockedReason(IMessageCatchupStatus status)
{
    switch (status) {
    case IMessageCatchupStatus::consentOff:
        return QStringLiteral("consent_off");
    case IMessageCatchupStatus::notConnected:
        return QStringLiteral("not_connected");
    case IMessageCatchupStatus::notConfigured:
        return QStringLiteral("not_configured");
    case IMessageCatchupStatus::noFullDiskAccess:
        return QStringLiteral("no_full_disk_access");
    default:
        return {};
    }
}

void recordScan(const QString &outcome, qsizetype candidates, qsizetype drafted,
                std::optional<IMessageCatchupStatus> blocked = std::nullopt)
{
    AnalyticsProperties properties{{QStringLiteral("outcome"), outcome},
                                   {QStringLiteral("candidate_count"), qlonglong(candidates)},
                                   {QStringLiteral("drafted_count"), qlonglong(drafted)}};
    if (blocked)
        properties.insert(QStringLiteral("blocked_reason"), blockedReason(*blocked));
    Analytics::shared().capture(QStringLiteral("imessage_catchup_scan"), properties);
}

QSet<QString> handlesOf(const QList<IMessageCandidate> &candidates)
{
    QSet<QString> out;
    for (const IMessageCandidate &c : candidates)
        out.insert(c.handle);
    return out;
}

} // namespace

// MARK: - schedule

void ChatCatchup::startIMessageCatchupSchedule()
{
    // An engaged optional marks the loop as started, so a second call doesn't start another.
    if (m_imessageScheduleTask)
        return;
    m_imessageScheduleTask.emplace();
    // The loop is detached and may outlive this object, hence a QPointer and a token instead of a
    // bare this.
    detach(scheduleLoop(QPointer<ChatCatchup>(this), m_imessageScheduleTask->token()), "ChatCatchup.scanSchedule");
}

QCoro::Task<void> ChatCatchup::scheduleLoop(QPointer<ChatCatchup> self, CancellationToken token)
{
    while (!token.isCancelled()) {
        // Sleeping first puts the first scheduled scan 900 seconds after the start. Cancellation
        // or destruction can come during the sleep, so both are checked after it.
        co_await Clock::shared().sleep(scanInterval, token);
        if (token.isCancelled() || !self)
            break;
        co_await self->runIMessageCatchup(false);
    }
}

// MARK: - checks and status

QString ChatCatchup::databasePath() const
{
    return m_databasePath.isEmpty() ? MessagesDatabase::path() : m_databasePath;
}

bool ChatCatchup::probeDatabase()
{
    // Opening for reading is the whole test. Success also leaves a mark in the defaults, which
    // lets a later failure be told apart from a database that never opened.
    QFile file(databasePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    m_defaults.set(IMessagePermissions::everConnectedKey, true);
    return true;
}

ChatCatchup::Checks ChatCatchup::checkPreconditions()
{
    const bool opened = probeDatabase();
    const bool consent = m_defaults.value(consentKey).toBool();
    const CatchupSkillsCalls *calls = SharedInstance<CatchupSkillsCalls>::find();
    const bool configured = calls && calls->isConfigured();
    const bool everConnected = m_defaults.value(IMessagePermissions::everConnectedKey).toBool();
    // The first failing check wins: with consent off and a database that doesn't open, the answer
    // is consentOff. A database that doesn't open gives noFullDiskAccess if it opened before, else
    // notConnected. Missing automation or contacts access does not fail the checks; it turns the
    // status into setupIncomplete.
    Checks checks;
    checks.automationAndContacts = IMessagePermissions::shared().automationAndContactsGranted();
    if (!consent)
        checks.failed = IMessageCatchupStatus::consentOff;
    else if (!configured)
        checks.failed = IMessageCatchupStatus::notConfigured;
    else if (!opened)
        checks.failed = everConnected ? IMessageCatchupStatus::noFullDiskAccess : IMessageCatchupStatus::notConnected;
    return checks;
}

void ChatCatchup::refreshIMessageCatchupStatus()
{
    IMessagePermissions::shared().refresh();
    const Checks checks = checkPreconditions();
    if (checks.failed) {
        setIMessageCatchupStatus(*checks.failed);
        return;
    }
    // A failed read stays on the banner until the next scan.
    if (m_status == IMessageCatchupStatus::readFailed)
        return;
    setIMessageCatchupStatus(checks.automationAndContacts ? IMessageCatchupStatus::ran
                                                          : IMessageCatchupStatus::setupIncomplete);
}

// MARK: - transient drafts

void ChatCatchup::clearTransientIMessageDrafts(const QSet<QString> &keepingHandles)
{
    // An empty keepingHandles removes the unstarted local iMessage drafts among the loaded
    // messages, whatever their age.
    const QDateTime oldest = Clock::shared().now().addSecs(-transientLifetimeSeconds);
    QSet<QString> stale;
    for (const ChatMessage &message : m_chat.loadedMessages()) {
        const std::optional<LocalDraft> draft = localIMessageDraft(message);
        if (!draft)
            continue;
        // A draft with parts out is kept like a sent one: its card offers to resume the rest.
        const bool started
            = draft->payload.userState == QLatin1String("sent") || draft->payload.sentParts.value_or(0) >= 1;
        // Age overrides both exemptions. An 8-day-old draft goes even if its handle is kept; a
        // 1-day-old one with sentParts 1 stays though its handle is not; a 1-day-old unstarted one
        // needs its handle in the set to stay.
        if (draft->createdAt < oldest || (!started && !keepingHandles.contains(draft->payload.handle)))
            stale.insert(draft->id);
    }
    if (stale.isEmpty())
        return;
    // The stored copy and the one on screen are removed separately; dropping just one would leave
    // the other behind.
    for (const QString &id : stale)
        m_store.deleteMessage(ChatSession::catchupId, id);
    m_chat.removeMessages([&](const ChatMessage &m) { return stale.contains(m.id); });
}

QHash<QString, double> ChatCatchup::pendingLocalIMessageLastAtByHandle() const
{
    // Pending drafts without localLastAt are left out, so their threads count as uncovered.
    QHash<QString, double> out;
    for (const ChatMessage &message : m_chat.loadedMessages()) {
        const std::optional<LocalDraft> draft = localIMessageDraft(message);
        if (!draft || draft->payload.userState != QLatin1String("pending") || !draft->payload.localLastAt)
            continue;
        // Two drafts for one handle keep the later time: 90 then 100, or 100 then 90, both give
        // 100.
        out[draft->payload.handle] = std::max(out.value(draft->payload.handle, 0.0), *draft->payload.localLastAt);
    }
    return out;
}

// MARK: - the scan

QCoro::Task<void> ChatCatchup::runIMessageCatchup(bool force)
{
    if (m_imessageScanInFlight) {
        qCInfo(Log::catchup, "runIMessageCatchup: scan already in flight — skipping");
        co_return;
    }
    // Raised before the first await, so a call arriving while the scan is suspended sees it.
    m_imessageScanInFlight = true;
    const QPointer<ChatCatchup> self(this);
    try {
        co_await scan(self, force);
    } catch (const std::exception &error) {
        qCCritical(Log::catchup, "runIMessageCatchup: ended by %s", error.what());
    }
    // Reached after a normal end and after a caught exception alike; a flag left up would block
    // later scans, forced ones too.
    if (self)
        self->m_imessageScanInFlight = false;
}

// Narrows the candidates step by step: unanswered threads from the database, less the dismissed,
// less those covered by a pending draft; what remains goes to the backend and comes back as cards.
// Results refer to candidates by position, so toDraft must not change once requested. self can be
// null after an await and is tested before its next use; the log and analytics calls don't need
// it.
QCoro::Task<void> ChatCatchup::scan(QPointer<ChatCatchup> self, bool force)
{
    const QDateTime now = Clock::shared().now();
    if (!force) {
        // After an automatic scan at 12:00:00, one at 12:14:59 is 899 seconds later and stops; one
        // at 12:15:00 goes on.
        if (self->m_lastIMessageAutoScanAt && self->m_lastIMessageAutoScanAt->secsTo(now) < throttleSeconds)
            co_return;
        // Stamped before the checks, so a blocked automatic scan uses up the interval too.
        self->m_lastIMessageAutoScanAt = now;
    }
    const Checks checks = self->checkPreconditions();
    if (checks.failed) {
        qCInfo(Log::catchup, "runIMessageCatchup: precondition failed (%s) — skipping",
               qPrintable(IMessageCatchupStatusCopy::caseName(*checks.failed)));
        self->setIMessageCatchupStatus(*checks.failed);
        recordScan(QStringLiteral("blocked"), 0, 0, checks.failed);
        co_return;
    }
    // Also takes back an earlier readFailed; a new read failure sets it again below.
    self->setIMessageCatchupStatus(checks.automationAndContacts ? IMessageCatchupStatus::ran
                                                                : IMessageCatchupStatus::setupIncomplete);

    // Off the GUI thread: the read can take a while on a large database.
    const QString path = self->databasePath();
    QThreadPool &pool = self->m_pool ? *self->m_pool : *QThreadPool::globalInstance();
    QList<IMessageCandidate> read;
    try {
        // Captures a copy of the path and nothing of the chat, which may be destroyed while the
        // pool thread is reading.
        std::function<QList<IMessageCandidate>()> readThreads
            = [path] { return ChatDBReader(path).unansweredInboundCandidates(5.0, 20, 6, 6); };
        read = co_await runOffThread<QList<IMessageCandidate>>(pool, std::move(readThreads));
    } catch (const ChatDBReader::ReadError &error) {
        qCCritical(Log::catchup, "runIMessageCatchup: chat.db read failed: %s", qPrintable(error.description()));
        if (self)
            self->setIMessageCatchupStatus(IMessageCatchupStatus::readFailed);
        recordScan(QStringLiteral("read_failed"), 0, 0);
        co_return;
    }
    if (!self)
        co_return;
    qCInfo(Log::catchup, "runIMessageCatchup: extracted %lld raw unanswered inbound thread(s) from chat.db",
           qlonglong(read.size()));
    if (read.isEmpty()) {
        self->clearTransientIMessageDrafts({});
        recordScan(QStringLiteral("no_candidates"), 0, 0);
        co_return;
    }

    const QHash<QString, QDateTime> dismissed = self->loadIMessageDismissed();
    const CatchupContactNames *names = SharedInstance<CatchupContactNames>::find();
    QList<IMessageCandidate> kept;
    for (IMessageCandidate candidate : read) {
        const auto at = dismissed.constFind(candidate.handle);
        // Equality counts as dismissed: with a dismissal at 10:00, a last message at 10:00 is
        // dropped and one at 10:01 brings the thread back.
        if (at != dismissed.cend() && candidate.lastAt <= *at)
            continue;
        // Without the registration, or for a handle it has no name for, the reader's sender stays.
        if (names) {
            if (const std::optional<QString> name = names->displayName(candidate.handle))
                candidate.sender = *name;
        }
        kept.append(std::move(candidate));
    }
    if (kept.isEmpty()) {
        qCInfo(Log::catchup,
               "runIMessageCatchup: all %lld thread(s) filtered out (dismissed without a newer inbound) — nothing to "
               "draft",
               qlonglong(read.size()));
        self->clearTransientIMessageDrafts({});
        recordScan(QStringLiteral("no_candidates"), 0, 0);
        co_return;
    }

    Defaults &defaults = self->m_defaults;
    // Taken over kept, before covered threads are removed, so the stored value describes the whole
    // set and can be compared with the next scan's.
    const QString fingerprint = IMessageCatchup::fingerprint(kept);
    QHash<QString, double> pending;
    // A forced scan skips the fingerprint test and leaves pending empty, so each kept thread is
    // drafted anew.
    if (!force) {
        if (defaults.value(fingerprintKey).toString() == fingerprint) {
            qCInfo(Log::catchup,
                   "runIMessageCatchup: candidate set unchanged since last drafted run — skipping draft call");
            self->clearTransientIMessageDrafts(handlesOf(kept));
            recordScan(QStringLiteral("unchanged"), kept.size(), 0);
            co_return;
        }
        pending = self->pendingLocalIMessageLastAtByHandle();
    }
    QList<IMessageCandidate> toDraft;
    for (const IMessageCandidate &c : kept) {
        const auto at = pending.constFind(c.handle);
        // Both times are compared in whole seconds. A draft with localLastAt 1000.7 counts as
        // 1000: it covers a last message at second 1000, while one at 1001 is drafted again.
        const bool covered = at != pending.cend() && qint64(*at) >= c.lastAt.toSecsSinceEpoch();
        if (!covered)
            toDraft.append(c);
    }
    if (toDraft.isEmpty()) {
        qCInfo(Log::catchup,
               "runIMessageCatchup: every candidate already covered by an on-screen draft — nothing to re-draft");
        self->clearTransientIMessageDrafts(handlesOf(kept));
        // Covered counts as done: the next automatic scan with this set stops at the unchanged
        // test.
        defaults.set(fingerprintKey, fingerprint);
        recordScan(QStringLiteral("covered"), kept.size(), 0);
        co_return;
    }

    qsizetype placeholders = 0, inboundChars = 0, withContext = 0, withExemplars = 0;
    for (const IMessageCandidate &c : toDraft) {
        placeholders += c.inbound == attachmentPlaceholder ? 1 : 0;
        inboundChars += c.inbound.size();
        withContext += c.threadContext.isEmpty() ? 0 : 1;
        withExemplars += c.toneExemplars.isEmpty() ? 0 : 1;
    }
    const qsizetype n = toDraft.size();
    qCInfo(Log::catchup,
           "runIMessageCatchup: %lld/%lld candidate(s) after dismissal + covered filters → requesting drafts",
           qlonglong(n), qlonglong(kept.size()));
    qCInfo(Log::catchup,
           "runIMessageCatchup diag: placeholder_inbound=%lld avg_inbound_chars=%lld with_context=%lld/%lld "
           "with_exemplars=%lld/%lld",
           qlonglong(placeholders), qlonglong(inboundChars / std::max<qsizetype>(1, n)), qlonglong(withContext),
           qlonglong(n), qlonglong(withExemplars), qlonglong(n));

    CatchupSkillsCalls *calls = SharedInstance<CatchupSkillsCalls>::find();
    if (!calls)
        co_return;
    QList<IMessageCatchup::DraftResult> results;
    try {
        results = co_await calls->draftIMessageCatchup(toDraft, firstContextLimit);
    } catch (const std::exception &error) {
        // The cast gives null for other exceptions, which have no status. Unless the status is 422
        // the fingerprint stays as it was, so a later automatic scan can ask for the same set
        // again.
        const auto *failure = dynamic_cast<const CatchupCallFailure *>(&error);
        qCCritical(Log::catchup, "runIMessageCatchup: draft request failed: %s",
                   failure ? qPrintable(failure->description()) : error.what());
        // A set the backend refuses is not sent again until it changes.
        if (self && failure && failure->status() == 422)
            self->m_defaults.set(fingerprintKey, fingerprint);
        recordScan(QStringLiteral("draft_failed"), n, 0);
        co_return;
    }
    if (!self)
        co_return;

    QList<qint64> needMore;
    for (const IMessageCatchup::DraftResult &r : results) {
        if (r.index < 0 || r.index >= n)
            continue;
        const QList<IMessageContextLine> &lines = toDraft[r.index].contextMessages;
        // Four lines or fewer fit in the first request, so there is no earlier context to add.
        if (lines.size() < 5)
            continue;
        // With 6 lines and a limit of 4 this is lines[2], and lines[0] and lines[1] lie before it.
        // An answer that found the oldest sent line relevant suggests that what came earlier
        // matters too.
        const std::optional<qint64> oldestSent = lines[lines.size() - firstContextLimit].rowId;
        if (oldestSent && r.contextRelevant && r.contextRelevant->contains(QString::number(*oldestSent)))
            needMore.append(r.index);
    }
    if (!needMore.isEmpty()) {
        qCInfo(Log::catchup, "runIMessageCatchup: %lld thread(s) need earlier context — second pass",
               qlonglong(needMore.size()));
        QList<IMessageCandidate> again;
        for (qint64 index : needMore)
            again.append(toDraft[index]);
        CatchupSkillsCalls *secondCalls = SharedInstance<CatchupSkillsCalls>::find();
        QList<IMessageCatchup::DraftResult> second;
        bool secondOk = false;
        if (secondCalls) {
            // A failed second pass doesn't end the scan; secondOk stays false and the first-pass
            // drafts are used.
            try {
                second = co_await secondCalls->draftIMessageCatchup(again, secondContextLimit);
                secondOk = true;
            } catch (const std::exception &) {
            }
        }
        if (!self)
            co_return;
        if (secondOk) {
            // The first answers are taken out before the second ones go in, otherwise a thread
            // could get two cards. This waits until the second call has succeeded, so a failure
            // loses nothing.
            results.removeIf([&](const IMessageCatchup::DraftResult &r) { return needMore.contains(r.index); });
            for (IMessageCatchup::DraftResult r : second) {
                if (r.index < 0 || r.index >= needMore.size())
                    continue;
                // The second request numbers its candidates from 0 in needMore order. With
                // needMore {2, 5}, its index 1 becomes 5.
                r.index = needMore[r.index];
                results.append(r);
            }
            // The second answers were appended at the end; sorting puts the cards back in
            // candidate order.
            std::stable_sort(results.begin(), results.end(),
                             [](const auto &a, const auto &b) { return a.index < b.index; });
        }
    }
    qCInfo(Log::catchup, "runIMessageCatchup: backend returned %lld draft result(s) for %lld candidate(s)",
           qlonglong(results.size()), qlonglong(n));

    // Threads in kept but not in toDraft are covered by a pending draft, whose card stays. With
    // kept A, B, C and toDraft C, A and B stay while C's unstarted old card goes before its new
    // one is placed. Waiting until now leaves the old cards up if the request fails.
    QSet<QString> keep = handlesOf(kept);
    keep.subtract(handlesOf(toDraft));
    self->clearTransientIMessageDrafts(keep);

    const QLocale locale;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const auto clock = [&](const QDateTime &at) { return CatchupRunStatus::clockTime(at, locale, zone); };
    QList<ChatMessage> placed;
    for (const IMessageCatchup::DraftResult &r : results) {
        const std::optional<CatchupDraftPayload> payload = IMessageCatchup::payload(r, toDraft, clock);
        if (!payload)
            continue;
        QByteArray bytes;
        // One payload that can't be encoded is passed over; the others are still placed.
        try {
            bytes = JsonEncoder::plain().encode(*payload);
        } catch (const EncodingError &) {
            continue;
        }
        const ChatMessage message
            = ChatMessage::assistant(ChatSession::catchupId, payload->draft(), MessageKind::catchupDraft, bytes,
                                     MessageStatus::sent, std::nullopt);
        // Saved on this computer only: a local draft never reaches the server.
        self->m_chat.saveMessageLocally(message);
        placed.append(message);
    }
    if (!placed.isEmpty())
        self->m_chat.appendMessages(placed);
    // Saved at the end, even when no card was placed, so the next automatic scan doesn't request
    // the same set again.
    defaults.set(fingerprintKey, fingerprint);
    recordScan(QStringLiteral("drafted"), kept.size(), placed.size());
    qCInfo(Log::catchup,
           "runIMessageCatchup: injected %lld transient iMessage drafts (%lld existing card(s) preserved) from %lld "
           "candidate(s)",
           qlonglong(placed.size()), qlonglong(keep.size()), qlonglong(kept.size()));
}

} // namespace quillstead
