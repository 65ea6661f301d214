/*
 * Queues usage events in memory and posts them in batches to the configured host. capture() and
 * identify() build an event from the current identity, session and super properties under m_mutex,
 * then enqueue() adds it and may schedule a flush. flush() runs from the timer or from that queued
 * call on the client's thread, and puts a batch back when the failure looks temporary. The
 * identity is loaded in the constructor and saved when it changes, while the queue lives in memory
 * alone.
 */
#include "app/Services/Diagnostics/UsageAnalyticsClient.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/AtomicFile.h"
#include "core/Services/Coding/PrivateFiles.h"
#include "core/Services/Coding/RegularFile.h"
#include "core/Services/Diagnostics/AppVersion.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>

namespace quillstead {

namespace UsageAnalyticsIds {

// The time fills the first six bytes, highest byte first, so ids sort by the millisecond they were
// made in. For 0x0123456789AB the shifts run from 40 down to 0 and the text starts
// "01234567-89ab-7". The other ten bytes are random apart from the version and variant bits, so
// ids from one millisecond differ but have no order among themselves.
QString uuidV7(qint64 unixMs)
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 6; ++i)
        bytes[i] = char((quint64(unixMs) >> (8 * (5 - i))) & 0xFF);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 6; i < 16; ++i)
        bytes[i] = char(random->bounded(256));
    bytes[6] = char(0x70 | (bytes[6] & 0x0F)); // version 7
    bytes[8] = char(0x80 | (bytes[8] & 0x3F)); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

} // namespace UsageAnalyticsIds

