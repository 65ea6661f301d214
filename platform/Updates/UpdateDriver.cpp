/*
 * Checks a release feed over HTTP and tells the delegate and the signals what came of it. Startup,
 * the schedule timer and both public check methods end in check(), which allows one request at a
 * time and carries along whether the user asked. The request runs as a detached coroutine that can
 * outlive the driver, so it holds only a guarded pointer and a cancellation token. The in-memory
 * driver sends no requests and only passes calls on to its delegate.
 */
#include "platform/Updates/UpdateDriver.h"

#include "core/Services/Async/Async.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/HttpClient.h"

#include <QLoggingCategory>

namespace quillstead {

FeedUpdateDriver::FeedUpdateDriver(QUrl feedUrl, QString currentBuild, QObject *parent)
    : UpdateDriver(parent)
    , m_feedUrl(std::move(feedUrl))
    , m_currentBuild(std::move(currentBuild))
{
    // Very coarse timers keep whole-second accuracy, which is plenty for an interval counted in
    // seconds.
    m_scheduleTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_scheduleTimer, &QTimer::timeout, this, [this] { check(false); });
}

FeedUpdateDriver::~FeedUpdateDriver()
{
    // Cancels the token the running request was given; the coroutine then finds its guarded
    // pointer null and touches nothing more.
    m_lifetime.cancel();
}

QUrl FeedUpdateDriver::configuredFeedUrl()
{
    const auto value = AppConfig::shared().value(AppConfig::UpdateFeedUrl);
    return value ? QUrl(*value) : QUrl();
}

void FeedUpdateDriver::start()
{
    // The switch and the interval are read once, here, so both have to be set before start().
    if (!automaticallyChecksForUpdates())
        return;
    m_scheduleTimer.start(std::chrono::duration_cast<std::chrono::milliseconds>(updateCheckInterval()));
    // The first check waits for the event loop, so start() returns before any signal is emitted
    // and the caller can still connect to them.
    QTimer::singleShot(0, this, [this] { check(false); });
}

void FeedUpdateDriver::checkForUpdatesInBackground()
{
    check(false);
}

void FeedUpdateDriver::checkForUpdates()
{
    check(true);
}

void FeedUpdateDriver::check(bool userInitiated)
{
    if (m_feedUrl.isEmpty() || !m_feedUrl.isValid()) {
        qCInfo(Log::updates, "update check skipped — feed not configured");
        Q_EMIT checkFailed(QStringLiteral("The update feed is not configured."), userInitiated);
        return;
    }
    if (m_checking)
        return;
    m_checking = true;
    QPointer<FeedUpdateDriver> self(this);
    HttpRequest request{.url = m_feedUrl};
    request.setHeader("Accept", "application/json");
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    detach(
        [](QPointer<FeedUpdateDriver> self, HttpRequest request, bool userInitiated,
           CancellationToken token) -> QCoro::Task<void> {
            const HttpResponse response = co_await HttpClient::send(request, token);
            if (!self)
                co_return;
            // Cleared before the outcome is looked at, so every return below leaves the driver
            // ready for its next check.
            self->m_checking = false;
            if (!response.isSuccess()) {
                const QString message = response.headReceived()
                    ? QStringLiteral("The update feed answered HTTP %1.").arg(response.status)
                    : response.errorString;
                qCWarning(Log::updates, "update check failed: %s", qPrintable(message));
                Q_EMIT self->checkFailed(message, userInitiated);
                co_return;
            }
            QString error;
            const auto releases = UpdateFeedRules::parse(response.body, &error);
            if (!releases) {
                qCWarning(Log::updates, "update feed unreadable: %s", qPrintable(error));
                Q_EMIT self->checkFailed(QStringLiteral("The update feed could not be read."), userInitiated);
                co_return;
            }
            const auto newest = UpdateFeedRules::newest(*releases, self->m_currentBuild);
            if (!newest) {
                qCInfo(Log::updates, "update check: no release newer than build %s", qPrintable(self->m_currentBuild));
                Q_EMIT self->noUpdateFound(userInitiated);
                co_return;
            }
            qCInfo(Log::updates, "update available: %s (build %s)", qPrintable(newest->version),
                   qPrintable(newest->build));
            // Stored before the delegate and the signal are told, so either can already read it
            // through availableRelease().
            self->setAvailableRelease(newest);
            if (auto *owner = self->delegate())
                owner->willHandleShowingUpdate(true, userInitiated);
            Q_EMIT self->updateFound(*newest, userInitiated);
        }(self, request, userInitiated, m_lifetime.token()),
        "FeedUpdateDriver.check");
}

bool InMemoryUpdateDriver::handOverDownloadedUpdate(std::function<void()> installNow)
{
    auto *owner = delegate();
    // With no delegate the answer is false and `installNow` is dropped without being called.
    return owner ? owner->willInstallUpdateOnQuit(std::move(installNow)) : false;
}

void InMemoryUpdateDriver::showUpdate(bool userInitiated)
{
    if (auto *owner = delegate())
        owner->willHandleShowingUpdate(true, userInitiated);
}

} // namespace quillstead
