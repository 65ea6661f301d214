#include "platform/Permissions/PermissionProbes.h"

#include "core/Services/Async/Completion.h"
#include "platform/Media/MediaModule.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#ifdef QUILLSTEAD_HAVE_X11
#include "platform/Desktop/QtX11Display.h"
#include "platform/Libraries/X11ExtensionLibraries.h"
#endif

namespace quillstead {

namespace {

// D-Bus answers are local and quick; a stuck peer must not hold the main thread for long.
constexpr int kDbusTimeoutMs = 500;

const QString kA11yBusService = QStringLiteral("org.a11y.Bus");
const QString kA11yBusPath = QStringLiteral("/org/a11y/bus");
const QString kA11yStatus = QStringLiteral("org.a11y.Status");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Without the media module no microphone can be opened at all.
bool audioInputListed()
{
    const MediaModule *media = MediaModule::get();
    return media && media->hasAudioInput();
}

#ifdef QUILLSTEAD_HAVE_X11
// Runs ask on Qt's own display when the application draws through X11 (asking there opens nothing),
// else on a connection of its own for the call; false when no display answers.
template <typename Ask>
bool askDisplay(Ask ask)
{
    if (Display *own = qtX11Display())
        return ask(own);
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool answer = ask(display);
    XCloseDisplay(display);
    return answer;
}
#endif

} // namespace

PermissionProbes::MicrophoneAuthorization LinuxPermissionProbes::microphoneAuthorization()
{
    // Qt 6.4 has no permission API: an input that is listed is one we may open.
    return audioInputListed() ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::notDetermined;
}

QCoro::Task<bool> LinuxPermissionProbes::requestMicrophoneAccess()
{
    co_return audioInputListed();
}

bool LinuxPermissionProbes::isAccessibilityEnabled()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kA11yBusService, kA11yBusPath, kProperties, QStringLiteral("Get"));
    call << kA11yStatus << QStringLiteral("IsEnabled");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDbusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool LinuxPermissionProbes::canPostEvents()
{
#ifdef QUILLSTEAD_HAVE_X11
    // The extension does not come and go within a display connection: ask once.
    static const bool present = askDisplay([](Display *display) {
        const XTestLibrary *xtest = XTestLibrary::get();
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return xtest && xtest->queryExtension(display, &eventBase, &errorBase, &major, &minor);
    });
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

QCoro::Task<LinuxPermissionProbes::NotificationServer> LinuxPermissionProbes::askNotificationServer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return NotificationServer::missing;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kDbusTimeoutMs));
    Completion<NotificationServer> answered;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [answered](QDBusPendingCallWatcher *w) {
        // The bus says at once when no one owns the name and no one can be started for it; a server
        // that is there but slow or failing is another matter.
        const QDBusError::ErrorType error = w->isError() ? w->error().type() : QDBusError::NoError;
        answered.complete(error == QDBusError::NoError              ? NotificationServer::answered
                              : error == QDBusError::ServiceUnknown ? NotificationServer::missing
                                                                    : NotificationServer::silent);
        w->deleteLater();
    });
    const NotificationServer server = co_await answered.wait();
    co_return server;
}

QCoro::Task<PermissionProbes::NotificationAuthorization> LinuxPermissionProbes::notificationAuthorization()
{
    const NotificationServer server = co_await askNotificationServer();
    co_return server == NotificationServer::answered ? NotificationAuthorization::authorized
                                                     : NotificationAuthorization::notDetermined;
}

QCoro::Task<bool> LinuxPermissionProbes::hasNotificationService()
{
    const NotificationServer server = co_await askNotificationServer();
    co_return server != NotificationServer::missing;
}

bool LinuxPermissionProbes::hasAudioInput()
{
    return audioInputListed();
}

bool LinuxPermissionProbes::hasAccessibilityBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface *daemon = bus.interface();
    // The bus launcher is usually started on demand, so an activatable name counts.
    if (daemon->isServiceRegistered(kA11yBusService).value())
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kA11yBusService);
}

bool LinuxPermissionProbes::enableAccessibility()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kA11yBusService, kA11yBusPath, kProperties, QStringLiteral("Set"));
    call << kA11yStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDbusTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LinuxPermissionProbes::ownWindowsReadable()
{
    return QAccessible::isActive();
}

bool InMemoryPermissionProbes::enableAccessibility()
{
    ++accessibilitySwitches;
    if (accessibilitySwitchWorks)
        accessibilityEnabled = true;
    return accessibilitySwitchWorks;
}

QCoro::Task<bool> InMemoryPermissionProbes::requestMicrophoneAccess()
{
    ++microphoneRequests;
    co_return microphoneRequestAnswer;
}

QCoro::Task<bool> InMemoryPermissionProbes::hasNotificationService()
{
    co_return notificationService;
}

QCoro::Task<PermissionProbes::NotificationAuthorization> InMemoryPermissionProbes::notificationAuthorization()
{
    co_return notifications;
}

} // namespace quillstead
