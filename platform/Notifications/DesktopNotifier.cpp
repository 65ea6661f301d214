/*
 * Shows notifications over the desktop's D-Bus notification service, with a second notifier that
 * merely records them in memory. Calls to the service go through callOnce(), which turns a Qt
 * pending call into an awaitable result and reduces every failure to an empty one. Clicks come
 * back separately as a D-Bus signal, matched to a notification by the id show() returned.
 */
#include "platform/Notifications/DesktopNotifier.h"

#include "core/Services/Async/Completion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace quillstead {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 2000;

// The answer of one call, or nothing when it failed.
QCoro::Task<std::optional<QDBusMessage>> callOnce(QDBusConnection bus, QDBusMessage call)
{
    // Without a bus the answer is immediate instead of waiting for a call that cannot succeed.
    if (!bus.isConnected())
        co_return std::nullopt;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs));
    Completion<std::optional<QDBusMessage>> answered;
    // An error, the 2000 ms timeout included, completes with nothing, so the awaiting coroutine
    // does not hang. The watcher has no parent and is in the middle of its own signal, hence
    // deleteLater() rather than delete.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [answered](QDBusPendingCallWatcher *w) {
        answered.complete(w->isError() ? std::nullopt : std::optional<QDBusMessage>(w->reply()));
        w->deleteLater();
    });
    std::optional<QDBusMessage> reply = co_await answered.wait();
    co_return reply;
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject *parent)
    : DesktopNotifier(parent)
    , m_bus(std::move(bus))
{
    // QDBusConnection::connect takes its slot by name only.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
}

QCoro::Task<bool> FreedesktopNotifier::isAvailable()
{
    const std::optional<QDBusMessage> reply = co_await callOnce(
        m_bus, QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation")));
    // Getting any reply is the proof; its contents are not read.
    co_return reply.has_value();
}

QCoro::Task<std::optional<uint>> FreedesktopNotifier::show(DesktopNotification notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("com.quillstead.Quillstead")}};
    if (notification.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Order and integer types must match the Notify signature: uint 0 asks for a new notification
    // instead of replacing one, and int -1 leaves the display time to the server. The actions are
    // key and label pairs, and the key "default" is the one onActionInvoked() listens for.
    call << QStringLiteral("Quillstead") << uint(0) << QString() << notification.title << notification.body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << int(-1);
    const std::optional<QDBusMessage> reply = co_await callOnce(m_bus, std::move(call));
    if (!reply || reply->arguments().isEmpty())
        co_return std::nullopt;
    bool ok = false;
    // A first argument that is not a number counts as not shown, so no made-up id 0 gets out.
    const uint id = reply->arguments().constFirst().toUInt(&ok);
    co_return ok ? std::optional<uint>(id) : std::nullopt;
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    // The signal carries whatever id the server names, not just ids from this object; telling them
    // apart is left to the receiver.
    if (action == QLatin1String("default"))
        Q_EMIT opened(id);
}

QCoro::Task<bool> RecordingDesktopNotifier::isAvailable()
{
    const bool answer = available;
    co_return answer;
}

QCoro::Task<std::optional<uint>> RecordingDesktopNotifier::show(DesktopNotification notification)
{
    if (!available)
        co_return std::nullopt;
    // Ids follow the length of the list after appending, so the first notification gets 1 and the
    // second 2. Nothing is recorded while unavailable.
    shown.append(std::move(notification));
    const uint id = static_cast<uint>(shown.size());
    co_return id;
}

} // namespace quillstead
