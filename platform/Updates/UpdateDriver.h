#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Updates/UpdateFeed.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

// The owner's answers to the update driver.
class UpdateDriverDelegate
{
public:
    virtual ~UpdateDriverDelegate() = default;
    // A downloaded update will install when the application quits; `installNow` installs it
    // and reopens the application at once. True: the delegate decides when to call it.
    virtual bool willInstallUpdateOnQuit(std::function<void()> installNow) = 0;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // The driver is about to show an update (when `handleShowingUpdate`).
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, bool userInitiated) = 0;
};

// The software-update mechanism: scheduled and on-demand checks, and the hand-over of a
// downloaded update. Lives on the main thread.
class UpdateDriver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void setDelegate(UpdateDriverDelegate *delegate) { m_delegate = delegate; }
    void setAutomaticallyChecksForUpdates(bool on) { m_automaticChecks = on; }
    void setAutomaticallyDownloadsUpdates(bool on) { m_automaticDownloads = on; }
    void setUpdateCheckInterval(std::chrono::seconds interval) { m_checkInterval = interval; }
    bool automaticallyChecksForUpdates() const { return m_automaticChecks; }
    bool automaticallyDownloadsUpdates() const { return m_automaticDownloads; }
    std::chrono::seconds updateCheckInterval() const { return m_checkInterval; }

    virtual void start() = 0;
    // A quiet check: nothing is shown unless an update is found.
    virtual void checkForUpdatesInBackground() = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;

    // The newest release found by the last check that found one.
    const std::optional<UpdateRelease> &availableRelease() const { return m_available; }

Q_SIGNALS:
    void updateFound(const quillstead::UpdateRelease &release, bool userInitiated);
    void noUpdateFound(bool userInitiated);
    void checkFailed(const QString &message, bool userInitiated);

protected:
    UpdateDriverDelegate *delegate() const { return m_delegate; }
    void setAvailableRelease(std::optional<UpdateRelease> release) { m_available = std::move(release); }

private:
    UpdateDriverDelegate *m_delegate = nullptr;
    bool m_automaticChecks = false;
    bool m_automaticDownloads = false;
    std::chrono::seconds m_checkInterval{3600};
    std::optional<UpdateRelease> m_available;
};

// The Linux driver: reads the release feed at a configured address and reports a newer
// release. It downloads and installs nothing (a package manager does that here), so it never
// hands an install over to its delegate.
class FeedUpdateDriver final : public UpdateDriver
{
    Q_OBJECT
public:
    // An empty feed address turns every check into a logged "not configured".
    FeedUpdateDriver(QUrl feedUrl, QString currentBuild, QObject *parent = nullptr);
    // Aborts a check in flight.
    ~FeedUpdateDriver() override;

    void start() override;
    void checkForUpdatesInBackground() override;
    void checkForUpdates() override;

    // The feed address from UPDATE_FEED_URL, or an empty URL when it is not configured.
    static QUrl configuredFeedUrl();

private:
    void check(bool userInitiated);

    QUrl m_feedUrl;
    QString m_currentBuild;
    QTimer m_scheduleTimer; // parent: this (member)
    bool m_checking = false;
    CancellationSource m_lifetime;
};

// A driver for tests and runs without updates: checks only count, hand-overs are made by hand.
class InMemoryUpdateDriver final : public UpdateDriver
{
    Q_OBJECT
public:
    using UpdateDriver::UpdateDriver;

    int starts = 0;
    int backgroundChecks = 0;
    int userChecks = 0;

    void start() override { ++starts; }
    void checkForUpdatesInBackground() override { ++backgroundChecks; }
    void checkForUpdates() override { ++userChecks; }

    // Plays the hand-over of a downloaded update; returns the delegate's answer.
    bool handOverDownloadedUpdate(std::function<void()> installNow);
    // Plays the driver about to show an update.
    void showUpdate(bool userInitiated);
};

} // namespace quillstead