namespace {

const QString libraryName = QStringLiteral("quillstead-linux");

QString newId()
{
    return UsageAnalyticsIds::uuidV7(Clock::shared().now().toMSecsSinceEpoch());
}

QString timestamp()
{
    return Clock::shared().now().toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

UsageAnalyticsClient::UsageAnalyticsClient(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_timer(this)
{
    // Comes before anything that can capture, since each event copies the distinct id when it is
    // built.
    loadIdentity();
    m_timer.setInterval(m_config.flushInterval);
    // flush() is a coroutine, so the timer starts it without waiting. A tick during a running
    // flush returns at once.
    connect(&m_timer, &QTimer::timeout, this, [this] { detach(flush(), "UsageAnalytics.flush"); });
    m_timer.start();

    if (m_config.captureApplicationLifecycleEvents) {
        // Without a GUI application there are no state changes to follow; the opening event below
        // is queued all the same.
        if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            connect(application, &QGuiApplication::applicationStateChanged, this,
                    &UsageAnalyticsClient::onApplicationStateChanged);
        }
        // Queued, so that the super properties registered right after set-up ride along.
        QMetaObject::invokeMethod(
            this,
            [this] {
                capture(QStringLiteral("Application Opened"),
                        QVariantMap{{QStringLiteral("from_background"), false},
                                    {QStringLiteral("version"), AppVersion::shortVersion()},
                                    {QStringLiteral("build"), AppVersion::buildNumber()}});
            },
            Qt::QueuedConnection);
    }
}

UsageAnalyticsClient::~UsageAnalyticsClient()
{
    // Cancels a request still under way. Events left in the queue are not sent from here.
    m_lifetime.cancel();
}

void UsageAnalyticsClient::onApplicationStateChanged(Qt::ApplicationState state)
{
    // Every state other than active counts as background, so going from inactive to hidden reports
    // nothing further.
    const bool active = state == Qt::ApplicationActive;
    if (active == m_wasActive)
        return;
    m_wasActive = active;
    if (active)
        capture(QStringLiteral("Application Opened"), QVariantMap{{QStringLiteral("from_background"), true}});
    else
        capture(QStringLiteral("Application Backgrounded"));
}

void UsageAnalyticsClient::loadIdentity()
{
    std::lock_guard guard(m_mutex);
    if (!m_config.identityPath.isEmpty()) {
        // An id and a flag: a file of more than this is no identity this client wrote.
        constexpr qint64 maxIdentityBytes = 64 * 1024;
        const RegularFile::Opened opened = RegularFile::open(m_config.identityPath);
        const std::optional<QByteArray> bytes
            = opened ? RegularFile::readHead(*opened.file, maxIdentityBytes) : std::nullopt;
        if (bytes) {
            // Broken JSON gives an empty object and thus an empty id, which leads to the same new
            // identity as a missing file. A missing flag reads as not identified.
            const QJsonObject stored = QJsonDocument::fromJson(*bytes).object();
            const QString id = stored.value(QStringLiteral("distinct_id")).toString();
            if (!id.isEmpty()) {
                m_distinctId = id;
                m_identified = stored.value(QStringLiteral("identified")).toBool();
                return;
            }
        }
    }
    // Missing or unreadable: a new anonymous person.
    m_distinctId = newId();
    m_identified = false;
    saveIdentity();
}

// Called with m_mutex held. A failure only costs the id on the next start.
void UsageAnalyticsClient::saveIdentity() const
{
    // Without a path the identity lasts as long as this object, and the next start makes a new
    // one.
    if (m_config.identityPath.isEmpty())
        return;
    PrivateFiles::makeFolder(QFileInfo(m_config.identityPath).absolutePath());
    const QJsonObject stored{{QStringLiteral("distinct_id"), m_distinctId},
                             {QStringLiteral("identified"), m_identified}};
    const QByteArray bytes = QJsonDocument(stored).toJson(QJsonDocument::Compact);
    if (const auto failure = AtomicFile::writePrivate(m_config.identityPath, bytes))
        qCWarning(Log::usageAnalytics, "identity not saved: %s", qUtf8Printable(*failure));
}

void UsageAnalyticsClient::registerSuperProperties(const QVariantMap &properties)
{
    std::lock_guard guard(m_mutex);
    // Adds to what is registered: a key given again takes the new value, the others stay.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        m_superProperties.insert(it.key(), it.value());
}

// Called with m_mutex held.
QJsonObject UsageAnalyticsClient::event(const QString &name, const QVariantMap &properties,
                                        const QString &distinctId) const
{
    // Later inserts win. A property passed with the event replaces a super property of the same
    // name, and the session and library fields added last replace both.
    QJsonObject merged = QJsonObject::fromVariantMap(m_superProperties);
    const QJsonObject own = QJsonObject::fromVariantMap(properties);
    for (auto it = own.constBegin(); it != own.constEnd(); ++it)
        merged.insert(it.key(), it.value());
    if (m_sessionId)
        merged.insert(QStringLiteral("$session_id"), *m_sessionId);
    merged.insert(QStringLiteral("$lib"), libraryName);
    merged.insert(QStringLiteral("$lib_version"), AppVersion::shortVersion());
    // identify() builds its event while m_identified is still false, so that event is excepted by
    // name; otherwise it would ask for no profile at the very moment one is wanted.
    if (m_config.personProfilesForIdentifiedOnly && !m_identified && name != QLatin1String("$identify"))
        merged.insert(QStringLiteral("$process_person_profile"), false);
    // The id is a parameter because an identify event carries the new one while m_distinctId still
    // holds the old. The uuid is fixed here, so an event that is sent again after a failure keeps
    // it.
    return {
        {QStringLiteral("event"), name},        {QStringLiteral("distinct_id"), distinctId},
        {QStringLiteral("properties"), merged}, {QStringLiteral("timestamp"), timestamp()},
        {QStringLiteral("uuid"), newId()},
    };
}

// Called with m_mutex held.
void UsageAnalyticsClient::enqueue(QJsonObject event)
{
    m_queue.push_back(std::move(event));
    // The oldest events go first: with a limit of 3, adding d to a, b, c leaves b, c, d.
    while (int(m_queue.size()) > m_config.maxQueueSize)
        m_queue.pop_front();
    // The flag turns a burst of captures into one scheduled flush. The call is queued because
    // flush() locks m_mutex, which is held here, and because it has to run on the client's thread
    // whichever thread captured.
    if (int(m_queue.size()) >= m_config.flushAt && !m_flushScheduled) {
        m_flushScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    // Cleared before the flush starts, in a scope that releases the lock, so
                    // events arriving during the sending can schedule another one.
                    std::lock_guard guard(m_mutex);
                    m_flushScheduled = false;
                }
                detach(flush(), "UsageAnalytics.flush");
            },
            Qt::QueuedConnection);
    }
}

void UsageAnalyticsClient::capture(const QString &event, const std::optional<QVariantMap> &properties)
{
    std::lock_guard guard(m_mutex);
    // The parameter hides the member function of the same name, hence the explicit this.
    enqueue(this->event(event, properties.value_or(QVariantMap()), m_distinctId));
}

void UsageAnalyticsClient::identify(const QString &distinctId, const std::optional<QVariantMap> &personProperties)
{
    if (distinctId.isEmpty())
        return;
    std::lock_guard guard(m_mutex);
    QVariantMap properties;
    if (personProperties)
        properties.insert(QStringLiteral("$set"), *personProperties);
    // Sent just on the step from anonymous to identified, to tie the earlier events to the person.
    // It has to be read before m_distinctId is overwritten below.
    if (!m_identified)
        properties.insert(QStringLiteral("$anon_distinct_id"), m_distinctId);
    enqueue(event(QStringLiteral("$identify"), properties, distinctId));
    // The same person again (every start of a signed-in user) leaves the file as it is: a write
    // there would flush to disk on the way to the first window.
    const bool changed = !m_identified || m_distinctId != distinctId;
    m_distinctId = distinctId;
    m_identified = true;
    if (changed)
        saveIdentity();
}

