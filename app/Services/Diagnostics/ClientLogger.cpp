/*
 * Collects events into one queue, mirrors that queue to a state file and uploads it in batches.
 * The queue and the flags belong to the main thread; state files are read and written by jobs on a
 * one-thread pool, which hand results back through Handover slots and a queued call. Uploads wait
 * until the queue left by earlier launches has been joined in. Events leave the queue once the
 * backend has accepted them or refused them with 400, or when the cap pushes them out. Coroutines
 * may outlive the object, so after a co_await they check a QPointer before touching members.
 */
#include "app/Services/Diagnostics/ClientLogger.h"

#include "app/Services/Diagnostics/SupportLinks.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/RegularFile.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/BackendCall.h"
#include "core/Services/Http/HttpClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>

namespace quillstead {

namespace {

using namespace std::chrono_literals;

constexpr auto kLoopInterval = 60s;
constexpr auto kFlushDelay = 5s;
constexpr auto kUploadTimeout = 60s;
const QString kUploadPath = QStringLiteral("/v1/client-logs");
const QString kAnonUploadPath = QStringLiteral("/v1/client-logs/anon");

QString newUpperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString statePath(const QString &fileName)
{
    return QDir(ClientLogger::stateDir()).filePath(fileName);
}

// Far more than the queue at its cap: a larger file is not one this program wrote, and is not read.
constexpr qint64 maxStateFileBytes = 8 * 1024 * 1024;

std::optional<QByteArray> readStateFile(const QString &fileName)
{
    const RegularFile::Opened opened = RegularFile::open(statePath(fileName));
    if (!opened)
        return std::nullopt;
    // One byte past the limit is asked for, so that a file that is too long can be told from one
    // that just fits: 8388608 bytes are returned, 8388609 are refused.
    std::optional<QByteArray> bytes = RegularFile::readHead(*opened.file, maxStateFileBytes + 1);
    if (bytes && bytes->size() > maxStateFileBytes) {
        qCWarning(Log::clientLog, "state file %s is too large to read: left alone", qUtf8Printable(fileName));
        return std::nullopt;
    }
    return bytes;
}

// A failure keeps the previous file and is logged; the next change writes again.
void writeStateFile(const QString &fileName, const QByteArray &bytes)
{
    if (const auto failure = AtomicFile::writePrivate(statePath(fileName), bytes))
        qCWarning(Log::clientLog, "state file not saved: %s", qUtf8Printable(*failure));
}

// Signed in: the stored access token, refreshed first when due. Refresh failures are ignored: the
// stored token is sent anyway and the backend then refuses it. An empty token counts as none.
BackendRoute uploadRoute(bool anonymous, CancellationToken lifetime)
{
    BackendRoute route;
    route.baseKey = AppConfig::ContactsApiBaseUrl;
    route.token = anonymous ? BackendToken::none : BackendToken::storedAccess;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.timeout = kUploadTimeout;
    route.cancellation = std::move(lifetime);
    return route;
}

// Used by flushOnce() only to learn whether someone is signed in. The token itself is not passed
// on: each upload builds its own route and gets its token through that.
QCoro::Task<std::optional<QString>> currentAccessToken(CancellationToken lifetime)
{
    std::optional<QString> token = co_await BackendCall::token(uploadRoute(false, std::move(lifetime)));
    co_return token;
}

} // namespace

ClientLogger::ClientLogger(QObject *parent)
    : QObject(parent)
    , m_sessionId(newUpperUuid())
    , m_lastHarvestAt(Clock::shared().now())
{
    m_fileWork.setMaxThreadCount(1);
    // Asked for here rather than at start(), and first of the file work: until it is back, the queue
    // file is not written, so an event recorded meanwhile never writes it without the events earlier
    // launches left queued.
    m_fileWork.start([this] {
        ClientLogQueue stored;
        if (const auto bytes = readStateFile(queueFileName))
            stored = ClientLogQueue::fromJson(*bytes).value_or(ClientLogQueue());
        // Put even when the file was missing or did not parse: an empty queue still lets
        // takeStoredQueue() open the way for writes and uploads, which would otherwise wait for
        // good.
        m_storedQueue.put(std::move(stored));
        QMetaObject::invokeMethod(
            this, [this] { takeStoredQueue(); }, Qt::QueuedConnection);
    });
}

ClientLogger::~ClientLogger()
{
    m_lifetime.cancel();
    m_fileWork.waitForDone(); // its jobs use this object
}

ClientLogger &ClientLogger::shared()
{
    return SharedInstance<ClientLogger>::get();
}

void ClientLogger::start()
{
    if (m_started)
        return;
    m_started = true;

    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ClientLogger::markCleanExit);

