#include "platform/Permissions/PermissionProbes.h"

#include "core/Services/Async/Completion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QAudioDevice>
#include <QMediaDevices>

#ifdef QUILLSTEAD_HAVE_X11
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace quillstead {

namespace {

// D-Bus answers are local and quick; a stuck peer must not hold the main thread for long.
constexpr int kDbusTimeoutMs = 500;

bool hasAudioInput()
{
    return !QMediaDevices::audioInputs().isEmpty();
}

} // namespace

PermissionProbes::MicrophoneAuthorization LinuxPermissionProbes::microphoneAuthorization()
{
    // Qt 6.4 has no permission API: an input that is listed is one we may open.
    return hasAudioInput() ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::notDetermined;
}

QCoro::Task<bool> LinuxPermissionProbes::requestMicrophoneAccess()
{
    co_return hasAudioInput();
}

bool LinuxPermissionProbes::isAccessibilityEnabled()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDbusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool LinuxPermissionProbes::canPostEvents()
{
#ifdef QUILLSTEAD_HAVE_X11
    // The extension does not come and go within a display connection: ask once.
    static const bool present = [] {
        Display *display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const bool found = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
        XCloseDisplay(display);
        return found;
    }();
    return present;
#else
    return false;
#endif
}

bool LinuxPermissionProbes::requestPostEventAccess()
{
    // Nothing to ask for: posting works exactly when the extension is there.
    return canPostEvents();
}

QCoro::Task<PermissionProbes::NotificationAuthorization> LinuxPermissionProbes::notificationAuthorization()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return NotificationAuthorization::notDetermined;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kDbusTimeoutMs));
    Completion<bool> answered;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [answered](QDBusPendingCallWatcher *w) {
        answered.complete(!w->isError());
        w->deleteLater();
    });
    const bool ok = co_await answered.wait();
    co_return ok ? NotificationAuthorization::authorized : NotificationAuthorization::notDetermined;
}

QCoro::Task<bool> InMemoryPermissionProbes::requestMicrophoneAccess()
{
    ++microphoneRequests;
    co_return microphoneRequestAnswer;
}

QCoro::Task<PermissionProbes::NotificationAuthorization> InMemoryPermissionProbes::notificationAuthorization()
{
    co_return notifications;
}

} // namespace quillstead