void UsageAnalyticsClient::reset()
{
    std::lock_guard guard(m_mutex);
    // Events already queued keep the previous id, since it was written into them when they were
    // built. The super properties and the session go too, so nothing of the last person carries
    // over to the next.
    m_distinctId = newId();
    m_identified = false;
    m_superProperties.clear();
    m_sessionId.reset();
    m_sessionActivityAt = {};
    saveIdentity();
}

std::optional<QString> UsageAnalyticsClient::sessionId() const
{
    std::lock_guard guard(m_mutex);
    return m_sessionId;
}

void UsageAnalyticsClient::startSession()
{
    const QString id = newId();
    // setSessionId() takes m_mutex itself, so it is called without the lock.
    setSessionId(id);
}

void UsageAnalyticsClient::setSessionId(const QString &id)
{
    std::lock_guard guard(m_mutex);
    m_sessionId = id;
    m_sessionActivityAt = Clock::shared().now();
}

QDateTime UsageAnalyticsClient::sessionActivityAt() const
{
    std::lock_guard guard(m_mutex);
    return m_sessionActivityAt;
}

QString UsageAnalyticsClient::distinctId() const
{
    std::lock_guard guard(m_mutex);
    return m_distinctId;
}

bool UsageAnalyticsClient::isIdentified() const
{
    std::lock_guard guard(m_mutex);
    return m_identified;
}

int UsageAnalyticsClient::queuedCount() const
{
    std::lock_guard guard(m_mutex);
    return int(m_queue.size());
}

QCoro::Task<void> UsageAnalyticsClient::flush()
{
    // The flag stays set across the wait for the network, so a second flush cannot send alongside
    // the first and mix up the order. It has no lock because both callers here run on the client's
    // thread.
    if (m_flushing)
        co_return;
    m_flushing = true;
    // The client can be destroyed while the request is awaited, and this pointer then turns null.
    const QPointer<UsageAnalyticsClient> self(this);
    const QString host = m_config.host.endsWith(QLatin1Char('/')) ? m_config.host.chopped(1) : m_config.host;
    // Sends until the queue is empty or a batch has to be kept. With a batch size of 50, 120
    // events go out as 50, 50 and 20, and the next, empty batch ends the loop.
    for (;;) {
        QJsonArray batch;
        {
            // The lock ends with this block, before the wait, so captures on other threads are not
            // held up by the network.
            std::lock_guard guard(m_mutex);
            while (!m_queue.empty() && batch.size() < m_config.batchSize) {
                batch.append(m_queue.front());
                m_queue.pop_front();
            }
        }
        if (batch.isEmpty())
            break;

        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(host + QStringLiteral("/batch/"));
        request.setJsonBody(QJsonDocument(QJsonObject{
            {QStringLiteral("api_key"), m_config.projectKey},
            {QStringLiteral("batch"), batch},
            {QStringLiteral("sent_at"), timestamp()},
        }));
        const HttpResponse response = co_await HttpClient::send(request, m_lifetime.token());
        // Comes before any member is touched: if the client is gone, throwing leaves the coroutine
        // without using it.
        if (!self)
            throw OperationCancelled();
        if (response.isSuccess())
            continue;

        // No answer, 429 and the 5xx codes may pass with time. Another refusal, such as 400, would
        // meet the same batch again and block those behind it, so that batch is dropped and the
        // loop moves on.
        const bool retry = !response.headReceived() || response.status == 429 || response.status >= 500;
        if (!retry) {
            qCWarning(Log::usageAnalytics, "analytics batch of %lld events refused with status %d; dropped",
                      qlonglong(batch.size()), response.status);
            continue;
        }
        qCInfo(Log::usageAnalytics, "analytics batch not sent (status %d); kept for the next flush", response.status);
        std::lock_guard guard(m_mutex);
        // Walks backwards so that pushing to the front restores the order: for a, b, c it pushes
        // c, then b, then a, ahead of events captured meanwhile.
        for (qsizetype i = batch.size() - 1; i >= 0; --i)
            m_queue.push_front(batch.at(i).toObject());
        // Captures during the wait may have filled the queue, so the limit is applied again, and
        // the returned events, being the oldest, are the first to go.
        while (int(m_queue.size()) > m_config.maxQueueSize)
            m_queue.pop_front();
        // Stops instead of looping, which would send the same batch again at once; the timer or a
        // later capture starts the next attempt.
        break;
    }
    m_flushing = false;
}

} // namespace quillstead