    // Off the GUI thread, which is on its way to the first window: the previous marker is read
    // before this launch's replaces it, then the reports are taken; the events come back through
    // takeStartResult().
    const QDateTime now = Clock::shared().now();
    // Begins as not clean. Only markCleanExit() changes that, so a launch that dies leaves such a
    // marker for the next start() to examine.
    const ClientLogSessionMarker marker{m_sessionId, now.toUTC().toString(Qt::ISODate), false};
    m_fileWork.start([this, now, marker] {
        std::optional<ClientLogSessionMarker> previous;
        if (const auto bytes = readStateFile(sessionFileName))
            previous = ClientLogSessionMarker::fromJson(*bytes);
        QList<ClientLogEvent> events;
        if (const auto abnormal = ClientLogSessionMarker::abnormalExitEvent(previous, now))
            events.append(*abnormal);
        writeMarker(marker);
        events += collectHangReports(now).events;
        events += collectCrashReports(now).events;
        m_startEvents.put(std::move(events));
        QMetaObject::invokeMethod(
            this, [this] { takeStartResult(); }, Qt::QueuedConnection);
    });

    detach(runLoop(QPointer(this), m_lifetime.token()), "ClientLogger.loop");
    scheduleDebouncedFlush();
}

// Returns false when nothing is waiting, as when waitForFileWork() took the queue before the
// constructor's queued call arrived. With a and b on disk and c recorded meanwhile, the joined
// queue reads a, b, c, as far as the cap allows.
bool ClientLogger::takeStoredQueue()
{
    std::optional<ClientLogQueue> stored = m_storedQueue.take();
    if (!stored)
        return false;
    // The earlier launches' events are the older ones.
    for (const ClientLogEvent &event : std::as_const(m_queue.events))
        stored->append(event);
    m_queue = std::move(*stored);
    // Set before the write below, since persistQueue() would otherwise only note the request
    // again. Completing m_queueReadDone releases a flush waiting in flushOnce().
    m_queueRead = true;
    m_queueReadDone.complete(true);
    if (std::exchange(m_persistWhenRead, false))
        persistQueue();
    return true;
}

bool ClientLogger::takeStartResult()
{
    const std::optional<QList<ClientLogEvent>> events = m_startEvents.take();
    if (!events)
        return false;
    // The start job ran after the constructor's read on the same thread, so the stored queue has
    // been joined by now and these events go behind it.
    for (const ClientLogEvent &event : *events)
        m_queue.append(event);
    persistQueue();
    return true;
}

void ClientLogger::waitForFileWork()
{
    // The jobs finish first, but their results may still sit in the handover slots because the
    // event loop has not run. Taking them here can ask for another write, hence the second wait;
    // queued calls that arrive later find the slots empty.
    m_fileWork.waitForDone();
    // Kept in its own statement: as the right side of the || it would be skipped whenever
    // takeStartResult() returns true.
    const bool storedQueue = takeStoredQueue();
    if (takeStartResult() || storedQueue)
        m_fileWork.waitForDone();
}

void ClientLogger::record(const QString &area, const QString &event, const std::optional<ClientLogContext> &context)
{
    m_queue.append(ClientLogEvent::make(area, event, context, Clock::shared().now()));
    persistQueue();
    scheduleDebouncedFlush();
}

// The delay runs from the first request and later ones do not extend it: events recorded at 0 and
// 3 seconds both wait for the flush at 5.
void ClientLogger::scheduleDebouncedFlush()
{
    if (m_delayedFlushPending)
        return;
    m_delayedFlushPending = true;
    detach(runDelayedFlush(QPointer(this), m_lifetime.token()), "ClientLogger.delayedFlush");
}

QCoro::Task<void> ClientLogger::runDelayedFlush(QPointer<ClientLogger> self, CancellationToken token)
{
    // An interrupted sleep counts as a finished one; a logger that is gone ends the task.
    co_await Clock::shared().sleep(kFlushDelay, token);
    if (!self)
        co_return;
    // Cleared before the flush, so an event recorded while it runs gets a delayed flush of its
    // own.
    self->m_delayedFlushPending = false;
    co_await self->flush();
}

