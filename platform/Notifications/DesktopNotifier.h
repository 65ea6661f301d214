#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

struct DesktopNotification
{
    QString title;
    QString body;
    // The desktop's message sound; false asks for silence.
    bool sound = true;
    bool operator==(const DesktopNotification &) const = default;
};

// Shows a notification on the desktop now. Main thread.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a notification server answers.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // The server's id of the shown notification; nothing when none answered or it refused. Never fails.
    virtual QCoro::Task<std::optional<uint>> show(DesktopNotification notification) = 0;

Q_SIGNALS:
    // The user clicked a notification this notifier showed.
    void opened(uint id);
};

// org.freedesktop.Notifications on the session bus.
class FreedesktopNotifier final : public DesktopNotifier
{
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<std::optional<uint>> show(DesktopNotification notification) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);

private:
    QDBusConnection m_bus;
};

// Records what would have been shown; tests play the server's answers and clicks.
class RecordingDesktopNotifier final : public DesktopNotifier
{
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;

    bool available = true;
    QList<DesktopNotification> shown;

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<std::optional<uint>> show(DesktopNotification notification) override;
    // The id the n-th shown notification got (0 based): n + 1.
    void simulateOpen(uint id) { Q_EMIT opened(id); }
};

} // namespace quillstead