QCoro::Task<void> ClientLogger::runLoop(QPointer<ClientLogger> self, CancellationToken token)
{
    while (!token.isCancelled()) {
        co_await Clock::shared().sleep(kLoopInterval, token);
        if (!self)
            co_return;
        co_await self->harvestOSLog();
        if (!self)
            co_return;
        co_await self->harvestHangReports();
        if (!self)
            co_return;
        co_await self->harvestCrashReports();
        if (!self)
            co_return;
        co_await self->flush();
        if (!self)
            co_return;
    }
}

QCoro::Task<void> ClientLogger::flush()
{
    if (m_flushing) {
        m_flushAgain = true;
        co_return;
    }
    QPointer self(this);
    m_flushing = true;
    try {
        do {
            // Cleared at the head of each round, so a request made during the round is kept. Three
            // calls in one round set the same flag and cause one more round, not three.
            m_flushAgain = false;
            co_await flushOnce();
            if (!self)
                co_return;
        } while (m_flushAgain);
    } catch (...) {
        // Without this an exception would leave the flag set, and each later flush would return at
        // the top without sending.
        if (self)
            m_flushing = false;
        throw;
    }
    m_flushing = false;
}

QCoro::Task<void> ClientLogger::flushOnce()
{
    QPointer self(this);
    // The earlier launches' events go first.
    if (!m_queueRead) {
        co_await m_queueReadDone.wait();
        if (!self)
            co_return;
    }
    if (m_queue.isEmpty() || !m_backoff.canAttempt(Clock::shared().now()))
        co_return;
    const auto token = co_await currentAccessToken(m_lifetime.token());
    if (!self)
        co_return;
    if (!token) {
        co_await flushAnon();
        co_return;
    }
    // The batch is chosen afresh each time because the queue can grow, or lose events to its cap,
    // while an upload is awaited.
    while (!m_queue.isEmpty()) {
        const QList<ClientLogEvent> batch = m_queue.nextBatch();
        const bool accepted = co_await post(batch);
        if (!self)
            co_return;
        // A 400 ends here too: post() has dropped that batch but returns false, so the backoff
        // applies and the rest waits for a later flush.
        if (!accepted) {
            m_backoff.noteFailure(Clock::shared().now());
            co_return;
        }
        m_backoff.noteSuccess();
        dropSent(batch);
    }
}

QCoro::Task<void> ClientLogger::flushAnon()
{
    QPointer self(this);
    // Events that are not eligible stay queued for a signed-in flush. One batch is sent per call,
    // with no loop.
    const QList<ClientLogEvent> batch = ClientLogAnon::eligible(m_queue.events);
    if (batch.isEmpty())
        co_return;
    const bool accepted = co_await postAnon(batch);
    if (!self)
        co_return;
    if (accepted) {
        m_backoff.noteSuccess();
        dropSent(batch);
    } else {
        m_backoff.noteFailure(Clock::shared().now());
    }
}

void ClientLogger::dropSent(const QList<ClientLogEvent> &batch)
{
    // By equality rather than by count from the front: while the upload was awaited the queue's
    // cap may have pushed some of the batch out already, and a count would then remove events
    // that were never sent.
    m_queue.remove(batch);
    persistQueue();
}

QCoro::Task<bool> ClientLogger::post(QList<ClientLogEvent> batch)
{
    QPointer self(this);
    const Outcome outcome = co_await upload(kUploadPath, payload(batch, false), false);
    if (!self)
        co_return false;
    // A 400 is taken as final: the batch is dropped here, as a retry would send the same events.
    // Any other failure leaves it queued.
    if (outcome == Outcome::rejected) {
        qCWarning(Log::clientLog, "client-log batch rejected 400 — dropping %lld event(s)", qlonglong(batch.size()));
        dropSent(batch);
    }
    co_return outcome == Outcome::accepted;
}

QCoro::Task<bool> ClientLogger::postAnon(QList<ClientLogEvent> batch)
{
    QPointer self(this);
    const Outcome outcome = co_await upload(kAnonUploadPath, payload(batch, true), true);
    if (!self)
        co_return false;
    if (outcome == Outcome::rejected) {
        qCWarning(Log::clientLog, "anon client-log batch rejected 400 — dropping %lld event(s)",
                  qlonglong(batch.size()));
        dropSent(batch);
    }
    co_return outcome == Outcome::accepted;
}

// Sorts the answer into success, 400 and everything else. A 503 or a BackendError gives failed, so
// the events stay queued and can be tried again after the backoff.
QCoro::Task<ClientLogger::Outcome> ClientLogger::upload(QString path, QByteArray body, bool anonymous)
{
    // Unconfigured, signed out, cancelled or unanswered: a failed attempt.
    try {
        BackendRequest request{.method = "POST", .path = std::move(path), .jsonBody = std::move(body)};
        const HttpResponse response
            = co_await BackendCall::send(uploadRoute(anonymous, m_lifetime.token()), std::move(request));
        if (response.isSuccess())
            co_return Outcome::accepted;
        if (response.status == 400)
            co_return Outcome::rejected;
    } catch (const BackendError &) {
    }
    co_return Outcome::failed;
}

QByteArray ClientLogger::payload(const QList<ClientLogEvent> &batch, bool anonymous) const
{
    QJsonArray events;
    for (const ClientLogEvent &event : batch)
        events.append(event.toJson());
    QJsonObject body{{QStringLiteral("platform"), QStringLiteral("linux")},
                     {QStringLiteral("app_version"), AppVersion::current()},
                     {QStringLiteral("os_version"), osVersion()},
                     {QStringLiteral("session_id"), m_sessionId},
                     {QStringLiteral("events"), events}};
    if (anonymous)
        body.insert(QStringLiteral("install_id"), installId());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<QUrl> ClientLogger::endpointURL() const
{
    const auto base = AppConfig::shared().raw(AppConfig::ContactsApiBaseUrl);
    return base ? BackendCall::endpoint(*base, kUploadPath) : std::nullopt;
}

void ClientLogger::markCleanExit()
{
    // After the start's work: its marker must not land over the clean one, nor its events be lost.
    waitForFileWork();
    m_fileWork.start([sessionId = m_sessionId] {
        // The marker is changed only when it is this launch's own. If start() never ran, the file
        // may still describe an earlier launch, and that record is left as it is.
        if (const auto bytes = readStateFile(sessionFileName)) {
            if (auto marker = ClientLogSessionMarker::fromJson(*bytes); marker && marker->sessionId == sessionId) {
                marker->cleanExit = true;
                writeMarker(*marker);
            }
        }
    });
    persistQueue();
    m_fileWork.waitForDone(); // the process is ending
}

void ClientLogger::persistQueue()
{
    if (!m_queueRead) {
        m_persistWhenRead = true;
        return;
    }
    // A burst becomes one write: the first of three quick calls fills the empty slot and starts a
    // job, the next two only replace the waiting text, and the job writes the newest. Once the job
    // has taken it, the next call starts a new one.
    if (!m_queueWrite.put(m_queue.toJson()))
        return; // the write already asked for takes these bytes
    m_fileWork.start([this] {
        if (const std::optional<QByteArray> bytes = m_queueWrite.take())
            writeStateFile(queueFileName, *bytes);
    });
}

void ClientLogger::writeMarker(const ClientLogSessionMarker &marker)
{
    writeStateFile(sessionFileName, marker.toJson());
}

// A missing, unreadable or malformed file gives an empty set, in which case reports still in the
// folders count as new. Entries that are not strings are skipped.
QSet<QString> ClientLogger::readSeen(const QString &fileName)
{
    QSet<QString> names;
    const auto bytes = readStateFile(fileName);
    if (!bytes)
        return names;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    for (const QJsonValue &name : document.array()) {
        if (name.isString())
            names.insert(name.toString());
    }
    return names;
}

namespace {
// Sorted because a QSet has no fixed order; the same names thus give the same bytes.
QByteArray seenJson(const QSet<QString> &names)
{
    QStringList sorted(names.cbegin(), names.cend());
    std::sort(sorted.begin(), sorted.end());
    return QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact);
}
} // namespace

void ClientLogger::writeSeenHangReports(const QSet<QString> &names)
{
    writeStateFile(hangsSeenFileName, seenJson(names));
}

void ClientLogger::writeSeenCrashReports(const QSet<QString> &names)
{
    writeStateFile(crashesSeenFileName, seenJson(names));
}

QString ClientLogger::stateDir()
{
    const QString path = AppPaths::applicationSupport();
    AppPaths::ensure(path); // a failure shows as failed writes, which are ignored
    return path;
}

QString ClientLogger::osVersion()
{
    return SupportLinks::currentOSVersion();
}

// Made on first use and kept in the defaults, so later launches send the same id. A stored empty
// string counts as missing and is replaced.
QString ClientLogger::installId()
{
    if (const auto stored = Defaults::shared().string(installIdKey); stored && !stored->isEmpty())
        return *stored;
    const QString made = newUpperUuid();
    Defaults::shared().set(installIdKey, made);
    return made;
}

} // namespace quillstead
